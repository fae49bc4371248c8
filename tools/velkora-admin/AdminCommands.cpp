#include "AdminCommands.h"

#include "CartellaProgramma.h"
#include "ChiaveServer.h"
#include "CopiaUfficio.h"
#include "Flussi.h"
#include "ModuloAdmin.h"
#include "PostazioneServer.h"
#include "Verifica.h"

#include "GraficaDemo.h"
#include "StampaReport.h"
#include "data/SchemaInstaller.h"
#include "storage/ChiaveUfficio.h"
#include "storage/DatabaseLocation.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace velkora::admin {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

namespace {

using data::SchemaInstaller;

int usage()
{
    err() << "Uso: velkora-admin COMANDO PERCORSO [SERVER]\n"
             "  init CARTELLA     prepara la cartella del programma con un database utenti vuoto\n"
             "  demo CARTELLA     come init, con i dati dimostrativi e le icone\n"
             "  programma CARTELLA  copia nella cartella il programma e i moduli installati,\n"
             "                    sostituendo quelli di una versione diversa\n"
             "  postazione CARTELLA SERVER [CHIAVE]\n"
             "                    prepara la cartella di una postazione che lavora sul database\n"
             "                    del server indicato (\"dbserver\", \"dbserver/3051\"): il\n"
             "                    programma, i moduli, Grafica, Report, NOMIDIT, user/dati.ini e\n"
             "                    la chiave dell'ufficio, presa da CHIAVE (la cartella del\n"
             "                    server o il suo file user/chiave-ufficio)\n"
             "  server CARTELLA [SERVER] [--password-da-stdin]\n"
             "                    affida all'utente firebird il database utenti e gli archivi\n"
             "                    delle ditte della cartella, scrive user/dati.ini perché\n"
             "                    anche il programma del server passi dal server (\"localhost\")\n"
             "                    e, se manca, crea la chiave dell'ufficio e la imposta come\n"
             "                    password del server (la password attuale, se non è quella\n"
             "                    predefinita, si legge dallo standard input)\n"
             "  chiave CARTELLA   cambia la chiave dell'ufficio del server della cartella\n"
             "  modulo CARTELLA LIBRERIA [rimuovi]\n"
             "                    installa nella cartella la libreria di un modulo e aggiunge\n"
             "                    ai menu le voci descritte nel file .voci accanto ad essa\n"
             "                    (con rimuovi le toglie, con la libreria)\n"
             "  check CARTELLA    elenca le tabelle, le colonne e i generatori che mancano\n"
             "                    nel database utenti della cartella e dice se il suo server\n"
             "                    accetta ancora la password predefinita\n"
             "  template FILE     crea un database utenti vuoto nel file indicato\n"
             "  tabx FILE         crea un database dei parametri TABX nel file indicato\n"
             "  stampa CARTELLA FILE.pdf SELECT [opzioni]\n"
             "                    scrive in un file PDF la stampa delle righe di una selezione\n"
             "  ditta FILE        crea l'archivio vuoto di una ditta (clienti, fornitori e\n"
             "                    articoli) nel file indicato; a un archivio che c'è già\n"
             "                    aggiunge le tabelle e i generatori che gli mancano\n"
             "  backup CARTELLA FILE\n"
             "                    scrive in un file nuovo la copia del database utenti, degli\n"
             "                    archivi delle ditte, di Report, Grafica e dei dati.ini\n"
             "  ripristino FILE CARTELLA\n"
             "                    ripristina una copia in una cartella nuova e la controlla\n"
          << Qt::flush;
    return ExitUsage;
}

int run(const QString& command, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (command == QLatin1String("init")) {
        prepareFolder(path, false);
    } else if (command == QLatin1String("demo")) {
        prepareFolder(path, true);
    } else if (command == QLatin1String("programma")) {
        return updateProgram(path);
    } else if (command == QLatin1String("template")) {
        SchemaInstaller::createDatabase(path, SchemaInstaller::userSchemaSql());
        out() << "Database utenti creato: " << shown << "\n" << Qt::flush;
    } else if (command == QLatin1String("tabx")) {
        SchemaInstaller::createDatabase(path, SchemaInstaller::tabxSchemaSql());
        out() << "Database TABX creato: " << shown << "\n" << Qt::flush;
    } else if (command == QLatin1String("ditta")) {
        if (QFileInfo::exists(path))
            return completeArchive(path);
        SchemaInstaller::createDatabase(path, SchemaInstaller::dittaSchemaSql());
        out() << "Archivio della ditta creato: " << shown << "\n" << Qt::flush;
    } else if (command == QLatin1String("check")) {
        return checkCommand(path);
    } else if (command == QLatin1String("chiave")) {
        return cambiaChiaveUfficio(path, out(), err());
    } else {
        return usage();
    }
    return ExitOk;
}

} // namespace

bool needsFonts(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    if (command == QLatin1String("postazione"))
        return (arguments.size() == 3 || arguments.size() == 4) && !arguments.at(2).trimmed().isEmpty();
    return command == QLatin1String("demo") || command == QLatin1String("stampa");
}

int runCommand(const QStringList& arguments)
{
    static const QStringList commands{QStringLiteral("init"), QStringLiteral("demo"),
                                      QStringLiteral("check"), QStringLiteral("template"),
                                      QStringLiteral("chiave"),
                                      QStringLiteral("programma"),
                                      QStringLiteral("tabx"), QStringLiteral("ditta")};
    if (!arguments.isEmpty() && arguments.at(0) == QLatin1String("stampa"))
        return stampaReport(arguments.mid(1));
    // The copy of an office and its restoring take two paths.
    if (!arguments.isEmpty() && (arguments.at(0) == QLatin1String("backup") ||
                                 arguments.at(0) == QLatin1String("ripristino"))) {
        if (arguments.size() != 3 || arguments.at(1).isEmpty() || arguments.at(2).isEmpty())
            return usage();
        const int esito = arguments.at(0) == QLatin1String("backup")
                              ? backupCartella(arguments.at(1), arguments.at(2), out(), err())
                              : ripristinoCartella(arguments.at(1), arguments.at(2), out(), err());
        // The process ends without running the libraries' exit handlers. They unload the
        // embedded engine's plugin while one of the engine's own threads may still be winding
        // down after the service's work (the files are complete and closed by then: the service
        // has said it finished), and that made the tool crash now and then after a complete copy
        // or restore: a copy that worked must not end with a failure. fb_shutdown unloads the
        // plugin the same way, so it is no cure.
        out() << Qt::flush;
        err() << Qt::flush;
        std::fflush(nullptr);
        std::_Exit(esito);
    }
    if (!arguments.isEmpty() && arguments.at(0) == QLatin1String("modulo")) {
        const bool rimuovi = arguments.size() == 4 && arguments.at(3) == QLatin1String("rimuovi");
        if ((arguments.size() != 3 && !rimuovi) || arguments.at(1).isEmpty() || arguments.at(2).isEmpty())
            return usage();
        return rimuovi ? rimuoviModulo(arguments.at(1), arguments.at(2), out(), err())
                       : installaModulo(arguments.at(1), arguments.at(2), out(), err());
    }
    // The commands of an office take the server's name after the folder.
    const bool postazione = !arguments.isEmpty() && arguments.at(0) == QLatin1String("postazione");
    const bool server = !arguments.isEmpty() && arguments.at(0) == QLatin1String("server");
    if (postazione || server) {
        QStringList parole = arguments;
        const bool passwordDaStdin = server && parole.removeAll(QStringLiteral("--password-da-stdin")) > 0;
        if (parole.size() < 2 || parole.size() > (postazione ? 4 : 3) || parole.at(1).isEmpty()
            || (postazione && parole.size() < 3)
            || (parole.size() >= 3 && parole.at(2).trimmed().isEmpty())
            || (parole.size() == 4 && parole.at(3).isEmpty()))
            return usage();
        try {
            return postazione ? prepareWorkstation(parole.at(1), parole.at(2).trimmed(), parole.value(3))
                              : prepareServer(parole.at(1),
                                              parole.size() == 3 ? parole.at(2).trimmed()
                                                                 : QStringLiteral("localhost"),
                                              passwordDaStdin);
        } catch (const std::exception& error) {
            err() << "Errore: " << QString::fromStdString(error.what()) << "\n" << Qt::flush;
            return ExitFailure;
        }
    }
    if (arguments.size() != 2 || !commands.contains(arguments.at(0)) || arguments.at(1).isEmpty())
        return usage();

    try {
        return run(arguments.at(0), arguments.at(1));
    } catch (const std::exception& error) {
        // A database's failure says in Italian what went wrong, with the engine's words after it.
        if (const auto* descritto = dynamic_cast<const platform::DescribedFailure*>(&error)) {
            const platform::FailureText testo = descritto->describe();
            err() << "Errore: " << testo.message << "\n";
            if (!testo.detail.isEmpty())
                err() << testo.detail << "\n";
            err() << Qt::flush;
            return ExitFailure;
        }
        err() << "Errore: " << QString::fromStdString(error.what()) << "\n" << Qt::flush;
        return ExitFailure;
    }
}

} // namespace velkora::admin
