#include "CartellaProgramma.h"

#include "AdminCommands.h"
#include "Flussi.h"
#include "GraficaDemo.h"
#include "ModuloAdmin.h"
#include "data/SchemaInstaller.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <stdexcept>

namespace velkora::admin {

using data::SchemaInstaller;

// An installed copy of the suite keeps the program beside this tool and the module libraries in
// its "moduli" folder. The program folder is the folder of the executable, so a program folder
// of an office gets its own copy of both; in the build tree there is no "moduli" folder and the
// tool's own folder is the program folder already.
QString installedModules()
{
    const QDir own(QCoreApplication::applicationDirPath());
    const QString modules = own.filePath(QStringLiteral("moduli"));
    return QFileInfo(modules).isDir() ? modules : QString();
}

// The files a program folder needs of the program: the start program and the module libraries.
// Installed, they are the program beside this tool and the libraries of "moduli". In the build
// tree (only when `alsoBuildTree` asks) they are the program and the libraries that the build's
// "moduli.txt" names and the data library, all beside this tool; empty anywhere else.
QStringList programSources(bool alsoBuildTree)
{
    const QDir own(QCoreApplication::applicationDirPath());
    QStringList sources{own.filePath(QStringLiteral("velkora"))};
    const QString modules = installedModules();
    if (!modules.isEmpty()) {
        const QFileInfoList libraries = QDir(modules).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& library : libraries)
            sources << library.filePath();
        return sources;
    }
    QFile list(own.filePath(QStringLiteral("moduli.txt")));
    if (!alsoBuildTree || !list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty())
            sources << own.filePath(name);
    }
    // The program finds the data library in its own folder, under the versioned name it was
    // linked with; no installed copy stands behind a folder laid out from the build tree.
    sources << own.filePath(QStringLiteral(VELKORA_DATA_SONAME));
    return sources;
}

namespace {

QByteArray contentHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace

CopiaFile copyFile(const QString& source, const QString& destination, bool replaceDifferent)
{
    const bool exists = QFileInfo::exists(destination);
    if (exists && (!replaceDifferent || contentHash(destination) == contentHash(source)))
        return CopiaFile::Saltato;
    if (exists && !QFile::remove(destination))
        throw std::runtime_error(QStringLiteral("Impossibile sostituire il file %1")
                                     .arg(QDir::toNativeSeparators(destination))
                                     .toStdString());
    if (!QFile::copy(source, destination))
        throw std::runtime_error(QStringLiteral("Impossibile copiare %1 in %2")
                                     .arg(QDir::toNativeSeparators(source),
                                          QDir::toNativeSeparators(destination))
                                     .toStdString());
    return exists ? CopiaFile::Aggiornato : CopiaFile::Copiato;
}

// Copies the installed program and module libraries (those of the build tree too, with
// `alsoBuildTree`) into the folder. A file already there is left alone, unless
// `replaceDifferent` asks to bring an older copy up to the installed one: the old file is
// removed first, so a program still running from it keeps its own copy.
EsitoCopia copyProgramFiles(const QString& folder, bool replaceDifferent, bool alsoBuildTree)
{
    EsitoCopia esito;
    const QStringList sources = programSources(alsoBuildTree);
    if (sources.isEmpty())
        return esito;
    const QDir target(folder);
    if (QFileInfo(target.absolutePath()).canonicalFilePath() ==
        QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath())
        return esito;
    if (!target.mkpath(QStringLiteral(".")))
        throw std::runtime_error(
            QStringLiteral("Impossibile creare la cartella %1").arg(folder).toStdString());

    for (const QString& source : sources) {
        const QString destination = target.filePath(QFileInfo(source).fileName());
        switch (copyFile(source, destination, replaceDifferent)) {
        case CopiaFile::Saltato: esito.saltati << destination; break;
        case CopiaFile::Aggiornato: esito.aggiornati << destination; break;
        case CopiaFile::Copiato: esito.copiati << destination; break;
        }
    }
    return esito;
}

void listProgramFiles(const EsitoCopia& esito)
{
    for (const QString& copiato : esito.copiati)
        out() << "File del programma copiato: " << QDir::toNativeSeparators(copiato) << "\n";
    for (const QString& aggiornato : esito.aggiornati)
        out() << "File del programma aggiornato: " << QDir::toNativeSeparators(aggiornato) << "\n";
}

// The database, the folders and the pictures of a program folder. A file that is there already
// is never replaced; each one left alone is named on standard output.
void prepareFolder(const QString& path, bool demo)
{
    SchemaInstaller::initFolder(path, demo);
    // The archives of the demo companies, named by the users' parameter sets.
    const QStringList archivi = demo ? SchemaInstaller::initDemoArchives(path) : QStringList();
    const QStringList report = demo ? SchemaInstaller::initDemoReports(path) : QStringList();
    const EsitoGrafica grafica = ScriviGrafica(path, demo);
    const EsitoCopia programma = copyProgramFiles(path, false);
    // The menus of the demo are those of the modules that come with the program, installed as
    // any module's are.
    if (demo) {
        const QString moduli = installedModules();
        installaVociDeiModuli(path, moduli.isEmpty() ? QCoreApplication::applicationDirPath() : moduli,
                              out(), err());
    }
    if (demo)
        out() << "Cartella del programma preparata con i dati dimostrativi: ";
    else
        out() << "Cartella del programma preparata: ";
    out() << QDir::toNativeSeparators(path) << "\n";
    listProgramFiles(programma);
    for (const QString& saltato : grafica.saltati + programma.saltati + report)
        out() << "File esistente lasciato invariato: " << QDir::toNativeSeparators(saltato) << "\n";
    for (const QString& archivio : archivi)
        out() << "Archivio della ditta non preparato: " << archivio << "\n";
    out() << Qt::flush;
}

// A workstation's program folder brought up to the installed program: its database, settings
// and pictures are not touched.
int updateProgram(const QString& path)
{
    if (installedModules().isEmpty()) {
        err() << "Il programma non risulta installato accanto a velkora-admin: nessun file da "
                 "copiare\n"
              << Qt::flush;
        return ExitFailure;
    }
    const EsitoCopia esito = copyProgramFiles(path, true);
    listProgramFiles(esito);
    out() << "Programma aggiornato nella cartella " << QDir::toNativeSeparators(path) << "\n"
          << Qt::flush;
    return ExitOk;
}

} // namespace velkora::admin
