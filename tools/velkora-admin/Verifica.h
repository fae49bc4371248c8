#pragma once

#include <QString>

namespace velkora::admin {

// "ditta" on an archive that exists: adds the tables and generators it lacks. Exit code.
int completeArchive(const QString& path);

// "check": lists what the folder's user database lacks of the schema; a folder whose
// user/dati.ini names a server is checked through it, with the server's doors. Exit code.
int checkCommand(const QString& folder);

} // namespace velkora::admin
