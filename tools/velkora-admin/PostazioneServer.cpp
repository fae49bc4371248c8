#include "PostazioneServer.h"

#include "AdminCommands.h"
#include "CartellaProgramma.h"
#include "ChiaveServer.h"
#include "Flussi.h"
#include "GraficaDemo.h"
#include "ModuloAdmin.h"
#include "data/SchemaInstaller.h"
#include "platform/FileSystem.h"
#include "storage/DatiIni.h"
#include "storage/ChiaveUfficio.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <stdexcept>

namespace velkora::admin {

using data::SchemaInstaller;

namespace {

// The settings file that sends the program of a folder to a server; an existing one is kept.
// True when it was written.
bool writeDatiIni(const QString& folder, const QString& server)
{
    const QString path = QDir(folder).filePath(QStringLiteral("user/dati.ini"));
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error(
            QStringLiteral("Impossibile creare la cartella %1")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
                .toStdString());
    if (!scriviServerDatiIni(path, server))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1")
                                     .arg(QDir::toNativeSeparators(path))
                                     .toStdString());
    return true;
}

void listDatiIni(const QString& folder, const QString& server, bool scritto)
{
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("user/dati.ini")));
    if (scritto)
        out() << "Scritto " << path << " con Nome Server=" << server << "\n";
    else
        out() << "File esistente lasciato invariato: " << path << "\n";
}

} // namespace

// A workstation's program folder: everything a program folder holds but the database, which it
// reaches on the named server at the same path. A folder that holds a user database is refused:
// its dati.ini would hide that database from the program.
int prepareWorkstation(const QString& path, const QString& server, const QString& chiave)
{
    const QString database = SchemaInstaller::userDatabasePath(path);
    if (QFileInfo::exists(database)) {
        err() << "La cartella contiene già il database " << QDir::toNativeSeparators(database)
              << ": una postazione non ha un database proprio (sul server usare \"velkora-admin "
                 "server\")\n"
              << Qt::flush;
        return ExitFailure;
    }
    if (programSources(true).isEmpty()) {
        err() << "Non si trovano il programma e i moduli accanto a velkora-admin: nessun file da "
                 "copiare\n"
              << Qt::flush;
        return ExitFailure;
    }
    const QDir root(path);
    for (const char* folder : {"user", "NOMIDIT/USERCFG"}) {
        if (!root.mkpath(QLatin1String(folder)))
            throw std::runtime_error(QStringLiteral("Impossibile creare la cartella %1")
                                         .arg(QDir::toNativeSeparators(root.filePath(QLatin1String(folder))))
                                         .toStdString());
    }
    const EsitoCopia programma = copyProgramFiles(path, false, true);
    const EsitoGrafica grafica = ScriviGrafica(path, true);
    const QStringList report = SchemaInstaller::initDemoReports(path);
    const bool scritto = writeDatiIni(path, server);
    out() << "Cartella della postazione preparata: " << QDir::toNativeSeparators(path) << "\n";
    listProgramFiles(programma);
    listDatiIni(path, server, scritto);
    for (const QString& saltato : grafica.saltati + programma.saltati + report)
        out() << "File esistente lasciato invariato: " << QDir::toNativeSeparators(saltato) << "\n";
    out() << Qt::flush;
    if (chiave.isEmpty()) {
        if (!leggiChiaveUfficio(path))
            err() << "Attenzione: nessuna chiave dell'ufficio indicata: la postazione usa la "
                     "password predefinita, che un server preparato con \"velkora-admin server\" "
                     "rifiuta (indicare come terzo argomento la cartella del server o il suo file "
                     "user/chiave-ufficio)\n"
                  << Qt::flush;
        return ExitOk;
    }
    const int esito = portaChiaveUfficio(path, chiave, out(), err());
    // Given the server's folder, the workstation also gets the modules installed there.
    if (esito == ExitOk && QFileInfo(chiave).isDir())
        copiaModuliDelServer(chiave, path, out(), err());
    return esito;
}

// The server's program folder made ready for the Firebird server, which runs as user firebird
// and opens the databases itself: the user database and the company archives its users name,
// with the folders between them and the program folder, become firebird's. The folders above
// must let him through; a folder that does not is named, since the server could not open the
// files below it.
int prepareServer(const QString& path, const QString& server, bool passwordDaStdin)
{
    const QString serverUser = QStringLiteral("firebird");
    const QString database = SchemaInstaller::userDatabasePath(path);
    if (!QFileInfo(database).isFile()) {
        err() << "Nella cartella manca il database " << QDir::toNativeSeparators(database)
              << " (prepararlo con \"velkora-admin init\" o \"demo\")\n"
              << Qt::flush;
        return ExitFailure;
    }
    const QString root = QDir::cleanPath(QDir(path).absolutePath());
    QStringList fuori;
    QStringList files{QDir::cleanPath(QFileInfo(database).absoluteFilePath())};
    files << SchemaInstaller::archiviDitta(path, &fuori);

    // Each file and every folder between it and the program folder, once each.
    QStringList items;
    QStringList mancanti;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile()) {
            mancanti << file;
            continue;
        }
        QStringList chain{file};
        for (QString folder = QFileInfo(file).absolutePath(); folder.startsWith(root + QLatin1Char('/'));
             folder = QFileInfo(folder).absolutePath())
            chain.prepend(folder);
        for (const QString& item : chain) {
            if (!items.contains(item))
                items << item;
        }
    }
    int failures = 0;
    for (const QString& item : items) {
        QString errore;
        if (platform::giveToUser(item, serverUser, &errore)) {
            out() << "Affidato all'utente " << serverUser << ": " << QDir::toNativeSeparators(item)
                  << "\n";
        } else {
            err() << "Impossibile affidare " << QDir::toNativeSeparators(item) << " all'utente "
                  << serverUser << ": " << errore << "\n";
            ++failures;
        }
    }
    for (const QString& file : mancanti)
        out() << "Archivio della ditta non trovato: " << QDir::toNativeSeparators(file) << "\n";
    for (const QString& nome : fuori)
        out() << "Archivio della ditta fuori dalla cartella del programma, lasciato com'è: " << nome
              << "\n";
    // From the root down to the program folder: the server must pass through each of them.
    QStringList above;
    for (QString folder = root; !folder.isEmpty(); ) {
        above.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folder : above) {
        if (!platform::userCanEnter(folder, serverUser))
            err() << "Attenzione: l'utente " << serverUser << " non può entrare nella cartella "
                  << QDir::toNativeSeparators(folder)
                  << ": il server non potrà aprire i database (chmod o+x)\n";
    }
    listDatiIni(path, server, writeDatiIni(path, server));
    out() << Qt::flush;
    err() << Qt::flush;
    // The office key, once the server can open the databases.
    const int chiave = assicuraChiaveUfficio(path, passwordDaStdin, out(), err());
    return failures == 0 ? chiave : ExitFailure;
}

} // namespace velkora::admin
