#pragma once

#include <QString>

namespace velkora::admin {

// "postazione": a workstation's program folder for the server, with the office key taken from
// `chiave` (the server's folder or its key file; empty: none). Exit code.
int prepareWorkstation(const QString& path, const QString& server, const QString& chiave);

// "server": the server's program folder given to the Firebird server's user, its dati.ini and
// the office key. Exit code.
int prepareServer(const QString& path, const QString& server, bool passwordDaStdin);

} // namespace velkora::admin
