// The list of an archive window read by pages and searched in the database, without a window:
// the pages walk the whole list in its order, each row once, NULLs and equal names included; the
// search's words are found in any order and column without regard to case and accents; and a
// newer search, or closing the reader, stops a search the engine would take long over.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "kit/LettoreElenco.h"
#include "kit/SelezioneElenco.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace velkora;
using kit::ColonnaArchivio;
using kit::RichiestaPagina;

namespace {

constexpr int kRighe = 600;

kit::DescrizioneArchivio descrizione(const QString& tabella)
{
    kit::DescrizioneArchivio d;
    d.tabella = tabella;
    d.ordine = QStringLiteral("NOME, CODICE");
    d.colonne = {{QStringLiteral("CODICE"), QStringLiteral("Codice"), 60, 0, ColonnaArchivio::Tipo::Intero},
                 {QStringLiteral("NOME"), QStringLiteral("Nome"), 200, 40},
                 {QStringLiteral("CITTA"), QStringLiteral("Città"), 100, 20}};
    return d;
}

class ElencoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = test::copyTemplate(dir.filePath(QStringLiteral("elenco.fdb")));
        ASSERT_FALSE(file.isEmpty());
        test::attach(database, file);
        transazione.setDatabase(&database);
        database.setDefaultTransaction(&transazione);
        test::exec(database, QStringLiteral("CREATE TABLE ELENCO (CODICE INTEGER NOT NULL PRIMARY "
                                            "KEY, NOME VARCHAR(40), CITTA VARCHAR(20))"));
        test::exec(database, QStringLiteral("CREATE INDEX ELENCO_NOME ON ELENCO (NOME, CODICE)"));
        // Equal names in runs, a NULL name now and then, a city with an accent.
        test::exec(database,
                   QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                  "WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO ELENCO VALUES (:I, "
                                  "IIF(MOD(:I, 7) = 0, NULL, 'Nome ' || MOD(:I, 45)), "
                                  "IIF(MOD(:I, 13) = 0, 'Forl' || ASCII_CHAR(236), 'Parma')); "
                                  "I = I + 1; END END")
                       .arg(kRighe));
    }
    void TearDown() override
    {
        database.setDefaultTransaction(nullptr);
        database.detach();
    }

    // The keys of every row the search finds, in the list's order, read at once.
    std::vector<qint64> tutte(const kit::SelezioneElenco& s, const QStringList& parole)
    {
        const kit::SelezioneElenco::Istruzione i = s.tutte(parole);
        db::Query q(&database);
        q.setSql(i.righe);
        for (const auto& [nome, valore] : i.parametri)
            q.setParam(nome, valore);
        q.open();
        std::vector<qint64> chiavi;
        for (const auto& r : q.takeRows())
            chiavi.push_back(r.front().toLongLong());
        return chiavi;
    }

    QTemporaryDir dir;
    db::Database database;
    db::Transaction transazione;
};

std::vector<qint64> chiavi(const std::vector<kit::RigaElenco>& righe)
{
    std::vector<qint64> out;
    for (const kit::RigaElenco& r : righe)
        out.push_back(r.front().toLongLong());
    return out;
}

TEST(ParoleRicerca, AreTheRunsOfLettersAndDigits)
{
    const struct
    {
        const char* testo;
        QStringList parole;
    } casi[] = {
        {"", {}},
        {"  ", {}},
        {"forlì", {QStringLiteral("forlì")}},
        {"L'Arte del-Pane", {QStringLiteral("L"), QStringLiteral("Arte"), QStringLiteral("del"),
                             QStringLiteral("Pane")}},
        {"S.r.l.", {QStringLiteral("S"), QStringLiteral("r"), QStringLiteral("l")}},
        {"'; DROP TABLE X; --", {QStringLiteral("DROP"), QStringLiteral("TABLE"), QStringLiteral("X")}},
        {"cafe\u0301 2499", {QStringLiteral("cafe\u0301"), QStringLiteral("2499")}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(kit::paroleRicerca(QString::fromUtf8(c.testo)), c.parole) << c.testo;
}

// Forward from the start and backward from the end, a small page at a time, the pages give the
// rows of the whole selection, in its order, each once; a page around a row holds it where the
// list does. The same with the search compared without the engine's collation, as on a server
// installed without its international module.
TEST_F(ElencoTest, PagesWalkTheWholeListInItsOrderEachRowOnce)
{
    const kit::DescrizioneArchivio d = descrizione(QStringLiteral("ELENCO"));
    for (const bool senzaCollazione : {false, true}) {
    SCOPED_TRACE(senzaCollazione ? "without the collation" : "in the collation");
    const kit::SelezioneElenco s(d);
    if (senzaCollazione) {
        EXPECT_TRUE(s.adatta(db::DbError(QStringLiteral("CHARACTER SET WIN1252 is not installed"),
                                         -204, {335544854L}, QStringLiteral("2C000"))));
    }
    // What the search finds, counted directly.
    EXPECT_EQ(s.conta(database, nullptr, {QStringLiteral("forli")}), kRighe / 13);
    EXPECT_EQ(s.conta(database, nullptr, {QStringLiteral("PARMA"), QStringLiteral("nome")}),
              kRighe - kRighe / 13 - (kRighe / 7 - kRighe / 91));
    const QStringList ricerche[] = {
        {},
        {QStringLiteral("nome"), QStringLiteral("1")},
        {QStringLiteral("FORLI")},
        {QStringLiteral("forlì"), QStringLiteral("NOME")},
        {QStringLiteral("nessuno")},
    };
    for (const QStringList& parole : ricerche) {
        SCOPED_TRACE(parole.join(QLatin1Char(' ')).toStdString());
        const std::vector<qint64> attese = tutte(s, parole);
        RichiestaPagina r;
        r.parole = parole;
        r.righe = 37;

        std::vector<qint64> avanti;
        r.verso = RichiestaPagina::Verso::Inizio;
        for (int volta = 0; volta < 100; ++volta) {
            const kit::PaginaElenco p = s.leggi(database, nullptr, r);
            EXPECT_EQ(p.inizio, volta == 0);
            for (qint64 k : chiavi(p.righe))
                avanti.push_back(k);
            if (p.fine || p.righe.empty())
                break;
            r.verso = RichiestaPagina::Verso::Dopo;
            r.ancora = p.righe.back();
        }
        EXPECT_EQ(avanti, attese);

        std::vector<qint64> indietro;
        r.verso = RichiestaPagina::Verso::Fine;
        for (int volta = 0; volta < 100; ++volta) {
            const kit::PaginaElenco p = s.leggi(database, nullptr, r);
            const std::vector<qint64> k = chiavi(p.righe);
            indietro.insert(indietro.begin(), k.begin(), k.end());
            if (p.inizio || p.righe.empty())
                break;
            r.verso = RichiestaPagina::Verso::Prima;
            r.ancora = p.righe.front();
        }
        EXPECT_EQ(indietro, attese);

        // Around a row in the middle, one with a NULL name (first of all), the last.
        if (attese.size() < 3)
            continue;
        for (const size_t posto : {attese.size() / 2, size_t{0}, attese.size() - 1}) {
            const kit::SelezioneElenco::Istruzione riga = s.riga(attese[posto]);
            db::Query q(&database);
            q.setSql(riga.righe);
            q.setParam(QStringLiteral("K"), attese[posto]);
            q.open();
            r.verso = RichiestaPagina::Verso::Intorno;
            r.ancora = q.takeRows().front();
            const kit::PaginaElenco p = s.leggi(database, nullptr, r);
            const std::vector<qint64> k = chiavi(p.righe);
            ASSERT_LT(static_cast<size_t>(p.primaDellAncora), k.size());
            EXPECT_EQ(k[static_cast<size_t>(p.primaDellAncora)], attese[posto]);
            const size_t da = posto - static_cast<size_t>(p.primaDellAncora);
            EXPECT_EQ(k, std::vector<qint64>(attese.begin() + static_cast<long>(da),
                                             attese.begin() + static_cast<long>(da + k.size())));
            EXPECT_EQ(p.inizio, da == 0);
            EXPECT_EQ(p.fine, da + k.size() == attese.size());
        }
    }
    // The words are values bound to the statement, never part of its text.
    const kit::SelezioneElenco::Istruzione ostile =
        s.tutte(kit::paroleRicerca(QStringLiteral("x'; DELETE FROM ELENCO; --")));
    EXPECT_FALSE(ostile.righe.join(QLatin1Char(' ')).contains(QStringLiteral("DELETE")));
    EXPECT_EQ(tutte(s, {}).size(), static_cast<size_t>(kRighe));
    }
}

// A search the engine takes long over (here a table that is a procedure looping as long as a
// parameter row says) is stopped by a newer search, which then answers; closing the reader
// during a search returns at once instead of when the engine would be done.
TEST_F(ElencoTest, ANewerSearchOrClosingStopsALongOne)
{
    test::exec(database, QStringLiteral("CREATE TABLE GIRI (N INTEGER)"));
    test::exec(database, QStringLiteral("INSERT INTO GIRI VALUES (2000000000)"));
    test::exec(database,
               QStringLiteral("CREATE PROCEDURE LENTA RETURNS (CODICE INTEGER, NOME VARCHAR(40), "
                              "CITTA VARCHAR(20)) AS DECLARE I INTEGER = 0; DECLARE N INTEGER; "
                              "BEGIN SELECT N FROM GIRI INTO :N; WHILE (I < N) DO BEGIN "
                              "I = I + 1; CODICE = I; NOME = 'Riga'; CITTA = 'Parma'; SUSPEND; "
                              "END END"));
    const kit::DescrizioneArchivio d = descrizione(QStringLiteral("LENTA"));
    const kit::SelezioneElenco s(d);

    std::vector<kit::PaginaElenco> lette;
    auto lettore = std::make_unique<kit::LettoreElenco>(s, database.databaseName(),
                                                        database.params());
    QObject::connect(lettore.get(), &kit::LettoreElenco::paginaLetta,
                     [&lette](const kit::PaginaElenco& p) { lette.push_back(p); });
    RichiestaPagina r;
    r.parole = {QStringLiteral("introvabile")};
    r.generazione = 1;
    lettore->chiediPagina(1, r);
    QTest::qWait(300); // the engine is well into the first search

    test::exec(database, QStringLiteral("UPDATE GIRI SET N = 50"));
    r.parole = {QStringLiteral("riga")};
    r.generazione = 2;
    QElapsedTimer tempo;
    tempo.start();
    lettore->chiediPagina(2, r);
    ASSERT_TRUE(QTest::qWaitFor([&lette] { return !lette.empty(); }, 20000));
    ASSERT_EQ(lette.size(), 1u) << "the stopped search answered too";
    EXPECT_EQ(lette.front().richiesta.generazione, 2u);
    EXPECT_EQ(lette.front().righe.size(), 50u);

    // Closing while a long search runs.
    test::exec(database, QStringLiteral("UPDATE GIRI SET N = 2000000000"));
    r.generazione = 3;
    r.parole = {QStringLiteral("introvabile")};
    lettore->chiediPagina(3, r);
    QTest::qWait(300);
    tempo.restart();
    lettore.reset();
    // The search alone would go on for minutes.
    EXPECT_LT(tempo.elapsed(), 10000) << "closing waited for the search";
    QCoreApplication::processEvents();
    EXPECT_EQ(lette.size(), 1u);
}

} // namespace
