// File names and credentials cross to the engine by one rule, UTF-8 announced in the parameter
// block itself: databases in folders whose names hold accented letters, apostrophes and the
// euro sign are created, attached, backed up and restored under those names, through the engine
// in the process and through the server, while the text inside them stays Windows-1252. And the
// engine's information buffers are read within their bounds.
#include "db/BackupService.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/InfoBuffer.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ibase.h>
#include <pwd.h>
#include <unistd.h>

#include <memory>

using namespace velkora;

namespace {

const char* const kCartelle[] = {"Contabilità 2026", "perché l'ufficio", "Überweisung € 2"};
const QString kTesto = QStringLiteral("Città di Forlì, 5 €");

// A database created at `nome` (the engine's name for it) holds a row written in it and read
// back after a new attachment.
void creaEScrivi(const QString& nome)
{
    db::Database d;
    d.setDatabaseName(nome);
    d.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=quillbark");
    d.setSqlDialect(3);
    d.create({QStringLiteral("USER 'SYSDBA'"), QStringLiteral("PASSWORD 'quillbark'"),
              QStringLiteral("PAGE_SIZE 4096")});
    test::exec(d, QStringLiteral("CREATE TABLE T (A VARCHAR(40))"));
    test::exec(d, QStringLiteral("INSERT INTO T (A) VALUES ('%1')").arg(kTesto));
    d.detach();
}

QStringList letto(const QString& nome)
{
    db::Database d;
    test::attach(d, nome);
    return test::rows(d, QStringLiteral("SELECT A FROM T"));
}

QByteArray copia(const db::BackupService& servizio, const QString& nome)
{
    QByteArray flusso;
    servizio.backup(nome, [&](const char* dati, qsizetype quanti) { flusso.append(dati, quanti); });
    return flusso;
}

void ripristina(const db::BackupService& servizio, const QString& nome, const QByteArray& flusso)
{
    qsizetype letti = 0;
    servizio.restore(nome, [&](char* dati, qsizetype massimo) {
        const qsizetype n = std::min(massimo, flusso.size() - letti);
        std::memcpy(dati, flusso.constData() + letti, static_cast<std::size_t>(n));
        letti += n;
        return n;
    });
}

TEST(NomiDiFile, AccentedFoldersWorkThroughTheEngineInTheProcess)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    for (const char* nomeCartella : kCartelle) {
        SCOPED_TRACE(nomeCartella);
        const QString cartella = radice.filePath(QString::fromUtf8(nomeCartella));
        ASSERT_TRUE(QDir().mkpath(cartella));
        const QString file = cartella + QStringLiteral("/archivio è.fdb");
        ASSERT_NO_THROW(creaEScrivi(file));
        // The file has the name it was given, not a name of other bytes.
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_EQ(letto(file), QStringList{kTesto});

        const db::BackupService servizio(QString(), QStringLiteral("SYSDBA"), QStringLiteral("quillbark"));
        const QByteArray flusso = copia(servizio, file);
        ASSERT_FALSE(flusso.isEmpty());
        const QString ripristinato = cartella + QStringLiteral("/ripristinò.fdb");
        ASSERT_NO_THROW(ripristina(servizio, ripristinato, flusso));
        EXPECT_EQ(letto(ripristinato), QStringList{kTesto});
    }
}

TEST(NomiDiFile, AccentedFoldersWorkThroughTheServer)
{
    if (!test::serverTestsEnabled())
        GTEST_SKIP() << "the test database server is not started (scripts/fbserver.sh start)";
    // The server runs as user firebird: the folders it writes in must be its own.
    const passwd* fb = getpwnam("firebird");
    ASSERT_NE(fb, nullptr) << "no user firebird";
    QTemporaryDir radice(QStringLiteral("/tmp/velkora-nomi-XXXXXX"));
    ASSERT_TRUE(radice.isValid());
    const auto alServer = [&](const QString& percorso) {
        ASSERT_EQ(chown(QFile::encodeName(percorso).constData(), fb->pw_uid, fb->pw_gid), 0);
    };
    alServer(radice.path());
    for (const char* nomeCartella : kCartelle) {
        SCOPED_TRACE(nomeCartella);
        const QString cartella = radice.filePath(QString::fromUtf8(nomeCartella));
        ASSERT_TRUE(QDir().mkpath(cartella));
        alServer(cartella);
        const QString file = cartella + QStringLiteral("/archivio è.fdb");
        ASSERT_NO_THROW(creaEScrivi(test::serverDatabaseName(file)));
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_EQ(letto(test::serverDatabaseName(file)), QStringList{kTesto});

        const db::BackupService servizio(test::testServer(), QStringLiteral("SYSDBA"),
                                         QStringLiteral("quillbark"));
        const QByteArray flusso = copia(servizio, file);
        ASSERT_FALSE(flusso.isEmpty());
        const QString ripristinato = cartella + QStringLiteral("/ripristinò.fdb");
        ASSERT_NO_THROW(ripristina(servizio, ripristinato, flusso));
        EXPECT_TRUE(QFileInfo(ripristinato).isFile());
        EXPECT_EQ(letto(test::serverDatabaseName(ripristinato)), QStringList{kTesto});
    }
}

// Each buffer is an answer the engine could give but cut short somewhere: the reader stops with
// an error instead of reading past the end.
TEST(NomiDiFile, AnInformationBufferCutShortIsAnErrorNotAReadPastItsEnd)
{
    // isc_info_sql_records: three counts of four bytes inside a value of 21 bytes.
    const char intero[] = {isc_info_sql_records, 21, 0,
                           isc_info_req_insert_count, 4, 0, 2, 0, 0, 0,
                           isc_info_req_update_count, 4, 0, 3, 0, 0, 0,
                           isc_info_req_delete_count, 4, 0, 1, 0, 0, 0, isc_info_end};
    db::detail::InfoBuffer tutto(intero, sizeof intero);
    ASSERT_EQ(tutto.item(), isc_info_sql_records);
    db::detail::InfoBuffer conti = tutto.nested();
    std::int64_t somma = 0;
    while (!conti.atEnd()) {
        conti.item();
        somma += conti.integer();
    }
    EXPECT_EQ(somma, 6);
    for (qsizetype fine : {2, 5, 9, 16}) {
        SCOPED_TRACE(fine);
        db::detail::InfoBuffer corto(intero, fine);
        EXPECT_THROW(
            {
                corto.item();
                db::detail::InfoBuffer dentro = corto.nested();
                while (!dentro.atEnd()) {
                    dentro.item();
                    dentro.integer();
                }
            },
            db::DbLogicError);
    }
}

} // namespace
