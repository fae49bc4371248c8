// What a login reads and decides, without a window: the user's configuration, the parameters of
// his company while the login runs, the agenda's call, and the end of the login's reads.

#include "db/Database.h"
#include "db/AccessoInterno.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "sessions/Accesso.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace velkora;

namespace {

class AccessoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = test::copyTemplate(dir.filePath(QStringLiteral("user.fdb")));
        ASSERT_FALSE(path.isEmpty());
        test::attach(database, path);
        for (const char* sql : {
                 "INSERT INTO PROFILI (CODICE, LIVELLOPREDEFINITO) VALUES (3, 'A')",
                 "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, PROFILOSICUREZZA, PROGETTO, "
                 "MANTIENISTDMIN, ACCESSOVELKORA) VALUES (1, 'ROSSI', 'ALFA', 3, 7, '0', '1')",
                 "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, PROGETTO) "
                 "VALUES (2, 'SENZAPROFILO', 'ALFA', 7)",
                 "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, PROGETTO, MANTIENISTDMIN) "
                 "VALUES (3, 'MINIMO', 'ALFA', 7, '1')",
                 "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, PROFILOSICUREZZA) "
                 "VALUES (4, 'SENZAPROGETTO', 'ALFA', 3)",
                 "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, PROFILOSICUREZZA, PROGETTO) "
                 "VALUES (5, 'AGENDA', 'BETA', 3, 7)",
                 // ROSSI's company names its own agenda, with a name stored with trailing
                 // blanks, and opens it; the first row of a name counts. Another company's rows
                 // do not count.
                 "INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                 "VALUES (1, 'ALFA', 'DllAperturaAgenda  ', 'Agenda2.dll', 1)",
                 "INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                 "VALUES (1, 'ALFA', 'FunzioneAperturaAgenda', 'ApriAgenda', 2)",
                 "INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                 "VALUES (1, 'ALFA', 'AperturaAgenda', 'SI', 3)",
                 "INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                 "VALUES (1, 'BETA', 'AperturaAgenda', 'NO', 4)",
                 // AGENDA's company asks for it in lower case: not opened.
                 "INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                 "VALUES (5, 'BETA', 'AperturaAgenda', 'si', 5)",
             })
            test::exec(database, QString::fromLatin1(sql));
        transazione.setDatabase(&database);
    }

    void TearDown() override
    {
        if (transazione.active())
            transazione.rollback();
        transazione.setDatabase(nullptr);
    }

    QTemporaryDir dir;
    db::Database database;
    db::Transaction transazione;
};

TEST_F(AccessoTest, TheUsersRowDecidesWhetherTheLoginGoesOn)
{
    const QString inizio =
        QStringLiteral("E' stato trovato un errore nella configurazione dell'utente ");
    struct Caso
    {
        const char* nome;
        bool mantieniPrima;
        QString errore;
        qint32 progetto;
        qint32 profilo;
        bool mantieniDopo;
    };
    const Caso casi[] = {
        {"ROSSI", false, {}, 7, 3, false},
        // A flag set by an earlier login stays set.
        {"ROSSI", true, {}, 7, 3, true},
        {"SENZAPROFILO", false, inizio + QStringLiteral("SENZAPROFILO: manca il profilo sicurezza"),
         0, 0, false},
        // Who keeps the standard minimum needs no profile.
        {"SENZAPROFILO", true, {}, 7, 0, true},
        {"MINIMO", false, {}, 7, 0, true},
        {"SENZAPROGETTO", false, inizio + QStringLiteral("SENZAPROGETTO: manca il progetto"), 0, 0,
         false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Accesso accesso;
        accesso.apri(database, transazione, QString::fromLatin1(c.nome), false);
        const Accesso::Configurazione conf = accesso.configurazione(c.mantieniPrima);
        EXPECT_EQ(conf.errore, c.errore);
        EXPECT_EQ(conf.progetto, c.progetto);
        EXPECT_EQ(conf.profilo, c.profilo);
        EXPECT_EQ(conf.mantieniStdMin, c.mantieniDopo);
    }
}

TEST_F(AccessoTest, ParametersAreAnsweredFromTheReadOnlyWhileTheLoginRuns)
{
    Accesso accesso;
    EXPECT_FALSE(accesso.parametri());
    EXPECT_THROW(accesso.configurazione(false), std::logic_error);

    const LetturaAccesso& letto = accesso.apri(database, transazione, QStringLiteral("ROSSI"), false);
    EXPECT_EQ(letto.numUser, 1);
    EXPECT_EQ(letto.ditta, QStringLiteral("ALFA"));
    const auto parametro = accesso.parametri();
    ASSERT_TRUE(parametro);
    EXPECT_EQ(parametro(QStringLiteral("DllAperturaAgenda")), QStringLiteral("Agenda2.dll"));
    EXPECT_EQ(parametro(QStringLiteral("AperturaAgenda ")), QStringLiteral("SI"));
    EXPECT_EQ(parametro(QStringLiteral("Manca")), QString());

    // A row added now is not seen: the login answers what it read.
    test::exec(database, QStringLiteral("INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, "
                                        "VALORE, PROGRESSIVO) VALUES (1, 'ALFA', 'Nuovo', 'x', 9)"));
    EXPECT_EQ(parametro(QStringLiteral("Nuovo")), QString());

    const Accesso::Agenda agenda = accesso.agenda(true);
    EXPECT_EQ(agenda.libreria, QStringLiteral("Agenda2.dll"));
    EXPECT_EQ(agenda.funzione, QStringLiteral("ApriAgenda"));
    EXPECT_TRUE(agenda.apri);
    // After the agenda's step the parameters are read from the database again.
    EXPECT_FALSE(accesso.parametri());
    accesso.termina();
    EXPECT_THROW(accesso.lettura(), std::logic_error);
}

TEST_F(AccessoTest, WithoutParametersTheAgendaModuleIsCalledForTheCallLogsLayout)
{
    for (const bool logFinestre : {true, false}) {
        SCOPED_TRACE(logFinestre);
        Accesso accesso;
        accesso.apri(database, transazione, QStringLiteral("AGENDA"), logFinestre);
        const Accesso::Agenda agenda = accesso.agenda(logFinestre);
        EXPECT_EQ(agenda.libreria, QStringLiteral("Rubrivo.dll"));
        EXPECT_EQ(agenda.funzione, logFinestre ? QStringLiteral("ShowContattAgendaFormX")
                                               : QStringLiteral("ShowContattAgendaFormD"));
        EXPECT_FALSE(agenda.apri) << "only \"SI\" opens it";
        EXPECT_EQ(agenda.idFinestra, accesso.lettura().idFinestraAgenda);
    }
}

TEST_F(AccessoTest, TheLoginsReadsEndUnlessTheTransactionWrote)
{
    Accesso accesso;
    accesso.apri(database, transazione, QStringLiteral("ROSSI"), false);
    ASSERT_TRUE(transazione.active());
    Accesso::concludiLetture(transazione);
    EXPECT_FALSE(transazione.active());

    // Nothing to end.
    Accesso::concludiLetture(transazione);
    EXPECT_FALSE(transazione.active());

    transazione.start();
    db::AccessoInterno::noteWrite(transazione);
    Accesso::concludiLetture(transazione);
    EXPECT_TRUE(transazione.active()) << "a transaction that wrote is left to its owner";
}

} // namespace
