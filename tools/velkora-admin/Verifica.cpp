#include "Verifica.h"

#include "AdminCommands.h"
#include "ChiaveServer.h"
#include "Flussi.h"
#include "ModuloAdmin.h"
#include "data/SchemaInstaller.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "storage/DatiIni.h"
#include "storage/ChiaveUfficio.h"
#include "storage/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <functional>

namespace velkora::admin {

using data::SchemaInstaller;

// An archive made by an earlier version gets the tables and generators it lacks (the items, say);
// its rows and what it has are left as they are.
int completeArchive(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    db::Database database;
    database.setDatabaseName(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    // A file of this machine, opened in-process: the embedded engine's default credentials.
    database.params() << QStringLiteral("user_name=") + QString::fromLatin1(kDefaultUser)
                      << QStringLiteral("password=") + QString::fromLatin1(kDefaultPassword);
    try {
        database.attach();
        // Only an archive is completed: another database (the user database, named by mistake)
        // is left without a company's tables.
        const QStringList before =
            SchemaInstaller::missingObjects(database, SchemaInstaller::dittaSchemaSql());
        if (before.contains(QStringLiteral("tabella CLIENTI"))
            && before.contains(QStringLiteral("tabella FORNITORI"))) {
            err() << "Il database " << shown << " non è l'archivio di una ditta (non ha clienti "
                  << "né fornitori): non viene modificato\n"
                  << Qt::flush;
            return ExitFailure;
        }
        const QStringList added =
            SchemaInstaller::addMissingObjects(database, SchemaInstaller::dittaSchemaSql());
        const QStringList left =
            SchemaInstaller::missingObjects(database, SchemaInstaller::dittaSchemaSql());
        if (added.isEmpty())
            out() << "L'archivio della ditta ha già tutte le tabelle: " << shown << "\n";
        for (const QString& object : added)
            out() << "Aggiunto all'archivio della ditta " << shown << ": " << object << "\n";
        for (const QString& object : left)
            out() << "Manca ancora nell'archivio (da aggiungere a mano): " << object << "\n";
        out() << Qt::flush;
        return left.isEmpty() ? ExitOk : ExitFailure;
    } catch (const std::exception& error) {
        err() << "Impossibile completare l'archivio della ditta " << shown << ": "
              << QString::fromStdString(error.what()) << "\n"
              << Qt::flush;
        return ExitFailure;
    }
}

namespace {

// Lists what the folder's user database lacks of the schema, attached by `attacca`.
int checkSchema(const QString& path, const std::function<void(db::Database&)>& attacca)
{
    db::Database database;
    try {
        attacca(database);
    } catch (const db::DbError& error) {
        const platform::FailureText testo = error.describe();
        err() << "Impossibile aprire il database " << QDir::toNativeSeparators(path) << ": "
              << testo.message << "\n" << testo.detail << "\n" << Qt::flush;
        return ExitUsage;
    }

    const QStringList missing =
        SchemaInstaller::missingObjects(database, SchemaInstaller::userSchemaSql());
    for (const QString& line : missing)
        out() << line << "\n";
    out() << Qt::flush;
    if (missing.isEmpty()) {
        err() << "Il database " << QDir::toNativeSeparators(path) << " è completo\n" << Qt::flush;
        return ExitOk;
    }
    err() << "Nel database " << QDir::toNativeSeparators(path) << " mancano " << missing.size()
          << " oggetti\n"
          << Qt::flush;
    return ExitFailure;
}

// The folder's user database, attached in this process.
int check(const QString& folder)
{
    const QString path = SchemaInstaller::userDatabasePath(folder);
    return checkSchema(path, [&](db::Database& database) {
        database.setDatabaseName(QDir::toNativeSeparators(QDir(path).absolutePath()));
        database.params() << QStringLiteral("user_name=SYSDBA")
                          << QStringLiteral("password=") + QString::fromLatin1(kDefaultPassword);
        database.attach();
    });
}

} // namespace

int verificaCartella(const QString& folder)
{
    return check(folder);
}

// The "check" command: a folder whose user/dati.ini names a server (the server's own, or a
// workstation's) is checked through that server with the folder's password, and the server's
// doors with it: it must not accept the public default password, nor a weaker client.
int checkCommand(const QString& folder)
{
    if (leggiDatiIni(fileDatiIni(QDir(folder).filePath(QStringLiteral("user")))).nomeServer.isEmpty())
        return check(folder);
    const bool porteChiuse = verificaPorteServer(folder, out(), err());
    const int schema = checkSchema(SchemaInstaller::userDatabasePath(folder),
                                   [&](db::Database& database) { attaccaDatabaseUtenti(database, folder); });
    return schema != ExitOk ? schema : (porteChiuse ? ExitOk : ExitFailure);
}

} // namespace velkora::admin
