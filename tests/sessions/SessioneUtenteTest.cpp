// The work session of the main window's user without a window: what it is put on, the layout of
// the call log it reads, and the session code it keeps from one statement to the next.

#include "db/Database.h"
#include "db/DbError.h"
#include "doubles/RecordingMessageService.h"
#include "sessions/SessioneUtente.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkora;

namespace {

const QString kSessioneChiusa =
    QStringLiteral("Attenzione: la sessione corrente risulta chiusa. Si prega di uscire e rientrare");

// A user database of its own with one user; a second attachment reads what was committed.
class SessioneUtenteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = test::copyTemplate(dir.filePath(QStringLiteral("user.fdb")));
        ASSERT_FALSE(path.isEmpty());
        test::attach(database, path);
        test::attach(altro, path);
        test::exec(altro, QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE) VALUES (7, 'ROSSI')"));
    }

    // The session on the database, as the window's start leaves it, with user 7 logged in; the
    // session's code.
    qint32 accedi(SessioneUtente& sessione)
    {
        sessione.collega(database);
        sessione.TransazioneAux.start();
        sessione.sondaLog();
        const qint32 codice = sessione.apri(7);
        sessione.SessioneAperta = true;
        return codice;
    }

    QTemporaryDir dir;
    QString path;
    db::Database database;
    db::Database altro;
    platform::RecordingMessageService messages;
};

TEST_F(SessioneUtenteTest, TheProbeOfTheCallLogDecidesWhatACallRecords)
{
    struct Caso
    {
        QStringList tolte;
        bool finestre;
        bool voci;
    };
    const Caso casi[] = {
        {{}, true, true},
        {{QStringLiteral("IDFINESTRA")}, false, true},
        {{QStringLiteral("HANDLEFINESTRA")}, false, true},
        {{QStringLiteral("MENU")}, true, false},
        {{QStringLiteral("IDFINESTRA"), QStringLiteral("HANDLEFINESTRA"), QStringLiteral("PROGRAMMA"),
          QStringLiteral("MENU")},
         false, false},
    };
    int n = 0;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.tolte.join(QLatin1Char(',')).toStdString());
        QTemporaryDir cartella;
        const QString file = test::copyTemplate(cartella.filePath(QStringLiteral("u%1.fdb").arg(++n)));
        db::Database db;
        test::attach(db, file);
        for (const QString& colonna : caso.tolte)
            test::dropColumn(db, QStringLiteral("NORVILOGFUNZ"), colonna);

        SessioneUtente sessione(messages);
        sessione.collega(db);
        EXPECT_TRUE(sessione.LogFinestre) << "taken to have the window columns until probed";
        sessione.TransazioneAux.start();
        sessione.sondaLog();
        EXPECT_EQ(sessione.LogFinestre, caso.finestre);
        EXPECT_EQ(sessione.logVoci, caso.voci);

        // A call records a window id only with the window columns, its item only with the
        // item's columns; the row is written under the session's code either way.
        const qint32 codice = sessione.apri(7);
        const qint32 id = sessione.registraChiamata(QStringLiteral("ApriClienti"), VoceChiamata{3, 12});
        EXPECT_EQ(id != 0, caso.finestre);
        const QString voce = caso.voci ? QStringLiteral("PROGRAMMA, MENU") : QStringLiteral("3, 12");
        const QString finestra = caso.finestre ? QStringLiteral("IDFINESTRA") : QStringLiteral("0");
        EXPECT_EQ(test::rows(db, QStringLiteral("SELECT CODICESESSIONE, FUNZIONECHIAMATA, %1, %2 FROM NORVILOGFUNZ")
                                     .arg(finestra, voce)),
                  QStringList{QStringLiteral("%1|ApriClienti|%2|3|12").arg(codice).arg(id)});
        sessione.scollega();
        db.detach();
    }
    EXPECT_TRUE(messages.boxes().empty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SessioneUtenteTest, TheSessionKeepsItsCodeFromOneStatementToTheNext)
{
    test::exec(altro, QStringLiteral("SET GENERATOR CODICESESSIONENORVILOG TO 40"));
    SessioneUtente sessione(messages);
    sessione.collega(database);
    sessione.TransazioneAux.start();
    sessione.sondaLog();

    EXPECT_EQ(sessione.apri(7), 41);
    EXPECT_EQ(sessione.CodiceSessione, 41);
    EXPECT_FALSE(sessione.SessioneAperta) << "whether a user works is the login's to say";
    EXPECT_TRUE(sessione.verifica(true));
    const qint32 primo = sessione.registraChiamata(QStringLiteral("ApriClienti"));
    sessione.scriviChiamata(QStringLiteral("ShowContattAgendaFormD"), 900);
    const qint32 secondo = sessione.registraChiamata(QStringLiteral("ApriFornitori"));
    EXPECT_NE(primo, secondo);
    EXPECT_EQ(test::rows(altro, QStringLiteral("SELECT CODICESESSIONE, FUNZIONECHIAMATA, IDFINESTRA "
                                               "FROM NORVILOGFUNZ ORDER BY FUNZIONECHIAMATA")),
              (QStringList{QStringLiteral("41|ApriClienti|%1").arg(primo),
                           QStringLiteral("41|ApriFornitori|%1").arg(secondo),
                           QStringLiteral("41|ShowContattAgendaFormD|900")}));

    sessione.chiudi();
    EXPECT_EQ(test::rows(altro, QStringLiteral("SELECT COUNT(*) FROM NORVILOG WHERE CODICESESSIONE = 41 "
                                               "AND DATACHIUSURA IS NOT NULL")),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_FALSE(sessione.verifica(true));
    EXPECT_EQ(messages.texts(), QStringList{kSessioneChiusa});

    // A second login draws a new code, and the calls go under it.
    EXPECT_EQ(sessione.apri(7), 42);
    sessione.registraChiamata(QStringLiteral("ApriClienti"));
    EXPECT_EQ(test::rows(altro, QStringLiteral("SELECT COUNT(*) FROM NORVILOGFUNZ WHERE CODICESESSIONE = 42")),
              QStringList{QStringLiteral("1")});
}

TEST_F(SessioneUtenteTest, PuttingItOnTheDatabaseAgainDropsWorkNotCommitted)
{
    SessioneUtente sessione(messages);
    sessione.collega(database);
    sessione.TransazioneAux.start();
    sessione.QueryAux.setSql({QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE) VALUES (8, 'BIANCHI')")});
    sessione.QueryAux.execSql();
    sessione.collega(database);
    EXPECT_FALSE(sessione.TransazioneAux.active());
    EXPECT_EQ(test::rows(altro, QStringLiteral("SELECT COUNT(*) FROM UTENTI")), QStringList{QStringLiteral("1")});

    // Taken off before the database goes: the database detaches, and the session's statements
    // no longer refer to it.
    sessione.TransazioneAux.start();
    sessione.scollega();
    EXPECT_EQ(sessione.QueryAux.database(), nullptr);
    database.detach();
    EXPECT_FALSE(database.attached());
}

} // namespace

namespace {

TEST_F(SessioneUtenteTest, LeavingClosesTheSessionOnlyWhenNoLoggedWindowIsOpen)
{
    struct Caso
    {
        const char* nome;
        bool finestraAperta;
        bool senzaVerifica;
        bool esito;
        QStringList avvisi;
    };
    const Caso casi[] = {
        {"no window open", false, false, true, {}},
        {"a window still open", true, false, false, {QStringLiteral("Chiudere prima tutte le finestre aperte")}},
        {"ended from outside", true, true, true, {}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        messages.clear();
        SessioneUtente sessione(messages);
        const qint32 codice = accedi(sessione);
        const qint32 id = sessione.registraChiamata(QStringLiteral("ApriClienti"));
        test::exec(altro, QStringLiteral("UPDATE NORVILOGFUNZ SET HANDLEFINESTRA = 4321 WHERE IDFINESTRA = %1")
                              .arg(id));
        const auto esiste = [&](qint32 handle) { return caso.finestraAperta && handle == 4321; };
        int salvate = 0;
        const auto salva = [&] { ++salvate; };
        const QString chiusa = QStringLiteral("SELECT COUNT(*) FROM NORVILOG WHERE CODICESESSIONE = %1 "
                                              "AND DATACHIUSURA IS NOT NULL")
                                   .arg(codice);

        EXPECT_EQ(sessione.chiudiLavoro(esiste, caso.senzaVerifica, salva), caso.esito);
        EXPECT_EQ(messages.texts(), caso.avvisi);
        EXPECT_EQ(test::rows(altro, chiusa), QStringList{caso.esito ? QStringLiteral("1") : QStringLiteral("0")});
        EXPECT_EQ(salvate, caso.esito ? 1 : 0);
        EXPECT_EQ(sessione.SessioneAperta, !caso.esito);

        // Once gone, leaving again writes and stores nothing.
        if (caso.esito) {
            test::exec(altro, QStringLiteral("UPDATE NORVILOG SET DATACHIUSURA = NULL, ORACHIUSURA = NULL"));
            EXPECT_TRUE(sessione.chiudiLavoro(esiste, caso.senzaVerifica, salva));
            EXPECT_EQ(test::rows(altro, chiusa), QStringList{QStringLiteral("0")});
            EXPECT_EQ(salvate, 1);
        }
    }
}

TEST_F(SessioneUtenteTest, AUserWhoLeftForAnotherOneKeepsHisSessionOpen)
{
    SessioneUtente sessione(messages);
    const qint32 codice = accedi(sessione);
    sessione.lascia();
    bool salvata = false;
    EXPECT_TRUE(sessione.chiudiLavoro([](qint32) { return true; }, false, [&] { salvata = true; }));
    EXPECT_FALSE(salvata);
    EXPECT_EQ(test::rows(altro, QStringLiteral("SELECT COUNT(*) FROM NORVILOG WHERE CODICESESSIONE = %1 "
                                               "AND DATACHIUSURA IS NULL")
                                    .arg(codice)),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(SessioneUtenteTest, AFailureStoringThePlaceIsShownAndTheUserStillGoes)
{
    SessioneUtente sessione(messages);
    const qint32 codice = accedi(sessione);
    EXPECT_TRUE(sessione.chiudiLavoro([](qint32) { return false; }, false, [] {
        throw db::DbError(QStringLiteral("lock conflict on no wait transaction"), -901, {}, QStringLiteral("40001"));
    }));
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text,
              QStringLiteral("Errore interno: impossibile salvare la posizione della finestra"));
    EXPECT_EQ(messages.boxes()[0].detail, QStringLiteral("lock conflict on no wait transaction"));
    EXPECT_EQ(test::rows(altro, QStringLiteral("SELECT COUNT(*) FROM NORVILOG WHERE CODICESESSIONE = %1 "
                                               "AND DATACHIUSURA IS NOT NULL")
                                    .arg(codice)),
              QStringList{QStringLiteral("1")}) << "the session is closed before the place is stored";
    EXPECT_FALSE(sessione.SessioneAperta);
}

} // namespace
