#pragma once

#include <QString>

class QTextStream;

namespace velkora::admin {

// The office key on the administrator's side: made and set on the server by "server", changed by
// "chiave", carried into a workstation's folder by "postazione", and the server's doors checked
// by "check". The key itself is never written to the output, to the error output or into a
// command line: it goes from the secure random source to the server (over the encrypted
// connection) and into files readable by their owner only.
//
// The server is the one the folder's user/dati.ini names ("Nome Server"), reached at the user
// database's place as the folder's program reaches it.

// Makes sure the server's program folder has an office key that its server accepts. Without a
// key file, makes a new key, sets it as the password of the suite's account on the server
// (authenticating with the current password: the suite's default, or the one read from standard
// input when `passwordDaStdin`) and keeps it in the folder. With one, keeps it, after checking
// that the server accepts it. Then says whether the server still lets in the public default or
// a client without encryption or with the legacy authentication. Returns the tool's exit code.
int assicuraChiaveUfficio(const QString& cartella, bool passwordDaStdin, QTextStream& out,
                          QTextStream& err);

// Changes the key of an office set up by "server": a new key set on the server with the old one,
// then kept in place of the old file. Every workstation needs "postazione" again afterwards.
int cambiaChiaveUfficio(const QString& cartella, QTextStream& out, QTextStream& err);

// Copies the office key into a workstation's folder, readable only by the owner of that folder.
// `fonte` is the server's program folder or its key file. Returns the tool's exit code.
int portaChiaveUfficio(const QString& cartellaPostazione, const QString& fonte, QTextStream& out,
                       QTextStream& err);

// For a folder whose user/dati.ini names a server (the server's or a workstation's): says plainly
// when that server still accepts the suite's public default password, or a client without wire
// encryption or with the legacy authentication. True when none of these doors is open (or the
// folder works on the embedded engine).
bool verificaPorteServer(const QString& cartella, QTextStream& out, QTextStream& err);

} // namespace velkora::admin
