// A row read at once (db::readRowAtOnce), on the embedded engine and through the server: the
// values come in the types asked, exact and with their letters, a missing row is nothing, and
// failures and a lost attachment are handled as a query's.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Decimal.h"
#include "db/ExecuteAtOnce.h"
#include "db/SqlText.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace velkora;
using db::ColumnType;

namespace {

const QString kLettere = QStringLiteral("Perché è così caro l'€? Œuvre, naïve, ß");

class ReadRowAtOnceTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const bool server = GetParam();
        if (server && !test::serverTestsEnabled())
            GTEST_SKIP() << "the test database server is not started (scripts/fbserver.sh start)";
        ASSERT_TRUE(m_dir.isValid());
        QString path = test::copyTemplate(m_dir.filePath(QStringLiteral("user.fdb")));
        ASSERT_FALSE(path.isEmpty());
        if (server) {
            // The server runs as user firebird: the folder and the file are given to it.
            const passwd* fb = getpwnam("firebird");
            ASSERT_NE(fb, nullptr) << "no user firebird";
            for (const QString& p : {m_dir.path(), path})
                ASSERT_EQ(chown(QFile::encodeName(p).constData(), fb->pw_uid, fb->pw_gid), 0);
            path = test::serverDatabaseName(path);
        }
        test::attach(m_database, path);
        test::attach(m_altra, path);
        test::exec(m_altra, QStringLiteral("CREATE TABLE PROVA (CODICE INTEGER, NOME VARCHAR(60), "
                                           "IMPORTO NUMERIC(18,2), GIORNO DATE, "
                                           "MOMENTO TIMESTAMP, SIGLA CHAR(4))"));
        test::exec(m_altra,
                   QStringLiteral("INSERT INTO PROVA VALUES (1, ") + db::quoted(kLettere) +
                       QStringLiteral(", 92233720368547758.07, '2026-02-28', "
                                      "'2026-12-31 23:59:58.125', 'AB')"));
        test::exec(m_altra, QStringLiteral("INSERT INTO PROVA (CODICE) VALUES (2)"));
        test::exec(m_altra, QStringLiteral("INSERT INTO PROVA (CODICE) VALUES (3)"));
        test::exec(m_altra, QStringLiteral("INSERT INTO PROVA (CODICE) VALUES (3)"));
    }

    std::optional<std::vector<QVariant>> leggi(const QString& sql,
                                               const std::vector<std::pair<QString, QVariant>>& p = {})
    {
        return db::readRowAtOnce(m_database, m_t, sql, kColonne, p);
    }

    const std::vector<ColumnType> kColonne{ColumnType::text(), ColumnType::number(2),
                                           ColumnType::date(), ColumnType::timestamp(),
                                           ColumnType::number(), ColumnType::text()};
    const QString kSelect =
        QStringLiteral("SELECT NOME, IMPORTO, GIORNO, MOMENTO, CODICE, SIGLA FROM PROVA ");
    QTemporaryDir m_dir{QStringLiteral("/tmp/velkora-riga-XXXXXX")};
    db::Database m_database;
    db::Database m_altra;
    db::Transaction m_t{&m_database};
};

TEST_P(ReadRowAtOnceTest, TheRowComesInTheTypesAskedNullsAndNoRowAsNothing)
{
    const auto riga = leggi(kSelect + QStringLiteral("WHERE CODICE = :CODICE AND NOME = :NOME"),
                            {{QStringLiteral("codice"), 1}, {QStringLiteral("NOME"), kLettere}});
    ASSERT_TRUE(riga.has_value());
    ASSERT_EQ(riga->size(), 6u);
    EXPECT_EQ((*riga)[0].toString(), kLettere);
    ASSERT_EQ((*riga)[1].metaType(), QMetaType::fromType<db::Decimal>());
    EXPECT_EQ((*riga)[1].value<db::Decimal>().toString(), QStringLiteral("92233720368547758.07"));
    EXPECT_EQ((*riga)[2].toDate(), QDate(2026, 2, 28));
    EXPECT_EQ((*riga)[3].toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 125)));
    EXPECT_EQ((*riga)[4].toLongLong(), 1);
    EXPECT_EQ((*riga)[5].toString(), QStringLiteral("AB  ")) << "a CHAR keeps its length";
    EXPECT_TRUE(m_t.active());
    EXPECT_FALSE(m_t.wrote());

    const auto vuota = leggi(kSelect + QStringLiteral("WHERE CODICE = 2"));
    ASSERT_TRUE(vuota.has_value());
    EXPECT_EQ((*vuota)[4].toLongLong(), 2);
    for (int k : {0, 1, 2, 3, 5})
        EXPECT_TRUE((*vuota)[k].isNull()) << "column " << k;

    EXPECT_FALSE(leggi(kSelect + QStringLiteral("WHERE CODICE = :C"), {{QStringLiteral("C"), 99}}));
    EXPECT_FALSE(leggi(kSelect + QStringLiteral("WHERE NOME = :N"), {{QStringLiteral("N"), QVariant()}}))
        << "a NULL parameter compares with nothing";
    EXPECT_TRUE(leggi(kSelect + QStringLiteral("WHERE IMPORTO = :I"),
                      {{QStringLiteral("I"), QVariant::fromValue(*db::Decimal::fromString(
                                                 QStringLiteral("92233720368547758.07")))}}))
        << "an amount compared exactly";
    EXPECT_FALSE(m_t.wrote());
    m_t.commit();
}

TEST_P(ReadRowAtOnceTest, FailuresAreReportedAndTheAttachmentStays)
{
    struct Case
    {
        const char* name;
        QString sql;
        std::vector<std::pair<QString, QVariant>> params;
        bool engine; // DbError from the engine, else refused before anything runs
    };
    const Case cases[] = {
        {"more than one row", kSelect + QStringLiteral("WHERE CODICE = 3"), {}, true},
        {"an unknown table", QStringLiteral("SELECT NOME FROM NESSUNA"), {}, true},
        {"a value the type cannot hold", kSelect + QStringLiteral("WHERE CODICE = :C"),
         {{QStringLiteral("C"), QStringLiteral("uno")}}, true},
        {"a parameter not set", kSelect + QStringLiteral("WHERE CODICE = :C"), {}, false},
        {"a character Windows-1252 cannot hold", kSelect + QStringLiteral("WHERE NOME = '\u4e2d'"),
         {}, false},
        {"a statement that writes", QStringLiteral("DELETE FROM PROVA"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            leggi(c.sql, c.params);
            ADD_FAILURE() << "no failure";
        } catch (const db::DbLogicError& e) {
            EXPECT_FALSE(c.engine) << e.what();
        } catch (const db::DbError& e) {
            EXPECT_TRUE(c.engine) << e.message().toStdString();
            EXPECT_FALSE(e.isConnectionLost());
        }
        EXPECT_FALSE(m_database.connectionLost());
    }
    EXPECT_EQ(test::rows(m_altra, QStringLiteral("SELECT COUNT(*) FROM PROVA")),
              QStringList{QStringLiteral("4")});
    db::Database staccato;
    EXPECT_THROW(db::readRowAtOnce(staccato, m_t, kSelect, kColonne), db::DbLogicError);
}

// The attachment ended from another one, as a server restart would: a read in a transaction that
// has written nothing attaches again and runs once more; after a write the loss is reported.
TEST_P(ReadRowAtOnceTest, ALostAttachmentIsAttachedAgainAsAQuerysIs)
{
    const auto taglia = [&] {
        test::exec(m_altra, QStringLiteral("DELETE FROM MON$ATTACHMENTS "
                                           "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    };
    const QString sql = kSelect + QStringLiteral("WHERE CODICE = 1");
    ASSERT_TRUE(leggi(sql));
    const quint64 generazione = m_database.generation();
    taglia();
    const auto riga = leggi(sql);
    ASSERT_TRUE(riga.has_value());
    EXPECT_EQ((*riga)[0].toString(), kLettere);
    EXPECT_GT(m_database.generation(), generazione) << "a new attachment";
    EXPECT_FALSE(m_database.connectionLost());

    db::executeAtOnce(m_database, m_t, QStringLiteral("UPDATE PROVA SET CODICE = 4 WHERE CODICE = 2"));
    taglia();
    try {
        leggi(sql);
        FAIL() << "a read after a lost write reported success";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    }
    EXPECT_TRUE(m_database.connectionLost());
    m_t.rollback();
    EXPECT_TRUE(leggi(sql)) << "the next read attaches again";
    EXPECT_FALSE(m_database.connectionLost());
    m_t.commit();
}

INSTANTIATE_TEST_SUITE_P(Engine, ReadRowAtOnceTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "ThroughTheServer" : "Embedded");
                         });

} // namespace
