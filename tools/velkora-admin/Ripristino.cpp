#include "CopiaUfficio.h"

#include "AdminCommands.h"
#include "FormatoCopia.h"
#include "db/BackupService.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "storage/DatiIni.h"
#include "storage/ChiaveUfficio.h"
#include "storage/DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <vector>

namespace velkora::admin {

using namespace copia;

namespace {

// What the copy says of the server its folder works through: user/dati.ini and the office key,
// read while the copy is checked.
struct ServerDellaCopia
{
    QByteArray datiIni;
    QByteArray chiave;
};

// The attachments of a database the server holds open, one line each: who and from where.
QStringList attaccati(db::Database& database)
{
    QStringList righe;
    db::Transaction lettura(&database);
    db::Query query(&database, &lettura);
    query.add(QStringLiteral("SELECT MON$USER, MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS, MON$REMOTE_PID"));
    query.add(QStringLiteral("FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    query.add(QStringLiteral("AND MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID"));
    query.open();
    for (query.first(); !query.eof(); query.next())
        righe << QStringLiteral("%1 da %2, programma %3 (processo %4)")
                     .arg(query.asString(0).trimmed(), query.asString(1).trimmed(),
                          query.asString(2).trimmed(), query.asString(3).trimmed());
    lettura.rollback();
    return righe;
}

// A restore into the folder of an office's server must not start while that server holds a
// database of the folder open: the server would go on serving the old file, moved aside or
// not, under the restored file's name, and the office would work on two generations at once.
// Each database of the copy is attached through the server at its place in the folder: the
// server answers only when it still holds one of that name (the folder is empty yet). Refuses
// also when the server does not accept the copy's key, since then nothing can be known; a
// server that does not answer holds nothing.
void rifiutaSeIlServerLaTiene(const QString& cartella, const ServerDellaCopia& copia,
                              const std::vector<Voce>& voci, QTextStream& out)
{
    if (copia.datiIni.isEmpty())
        return;
    QTemporaryFile ini;
    if (!ini.open() || ini.write(copia.datiIni) != copia.datiIni.size() || !ini.flush())
        throw Errore(QStringLiteral("Impossibile leggere user/dati.ini della copia"), ini.errorString());
    const DatiIni letto = leggiDatiIni(ini.fileName());
    const QString server = letto.nomeServer;
    if (server.isEmpty())
        return;
    const QString lettera = letto.letteraDisco;
    const QString chiave = copia.chiave.trimmed().isEmpty() ? QString::fromLatin1(kDefaultPassword)
                                                            : QString::fromLatin1(copia.chiave.trimmed());
    out << "Controllo che il server " << server << " non tenga aperti database della cartella\n"
        << Qt::flush;
    for (const Voce& voce : voci) {
        if (voce.tipo != kDatabase)
            continue;
        const QString nome = NomeDatabaseSuServer(mostra(QDir(cartella).filePath(voce.percorso)), server, lettera);
        db::Database database;
        database.setDatabaseName(nome);
        database.params() = QStringList{QStringLiteral("user_name=") + QString::fromLatin1(kDefaultUser),
                                        QStringLiteral("password=") + chiave};
        try {
            database.attach();
        } catch (const db::DbError& e) {
            if (e.isAccessRefused())
                throw Errore(QStringLiteral("Il server %1 non accetta la chiave dell'ufficio della copia: "
                                            "non si può verificare che nessuno lavori sulla cartella. "
                                            "Fermare il server di database (ogni postazione ne viene "
                                            "staccata) e ripetere il ripristino")
                                 .arg(server),
                             e.message());
            // Not held (the file is not there for the server), or no server answering.
            continue;
        }
        QStringList chi;
        try {
            chi = attaccati(database);
        } catch (const db::DbError& e) {
            chi << e.message();
        }
        database.detach();
        throw Errore(QStringLiteral("Il server %1 tiene ancora aperto il database %2 della cartella "
                                    "(anche se spostato altrove): un ripristino ora farebbe lavorare "
                                    "l'ufficio su due copie diverse. Chiudere il programma su ogni "
                                    "postazione (Sistema > Esci) e ripetere il ripristino")
                         .arg(server, voce.percorso),
                     chi.isEmpty() ? QString()
                                   : QStringLiteral("Collegati:\n") + chi.join(QLatin1Char('\n')));
    }
}

} // namespace

int ripristinoCartella(const QString& file, const QString& cartellaData, QTextStream& out,
                       QTextStream& err)
{
    const QString cartella = QDir::cleanPath(QDir(cartellaData).absolutePath());
    // What this run made, removed again when it cannot finish, newest first.
    QStringList creati;
    try {
        const QFileInfo esistente(cartella);
        if (esistente.isSymLink() || (esistente.exists() && !esistente.isDir()) ||
            (esistente.isDir() &&
             !QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()))
            throw Errore(QStringLiteral("La cartella %1 esiste già e non è vuota: il ripristino "
                                        "si fa in una cartella nuova")
                             .arg(mostra(cartella)));

        // First the whole copy is read and checked; nothing is written before.
        out << "Controllo della copia " << mostra(file) << "\n" << Qt::flush;
        std::vector<Voce> voci;
        ServerDellaCopia serverCopia;
        const QString chiaveCopia = relativo(QDir(cartella), percorsoChiaveUfficio(cartella));
        {
            Lettore lettore(file);
            std::vector<char> pezzo(kPezzo);
            while (auto voce = lettore.prossima()) {
                QByteArray* piccolo = nullptr;
                if (voce->tipo == kFile && voce->percorso == QLatin1String("user/dati.ini"))
                    piccolo = &serverCopia.datiIni;
                else if (voce->tipo == kFile && voce->percorso == chiaveCopia)
                    piccolo = &serverCopia.chiave;
                if (!piccolo) {
                    voce->byte = lettore.salta();
                } else {
                    while (const qsizetype n = lettore.dati(pezzo.data(), kPezzo)) {
                        piccolo->append(pezzo.data(), n);
                        voce->byte += n;
                    }
                }
                voci.push_back(*voce);
            }
        }
        out << "La copia è integra: " << voci.size() << " voci\n" << Qt::flush;
        rifiutaSeIlServerLaTiene(cartella, serverCopia, voci, out);

        const auto creaCartella = [&](const QString& percorso) {
            QStringList mancanti;
            for (QString c = percorso; !QFileInfo::exists(c); c = QFileInfo(c).absolutePath())
                mancanti.prepend(c);
            for (const QString& c : mancanti) {
                if (!QDir().mkdir(c))
                    throw Errore(QStringLiteral("Impossibile creare la cartella %1").arg(mostra(c)));
                creati << c;
            }
        };
        creaCartella(cartella);

        Lettore lettore(file);
        const db::BackupService servizio(QString(), QString::fromLatin1(kDefaultUser),
                                         QString::fromLatin1(kDefaultPassword));
        std::vector<char> buffer(kPezzo);
        while (auto voce = lettore.prossima()) {
            const QString destinazione = QDir(cartella).filePath(voce->percorso);
            creaCartella(QFileInfo(destinazione).absolutePath());
            if (voce->tipo == kFile) {
                QFile scritto(destinazione);
                // NewOnly: a file that is there (two entries of one name) is never overwritten.
                // The office key is readable by its owner only, as it was.
                const bool segreto = voce->percorso == chiaveCopia;
                if (!(segreto ? scritto.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                             QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                              : scritto.open(QIODevice::WriteOnly | QIODevice::NewOnly)))
                    throw Errore(QStringLiteral("Impossibile scrivere il file %1").arg(mostra(destinazione)),
                                 scritto.errorString());
                creati << destinazione;
                while (const qsizetype n = lettore.dati(buffer.data(), kPezzo)) {
                    if (scritto.write(buffer.data(), n) != n)
                        throw Errore(QStringLiteral("Impossibile scrivere il file %1").arg(mostra(destinazione)),
                                     scritto.errorString());
                }
                if (!scritto.flush())
                    throw Errore(QStringLiteral("Impossibile scrivere il file %1").arg(mostra(destinazione)),
                                 scritto.errorString());
                continue;
            }
            out << "Database " << voce->percorso << "\n" << Qt::flush;
            Avanzamento avanzamento(out);
            if (QFileInfo::exists(destinazione) || QFileInfo(destinazione).isSymLink())
                throw Errore(QStringLiteral("Il file %1 esiste già").arg(mostra(destinazione)));
            creati << destinazione;
            try {
                servizio.restore(destinazione, [&](char* dati, qsizetype massimo) {
                    const qsizetype n = lettore.dati(dati, massimo);
                    avanzamento.aggiungi(n);
                    return n;
                });
            } catch (const db::DbError& e) {
                throw Errore(QStringLiteral("Impossibile ripristinare il database %1").arg(mostra(destinazione)),
                             e.message());
            }
            // The engine stops asking once it has read its stream's end; the rest of the entry
            // (its closing piece and check sum) is read here, so the next entry starts in place.
            lettore.salta();
            out << "    ripristinato, " << megabyte(QFileInfo(destinazione).size()) << "\n" << Qt::flush;
        }
        creati.clear();
        out << "Ripristino completato in " << mostra(cartella) << "\n" << Qt::flush;
    } catch (const std::exception& e) {
        const auto* nostro = dynamic_cast<const Errore*>(&e);
        scriviErrore(err, nostro ? *nostro
                                 : Errore(QStringLiteral("Ripristino non riuscito"),
                                          QString::fromStdString(e.what())));
        for (auto it = creati.crbegin(); it != creati.crend(); ++it) {
            if (QFileInfo(*it).isDir())
                QDir().rmdir(*it);
            else
                QFile::remove(*it);
        }
        err << "Nessun file è stato lasciato nella cartella " << mostra(cartella) << "\n" << Qt::flush;
        return ExitFailure;
    }

    // The restored folder checked as "check" checks a folder; then every restored archive must
    // open.
    const QString server = leggiDatiIni(fileDatiIni(QDir(cartella).filePath(QStringLiteral("user")))).nomeServer;
    if (!server.isEmpty())
        out << "Nota: user/dati.ini della copia nomina il server " << server
            << ": per lavorare sulla cartella ripristinata attraverso un server usare "
               "\"velkora-admin server\" su di essa, altrimenti togliere \"Nome Server\"\n";
    return verificaCartella(cartella);
}

} // namespace velkora::admin
