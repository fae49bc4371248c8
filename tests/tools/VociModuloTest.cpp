// A module's menu items travel with it: the ".voci" file beside its library is read, checked
// against the library, and installed into the menu tables in one transaction, or refused whole;
// removing takes them out again. Run on real databases and the test module library, and through
// velkora-admin as an administrator runs it.
#include "TestModulePaths.h"
#include "TestPaths.h"
#include "data/SchemaInstaller.h"
#include "data/VociModulo.h"
#include "db/Database.h"
#include "support/TestDatabase.h"
#include "support/VociDemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velkora::test {
namespace {

using data::DescrizioneModulo;
using data::ErroreModulo;

// The test module "Modulo.dll" (libModulo.so) exports ApriUno, ApriFinestraX and others.
const QByteArray kDescrizione = R"(; A module of a third party
[Modulo]
Libreria=Modulo.dll

[Produzione]
Programma=Produzione
Testo=Commesse
Tipo=menu
Icona=produzione.ico

[Elenco commesse]
Programma=Produzione
Percorso=Commesse
Testo=Elenco commesse
Funzione=ApriFinestraX
Tipo=rapida

[Separatore]
Programma=Produzione
Percorso=Commesse
Tipo=separatore

[Nei contatti]
Programma=Anagrafiche
Percorso=Contatti > Commesse dei contatti
Testo=Commesse del cliente
Funzione=ApriUno
Parametri=Cliente=1
)";

class VociModuloTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString database = m_dir.filePath(QStringLiteral("user.fdb"));
        data::SchemaInstaller::createDatabase(database, data::SchemaInstaller::userSchemaSql()
                                                            + data::SchemaInstaller::demoSql());
        attach(m_database, database);
        installaVociDemo(m_database);
    }

    // velkora-admin of the build with these arguments: its exit code, and its output in `uscita`.
    static int esegui(const QStringList& argomenti, QString* uscita)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QDir(QString::fromUtf8(kProgramDir)).filePath(QStringLiteral("velkora-admin")), argomenti);
        EXPECT_TRUE(p.waitForFinished(60000));
        *uscita = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }

    QString scrivi(const QByteArray& testo, const QString& nome = QStringLiteral("Modulo.voci"))
    {
        const QString file = m_dir.filePath(nome);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
        return file;
    }

    QStringList menu()
    {
        return rows(m_database, QStringLiteral(
                                    "SELECT PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, DESCRIZIONE, "
                                    "VOCERAPIDA, DLL, FUNZIONE, LIVELLO2VERSIONE, PARAMETRIBLOB FROM DETTMENU "
                                    "ORDER BY PROGRAMMA, MENU"));
    }

    QTemporaryDir m_dir;
    db::Database m_database;
};

TEST_F(VociModuloTest, ADescriptionThatCannotBeUsedIsRefusedNamingWhy)
{
    const struct
    {
        const char* testo;
        const char* motivo;
    } casi[] = {
        {"[Modulo]\nLibreria=Modulo.dll\n[A]\nProgramma=P\nTesto=T\nTipo=voce\n", "manca la funzione"},
        {"[Modulo]\nLibreria=Modulo.dll\n[A]\nProgramma=P\nTesto=T\nFunzione=F\nTipo=finestra\n", "tipo \"finestra\""},
        {"[Modulo]\nLibreria=../altro/Modulo.dll\n[A]\nProgramma=P\nTesto=T\nFunzione=F\n", "non è un file della cartella"},
        {"[Modulo]\nLibreria=/usr/lib/x.so\n[A]\nProgramma=P\nTesto=T\nFunzione=F\n", "non è un file della cartella"},
        {"[A]\nProgramma=P\nTesto=T\nFunzione=F\n", "manca \"Libreria=\""},
        {"[Modulo]\nLibreria=Modulo.dll\n[A]\nTesto=T\nFunzione=F\n", "manca il programma"},
        {"[Modulo]\nLibreria=Modulo.dll\n[A]\nProgramma=P\nTesto=T\nFunzione=F; DROP\n", "non è il nome di una funzione"},
        {"[Modulo]\nLibreria=Modulo.dll\n[A]\nProgramma=P\nTesto=T\nFunzione=F\nCodice=-3\n", "non è un numero positivo"},
        {"[Modulo]\nLibreria=Modulo.dll\n[A]\nProgramma=P\nTesto=T\nTipo=separatore\nFunzione=F\n", "non chiama funzioni"},
        {"Libreria=Modulo.dll\n", "riga 1"},
        {"[Modulo]\nLibreria=Modulo.dll\n", "non contiene voci"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        try {
            data::leggiDescrizioneModulo(scrivi(c.testo));
            ADD_FAILURE() << "accepted";
        } catch (const ErroreModulo& e) {
            EXPECT_TRUE(e.motivi().join(QLatin1Char('\n')).contains(QString::fromUtf8(c.motivo)))
                << e.what();
        }
    }
}

// Installed: a new program (in every project), its submenu, a quick item and a separator, and an
// item in a new submenu of an existing menu, each one level below its parent. Installed again, the
// whole file is refused and nothing is added twice; removed, the menus are as before.
TEST_F(VociModuloTest, ItemsAreAddedInOneTransactionRefusedOnAClashAndRemovedAgain)
{
    const QStringList prima = menu();
    const DescrizioneModulo d = data::leggiDescrizioneModulo(scrivi(kDescrizione));
    const QStringList fatto = data::installaVoci(m_database, d);
    EXPECT_TRUE(fatto.join(QLatin1Char('\n')).contains(QStringLiteral("Programma aggiunto: Produzione")))
        << fatto.join(QLatin1Char('\n')).toStdString();
    const QString programma =
        rows(m_database, QStringLiteral("SELECT CODICE FROM PROGRAMMI WHERE DESCRIZIONE = 'Produzione'")).value(0);
    ASSERT_FALSE(programma.isEmpty());
    EXPECT_EQ(rows(m_database, QStringLiteral("SELECT ICONA FROM PROGRAMMI WHERE CODICE = ") + programma),
              QStringList{QStringLiteral("produzione.ico")});
    EXPECT_EQ(rows(m_database, QStringLiteral("SELECT PROGETTO FROM DETTPROGETTI WHERE PROGRAMMA = %1 "
                                              "ORDER BY 1").arg(programma)),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Level, parent's caption, caption, quick, library, function, parameters.
    const QString albero = QStringLiteral(
        "SELECT C.LIVELLOMENU, COALESCE(P.DESCRIZIONE, ''), C.DESCRIZIONE, C.VOCERAPIDA, "
        "COALESCE(C.DLL, ''), COALESCE(C.FUNZIONE, ''), COALESCE(C.PARAMETRIBLOB, '') FROM DETTMENU C "
        "LEFT JOIN DETTMENU P ON P.PROGRAMMA = C.PROGRAMMA AND P.MENU = C.MENUPREC "
        "WHERE C.PROGRAMMA = %1 ORDER BY C.MENU");
    EXPECT_EQ(rows(m_database, albero.arg(programma)),
              (QStringList{QStringLiteral("0||Commesse|0|||"),
                           QStringLiteral("1|Commesse|Elenco commesse|1|Modulo.dll|ApriFinestraX|"),
                           QStringLiteral("1|Commesse|-|0|||")}));
    EXPECT_EQ(rows(m_database, albero.arg(10) + QStringLiteral("")).filter(QStringLiteral("Commesse")),
              (QStringList{QStringLiteral("1|Contatti|Commesse dei contatti|0|||"),
                           QStringLiteral("2|Commesse dei contatti|Commesse del cliente|0|Modulo.dll|ApriUno|Cliente=1")}));
    const QStringList installate = menu();
    EXPECT_EQ(installate.size(), prima.size() + 5);

    try {
        data::installaVoci(m_database, d);
        ADD_FAILURE() << "installed twice";
    } catch (const ErroreModulo& e) {
        const QString motivi = e.motivi().join(QLatin1Char('\n'));
        EXPECT_TRUE(motivi.contains(QStringLiteral("esiste già la voce Produzione > Commesse > Elenco commesse")))
            << motivi.toStdString();
        EXPECT_TRUE(motivi.contains(QStringLiteral("esiste già la voce Anagrafiche > Contatti > Commesse dei "
                                                   "contatti > Commesse del cliente")))
            << motivi.toStdString();
    }
    EXPECT_EQ(menu(), installate) << "a refused file added rows";

    // A number another row has is a clash too, and refuses the file before anything is added.
    const DescrizioneModulo numero = data::leggiDescrizioneModulo(scrivi(
        "[Modulo]\nLibreria=Modulo.dll\n[Nuova]\nProgramma=Agenda\nTesto=Nuova\nFunzione=ApriUno\n"
        "[Doppia]\nProgramma=Agenda\nTesto=Doppia\nFunzione=ApriUno\nCodice=2\n",
        QStringLiteral("Numero.voci")));
    EXPECT_THROW(data::installaVoci(m_database, numero), ErroreModulo);
    EXPECT_EQ(menu(), installate);

    const QStringList tolte = data::rimuoviVoci(m_database, d);
    EXPECT_EQ(tolte.size(), 5) << tolte.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(menu(), prima);
}

TEST_F(VociModuloTest, TheLibraryMustLoadFromTheFolderAndExportEveryFunction)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(kTestModuleWinFile), cartella.filePath(QStringLiteral("libModulo.so"))));
    EXPECT_TRUE(data::controllaLibreria(data::leggiDescrizioneModulo(scrivi(kDescrizione)), cartella.path()).isEmpty());

    const DescrizioneModulo mancante = data::leggiDescrizioneModulo(scrivi(
        "[Modulo]\nLibreria=Modulo.dll\n[A]\nProgramma=P\nTesto=T\nFunzione=ApriNiente\n"));
    EXPECT_EQ(data::controllaLibreria(mancante, cartella.path()),
              QStringList{QStringLiteral("La libreria Modulo.dll non esporta la funzione ApriNiente")});
    QTemporaryDir vuota;
    EXPECT_EQ(data::controllaLibreria(mancante, vuota.path()).size(), 1);
}

// The administrator's command: "modulo" copies the library and its description into the folder
// and adds the items; a library that lacks a function leaves nothing behind; "rimuovi" takes the
// items and the files out again.
TEST_F(VociModuloTest, VelkoraAdminModuloInstallsAndRemovesAModule)
{
    QTemporaryDir radice;
    const QString cartella = radice.filePath(QStringLiteral("programma"));
    QString uscita;
    ASSERT_EQ(esegui({QStringLiteral("init"), cartella}, &uscita), 0) << uscita.toStdString();
    // The module as its author ships it: the library and its description side by side.
    QTemporaryDir consegna;
    const QString libreria = consegna.filePath(QStringLiteral("libModulo.so"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(kTestModuleWinFile), libreria));
    const auto descrivi = [&](const QByteArray& testo) {
        QFile f(consegna.filePath(QStringLiteral("Modulo.voci")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
    };
    const auto voci = [&] {
        db::Database d;
        attach(d, cartella + QStringLiteral("/user/user.fdb"));
        return rows(d, QStringLiteral("SELECT DESCRIZIONE FROM DETTMENU ORDER BY PROGRAMMA, MENU"));
    };

    descrivi("[Modulo]\nLibreria=Modulo.dll\n[A]\nProgramma=Produzione\nPercorso=Commesse\nTesto=Elenco\n"
             "Funzione=ApriNiente\n");
    EXPECT_EQ(esegui({QStringLiteral("modulo"), cartella, libreria}, &uscita), 1);
    EXPECT_TRUE(uscita.contains(QStringLiteral("non esporta la funzione ApriNiente"))) << uscita.toStdString();
    EXPECT_FALSE(QFileInfo::exists(cartella + QStringLiteral("/libModulo.so")));
    EXPECT_TRUE(voci().isEmpty());

    descrivi(kDescrizione);
    ASSERT_EQ(esegui({QStringLiteral("modulo"), cartella, libreria}, &uscita), 0) << uscita.toStdString();
    EXPECT_TRUE(QFileInfo::exists(cartella + QStringLiteral("/libModulo.so")));
    EXPECT_TRUE(QFileInfo::exists(cartella + QStringLiteral("/Modulo.voci")));
    // The folder had no programs: both are added, in the order the file names them.
    EXPECT_EQ(voci(), (QStringList{QStringLiteral("Commesse"), QStringLiteral("Elenco commesse"),
                                   QStringLiteral("-"), QStringLiteral("Contatti"),
                                   QStringLiteral("Commesse dei contatti"), QStringLiteral("Commesse del cliente")}));
    // A workstation laid out from the server's folder gets the module too.
    {
        QFile chiave(cartella + QStringLiteral("/user/chiave-ufficio"));
        ASSERT_TRUE(chiave.open(QIODevice::WriteOnly));
        chiave.write("prova\n");
    }
    const QString postazione = radice.filePath(QStringLiteral("postazione"));
    ASSERT_EQ(esegui({QStringLiteral("postazione"), postazione, QStringLiteral("dbserver"), cartella}, &uscita), 0)
        << uscita.toStdString();
    EXPECT_TRUE(QFileInfo::exists(postazione + QStringLiteral("/libModulo.so"))) << uscita.toStdString();
    EXPECT_TRUE(QFileInfo::exists(postazione + QStringLiteral("/Modulo.voci"))) << uscita.toStdString();

    // Installed again, it clashes with itself and changes nothing.
    EXPECT_EQ(esegui({QStringLiteral("modulo"), cartella, libreria}, &uscita), 1);
    EXPECT_TRUE(uscita.contains(QStringLiteral("esiste già la voce"))) << uscita.toStdString();
    EXPECT_EQ(voci().size(), 6);

    ASSERT_EQ(esegui({QStringLiteral("modulo"), cartella, libreria, QStringLiteral("rimuovi")}, &uscita), 0)
        << uscita.toStdString();
    EXPECT_TRUE(voci().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cartella + QStringLiteral("/libModulo.so")));
    EXPECT_TRUE(QFileInfo::exists(libreria)) << "the author's copy was removed";
}

// An office: a module installed in the server's folder reaches each workstation that
// "postazione" lays out, also when it lives in a folder below the program folder, and a new build
// installed on the server replaces the workstation's older copy the next time.
TEST_F(VociModuloTest, AModuleOfTheServerReachesTheWorkstationsAlsoBelowTheFolderAndWhenRebuilt)
{
    QTemporaryDir radice;
    const QString server = radice.filePath(QStringLiteral("server"));
    QString uscita;
    ASSERT_EQ(esegui({QStringLiteral("init"), server}, &uscita), 0) << uscita.toStdString();
    {
        QFile chiave(server + QStringLiteral("/user/chiave-ufficio"));
        ASSERT_TRUE(chiave.open(QIODevice::WriteOnly));
        chiave.write("prova\n");
    }
    QTemporaryDir consegna;
    const QString libreria = consegna.filePath(QStringLiteral("libModulo.so"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(kTestModuleWinFile), libreria));
    {
        QFile f(consegna.filePath(QStringLiteral("Modulo.voci")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kDescrizione).replace("Libreria=Modulo.dll", "Libreria=moduli\\Modulo.dll"));
    }
    ASSERT_EQ(esegui({QStringLiteral("modulo"), server, libreria}, &uscita), 0) << uscita.toStdString();
    const QString sulServer = server + QStringLiteral("/moduli/libModulo.so");
    ASSERT_TRUE(QFileInfo::exists(sulServer)) << uscita.toStdString();

    const QString postazione = radice.filePath(QStringLiteral("postazione"));
    const QString copia = postazione + QStringLiteral("/moduli/libModulo.so");
    const auto contenuto = [](const QString& percorso) {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_EQ(esegui({QStringLiteral("postazione"), postazione, QStringLiteral("dbserver"), server}, &uscita), 0)
        << uscita.toStdString();
    EXPECT_TRUE(QFileInfo::exists(postazione + QStringLiteral("/moduli/Modulo.voci"))) << uscita.toStdString();
    EXPECT_EQ(contenuto(copia), contenuto(sulServer)) << uscita.toStdString();

    // A new build of the module on the server (here: the same library with bytes added).
    {
        QFile f(sulServer);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(64, '\0'));
    }
    ASSERT_EQ(esegui({QStringLiteral("postazione"), postazione, QStringLiteral("dbserver"), server}, &uscita), 0)
        << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("Modulo del server aggiornato"))) << uscita.toStdString();
    EXPECT_EQ(contenuto(copia), contenuto(sulServer));
}

} // namespace
} // namespace velkora::test
