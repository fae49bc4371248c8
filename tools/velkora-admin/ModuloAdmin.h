#pragma once

#include <QString>

class QTextStream;

namespace velkora::db {
class Database;
}

namespace velkora::admin {

// The user database of a program folder as the folder's program reaches it: "server:path" when
// its user/dati.ini names a server (given in `server`, empty otherwise), else the local path.
QString nomeDatabaseUtenti(const QString& cartella, QString* server = nullptr);

// Attaches the user database of a program folder as the folder's program reaches it: through
// the server its user/dati.ini names, with the folder's office key, or in this process. Throws
// DbError.
void attaccaDatabaseUtenti(db::Database& database, const QString& cartella);

// "modulo": copies a module library and the description of its menu items (the ".voci" file
// beside it) into the program folder, checks that the library loads there and exports every
// function the items name, and adds the items to the folder's menus in one transaction. Nothing
// is left behind when anything is wrong. Returns the tool's exit code.
int installaModulo(const QString& cartella, const QString& libreria, QTextStream& out, QTextStream& err);

// "modulo ... rimuovi": takes the module's items out of the menus again, and its library and
// description out of the program folder.
int rimuoviModulo(const QString& cartella, const QString& libreria, QTextStream& out, QTextStream& err);

// The items of the modules that come with the program (the ".voci" files beside the installed
// module libraries, or beside this tool in the build tree), added to the new database of a
// demo folder as "modulo" adds them.
void installaVociDeiModuli(const QString& cartella, const QString& cartellaModuli, QTextStream& out,
                           QTextStream& err);

// The modules installed with "modulo" in the server's program folder (a ".voci" file and its
// library), copied into a workstation's folder that lacks them, so that every workstation can
// start the items the shared menus hold. A file the workstation has is left alone.
void copiaModuliDelServer(const QString& cartellaServer, const QString& cartellaPostazione, QTextStream& out,
                          QTextStream& err);

} // namespace velkora::admin
