// A program folder whose path holds accented letters ("Contabilità 2026"), as a user names his
// folders: the admin tool's verbs, the program's start, login and customer list, a backup and a
// restore, on a single workstation (the engine in the program) and through the server. The
// file names reach the engine as UTF-8 whatever the folder, so each step must work there as in
// a folder of plain letters.
#include "TestPaths.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"
#include "support/Ufficio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkora::test {
namespace {

const QString kCliente = QStringLiteral("Caffè Ducale S.r.l.");

std::string testo(const QString& s)
{
    return s.toStdString();
}

// Runs velkora-admin; its exit code, with its output in `uscita`.
int admin(const QStringList& argomenti, QString& uscita)
{
    return Ufficio::admin(argomenti, &uscita);
}

QStringList righe(const QJsonObject& risposta)
{
    QStringList out;
    for (const QJsonValue& v : risposta.value(QStringLiteral("righe")).toArray())
        out << v.toString();
    return out;
}

qint64 clientiIn(const QString& archivio, const QString& password = QStringLiteral("quillbark"))
{
    db::Database d;
    attach(d, archivio, password);
    db::Transaction t(&d);
    db::Query q(&d, &t);
    q.add(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
    q.open();
    const qint64 n = q.asInteger(0);
    t.commit();
    return n;
}

// A workstation logged in as the demo's Mario Rossi shows the customer list of his company.
void accessoEClienti(Postazione& p)
{
    ASSERT_TRUE(p.pronta()) << testo(p.errori());
    const QJsonObject accesso =
        p.comando({QStringLiteral("accedi"), QStringLiteral("Mario Rossi"), QStringLiteral("rossi")});
    ASSERT_TRUE(riuscito(accesso)) << mostra(accesso) << testo(p.errori());
    const QJsonObject clienti = p.comando({QStringLiteral("clienti")});
    ASSERT_TRUE(riuscito(clienti)) << mostra(clienti);
    const QJsonObject elenco = p.comando({QStringLiteral("righe")});
    ASSERT_TRUE(riuscito(elenco)) << mostra(elenco);
    EXPECT_TRUE(righe(elenco).contains(kCliente)) << mostra(elenco);
    EXPECT_TRUE(riuscito(p.comando({QStringLiteral("chiudiclienti")})));
}

// A backup of `cartella` restored into `ripristino`, checked, and holding the customers.
void copiaERipristino(const QString& cartella, const QString& copia, const QString& ripristino,
                      qint64 clienti)
{
    QString uscita;
    ASSERT_EQ(admin({QStringLiteral("ripristino"), copia, ripristino}, uscita), 0) << testo(uscita);
    EXPECT_TRUE(uscita.contains(QStringLiteral("Ripristino completato"))) << testo(uscita);
    // The restore checks the restored user database as "check" does (a folder of an office is
    // checked through its server only once "server" has given it the files).
    EXPECT_TRUE(uscita.contains(QStringLiteral("è completo"))) << testo(uscita);
    EXPECT_EQ(clientiIn(ripristino + QStringLiteral("/Archivi/Rossi/ditta.fdb")), clienti);
    (void)cartella;
}

TEST(CartellaAccentata, OnASingleWorkstationEveryStepWorks)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the program runs in a mount namespace of its own, which needs the superuser";
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString cartella = radice.filePath(QStringLiteral("Contabilità 2026/uffi"));
    QString uscita;
    ASSERT_EQ(admin({QStringLiteral("demo"), cartella}, uscita), 0) << testo(uscita);
    ASSERT_EQ(admin({QStringLiteral("check"), cartella}, uscita), 0) << testo(uscita);
    const qint64 clienti = clientiIn(cartella + QStringLiteral("/Archivi/Rossi/ditta.fdb"));
    ASSERT_GT(clienti, 0);

    // The program and its modules beside the databases, with the driver as the program; no
    // dati.ini, so the engine runs in the program.
    const QDir programma(QString::fromUtf8(kProgramDir));
    for (const QFileInfo& file : programma.entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(file.filePath(), cartella + QLatin1Char('/') + file.fileName()))
            << testo(file.filePath());
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(kDriverFile), cartella + QStringLiteral("/velkora-driver")));
    {
        Postazione p(cartella, cartella, QStringLiteral("sola"));
        ASSERT_NO_FATAL_FAILURE(accessoEClienti(p));
        EXPECT_FALSE(QFileInfo::exists(cartella + QStringLiteral("/user/dati.ini")));
        // Ended as the system ends it: the engine in the program lets the files go for the
        // backup below.
        EXPECT_TRUE(p.termina().finita);
    }

    const QString copia = radice.filePath(QStringLiteral("Copie è/uffi.copia"));
    QDir().mkpath(QFileInfo(copia).path());
    ASSERT_EQ(admin({QStringLiteral("backup"), cartella, copia}, uscita), 0) << testo(uscita);
    ASSERT_NO_FATAL_FAILURE(copiaERipristino(
        cartella, copia, radice.filePath(QStringLiteral("Contabilità 2026/ripristinò")), clienti));
}

TEST(CartellaAccentata, ThroughTheServerEveryStepWorks)
{
    if (!serverTestsEnabled())
        GTEST_SKIP() << "the test database server is not started (scripts/fbserver.sh start)";
    if (geteuid() != 0)
        GTEST_SKIP() << "the workstation's mount namespace needs the superuser";
    // demo and server in the accented folder.
    Ufficio ufficio(QStringLiteral("Contabilità 2026/velkora"));
    ASSERT_TRUE(ufficio.errore().empty()) << ufficio.errore();
    EXPECT_TRUE(QFileInfo::exists(ufficio.cartella() + QStringLiteral("/user/dati.ini")));
    QString uscita;
    ASSERT_EQ(admin({QStringLiteral("check"), ufficio.cartella()}, uscita), 0) << testo(uscita);
    const qint64 clienti = clientiIn(ufficio.database(QStringLiteral("Archivi/Rossi/ditta.fdb")), ufficio.chiave());
    ASSERT_GT(clienti, 0);

    const QString cartellaPostazione = ufficio.preparaPostazione(QStringLiteral("p1"));
    ASSERT_FALSE(cartellaPostazione.isEmpty()) << ufficio.errore();
    {
        Postazione p(ufficio.cartella(), cartellaPostazione, QStringLiteral("p1"));
        ASSERT_NO_FATAL_FAILURE(accessoEClienti(p));
    }

    // The copy goes through the server, from a workstation's folder, into a folder that is
    // accented too.
    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("Copie è/ufficio.copia"));
    QDir().mkpath(QFileInfo(copia).path());
    const int codice = comeDaPostazione(
        ufficio.cartella(), cartellaPostazione,
        {QDir(QString::fromUtf8(kProgramDir)).filePath(QStringLiteral("velkora-admin")),
         QStringLiteral("backup"), ufficio.cartella(), copia},
        &uscita);
    ASSERT_EQ(codice, 0) << testo(uscita);
    EXPECT_TRUE(uscita.contains(QStringLiteral("attraverso il server"))) << testo(uscita);
    ASSERT_NO_FATAL_FAILURE(copiaERipristino(
        ufficio.cartella(), copia, dir.filePath(QStringLiteral("Contabilità 2026/ripristinò")),
        clienti));
}

} // namespace
} // namespace velkora::test
