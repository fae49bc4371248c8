#include "CopiaUfficio.h"

#include "AdminCommands.h"
#include "FormatoCopia.h"
#include "data/SchemaInstaller.h"
#include "db/BackupService.h"
#include "db/DbError.h"
#include "storage/DatiIni.h"
#include "storage/ChiaveUfficio.h"
#include "storage/DatabaseLocation.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QTextStream>

namespace velkora::admin {

using namespace copia;

namespace {

using data::SchemaInstaller;

struct Contenuto
{
    // Paths relative to the folder, "/" separators.
    QStringList database;
    QStringList file;
    QStringList fuori;
};

// The plain files of a folder below the program folder, links left out (a copy restores only
// what is really inside the folder).
void fileDellaCartella(const QDir& radice, const QString& nome, QStringList& file)
{
    const QString cartella = radice.filePath(nome);
    if (!QFileInfo(cartella).isDir() || QFileInfo(cartella).isSymLink())
        return;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isFile() && !it.fileInfo().isSymLink())
            file << relativo(radice, it.filePath());
    }
}

Contenuto contenuto(const QString& cartella, const QString& nomeUtenti)
{
    Contenuto c;
    const QDir radice(cartella);
    c.database << QStringLiteral("user/user.fdb");
    for (const QString& archivio : SchemaInstaller::archiviDitta(cartella, &c.fuori, nomeUtenti))
        c.database << relativo(radice, archivio);
    // Every other database file of the folder (the archives of the general connections), and
    // every dati.ini, wherever they lie.
    QDirIterator it(cartella, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QStringList datiIni;
    while (it.hasNext()) {
        it.next();
        const QString nome = it.fileName();
        if (nome.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive))
            c.database << relativo(radice, it.filePath());
        else if (nome.compare(QLatin1String("dati.ini"), Qt::CaseInsensitive) == 0)
            datiIni << relativo(radice, it.filePath());
    }
    c.database.removeDuplicates();
    fileDellaCartella(radice, QStringLiteral("Report"), c.file);
    fileDellaCartella(radice, QStringLiteral("Grafica"), c.file);
    // The users' own settings (window places, chosen companies, scripts).
    fileDellaCartella(radice, QStringLiteral("NOMIDIT"), c.file);
    datiIni.sort();
    c.file << datiIni;
    // The office key: a restored office keeps the key its server and workstations know.
    const QFileInfo chiave(percorsoChiaveUfficio(cartella));
    if (chiave.isFile() && !chiave.isSymLink())
        c.file << relativo(radice, chiave.absoluteFilePath());
    c.file.removeDuplicates();
    return c;
}

} // namespace

int backupCartella(const QString& cartellaData, const QString& file, QTextStream& out,
                   QTextStream& err)
{
    const QString cartella = QDir::cleanPath(QDir(cartellaData).absolutePath());
    try {
        if (!QFileInfo(cartella).isDir())
            throw Errore(QStringLiteral("La cartella %1 non esiste").arg(mostra(cartella)));
        const QFileInfo destinazione(file);
        if (destinazione.exists() || destinazione.isSymLink())
            throw Errore(QStringLiteral("Il file %1 esiste già: la copia non lo sostituisce")
                             .arg(mostra(file)));
        if (QDir::cleanPath(destinazione.absoluteFilePath()).startsWith(cartella + QLatin1Char('/')))
            throw Errore(QStringLiteral("La copia non può stare dentro la cartella che copia"));

        // The server the folder's program works through, as its dati.ini names it.
        const DatiIni dati = leggiDatiIni(fileDatiIni(QDir(cartella).filePath(QStringLiteral("user"))));
        const QString server = dati.nomeServer;
        const QString lettera = dati.letteraDisco;
        const auto nomeSulServer = [&](const QString& percorso) {
            return NomeDatabaseSuServer(QDir::toNativeSeparators(percorso), server, lettera);
        };
        const QString utenti = SchemaInstaller::userDatabasePath(cartella);
        if (server.isEmpty() && !QFileInfo(utenti).isFile())
            throw Errore(QStringLiteral("Nella cartella manca il database %1").arg(mostra(utenti)));

        Contenuto c;
        try {
            c = contenuto(cartella, server.isEmpty() ? QString() : nomeSulServer(utenti));
        } catch (const db::DbError& e) {
            throw erroreDatabase(QStringLiteral("Impossibile leggere gli archivi delle ditte dal database %1"),
                                 utenti, e);
        }
        out << "Copia della cartella " << mostra(cartella)
            << (server.isEmpty() ? QStringLiteral(" (in questo processo)")
                                 : QStringLiteral(" attraverso il server ") + server)
            << " in " << mostra(file) << "\n"
            << Qt::flush;
        for (const QString& nome : c.fuori)
            out << "Archivio della ditta fuori dalla cartella del programma, non copiato: " << nome
                << "\n";

        QTemporaryFile temporaneo(destinazione.absoluteFilePath() + QStringLiteral(".XXXXXX"));
        if (!temporaneo.open())
            throw Errore(QStringLiteral("Impossibile scrivere il file %1").arg(mostra(file)),
                         temporaneo.errorString());
        Scrittore scrittore(temporaneo);
        const db::BackupService servizio(server, QString::fromLatin1(kDefaultUser),
                                         passwordPredefinita(cartella));
        QElapsedTimer tempo;
        tempo.start();
        int database = 0;
        for (const QString& nome : c.database) {
            const QString assoluto = QDir(cartella).filePath(nome);
            // An archive named by a user that is not there is said and left out; the user
            // database must be there.
            if (server.isEmpty() && !QFileInfo(assoluto).isFile()) {
                out << "Archivio non trovato, non copiato: " << nome << "\n" << Qt::flush;
                continue;
            }
            out << "Database " << nome << "\n" << Qt::flush;
            scrittore.inizia(kDatabase, nome);
            Avanzamento avanzamento(out);
            try {
                QString percorso = assoluto;
                if (!server.isEmpty())
                    percorso = nomeSulServer(assoluto).mid(server.size() + 1);
                servizio.backup(percorso, [&](const char* dati, qsizetype quanti) {
                    scrittore.dati(dati, quanti);
                    avanzamento.aggiungi(quanti);
                });
            } catch (const db::DbError& e) {
                // An archive a user names that the server does not have is said and left out,
                // as one missing on this disk is; the user database must be there.
                if (nome != QLatin1String("user/user.fdb") &&
                    e.fileProblem() == db::DbError::FileProblem::Missing && scrittore.annulla()) {
                    out << "    archivio non trovato sul server, non copiato\n" << Qt::flush;
                    continue;
                }
                throw erroreDatabase(QStringLiteral("Impossibile copiare il database %1"), assoluto, e);
            }
            scrittore.chiudi();
            ++database;
            out << "    copiato, " << megabyte(scrittore.byteVoce()) << "\n" << Qt::flush;
        }
        for (const QString& nome : c.file) {
            QFile sorgente(QDir(cartella).filePath(nome));
            if (!sorgente.open(QIODevice::ReadOnly))
                throw Errore(QStringLiteral("Impossibile leggere il file %1").arg(mostra(sorgente.fileName())),
                             sorgente.errorString());
            scrittore.inizia(kFile, nome);
            while (!sorgente.atEnd()) {
                const QByteArray b = sorgente.read(kPezzo);
                if (b.isEmpty())
                    throw Errore(QStringLiteral("Impossibile leggere il file %1")
                                     .arg(mostra(sorgente.fileName())),
                                 sorgente.errorString());
                scrittore.dati(b.constData(), b.size());
            }
            scrittore.chiudi();
        }
        scrittore.fine();
        temporaneo.close();
        // Renamed into place only now, and never over a file that appeared meanwhile.
        if (!temporaneo.rename(destinazione.absoluteFilePath()))
            throw Errore(QStringLiteral("Impossibile dare alla copia il nome %1").arg(mostra(file)),
                         temporaneo.errorString());
        temporaneo.setAutoRemove(false);
        out << "Copia completata: " << database << " database e " << c.file.size() << " file, "
            << megabyte(QFileInfo(file).size()) << " in "
            << QLocale(QLocale::Italian).toString(tempo.elapsed() / 1000.0, 'f', 1) << " s\n"
            << Qt::flush;
        return ExitOk;
    } catch (const Errore& e) {
        scriviErrore(err, e);
        err << "La copia non è stata scritta\n" << Qt::flush;
        return ExitFailure;
    } catch (const std::exception& e) {
        scriviErrore(err, Errore(QStringLiteral("Copia non riuscita"), QString::fromStdString(e.what())));
        err << "La copia non è stata scritta\n" << Qt::flush;
        return ExitFailure;
    }
}

} // namespace velkora::admin
