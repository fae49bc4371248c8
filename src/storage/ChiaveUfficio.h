#pragma once

#include <QString>

#include <optional>

namespace velkora {

// The office key: the password of the suite's account on an office's database server. The
// administrator's "velkora-admin server" makes it and sets it on the server, and keeps it in the
// server's program folder; "velkora-admin postazione" carries it into each workstation's folder.
// A program folder that holds it attaches every database with it when the caller names no
// password, so that only machines laid out by the administrator reach the office's data. A
// folder without it (a single workstation on the embedded engine) keeps the suite's default.
//
// The file holds the key alone, as printable ASCII, and is readable by its owner only.

// "user/chiave-ufficio" below the program folder (which ends with a separator or not).
QString percorsoChiaveUfficio(const QString& cartellaProgramma);

// The key kept in the program folder; nothing when there is no key file or it cannot be read.
// Surrounding white space (a final line feed added by an editor) is not part of the key.
std::optional<QString> leggiChiaveUfficio(const QString& cartellaProgramma);

// The password an attachment of this program folder uses when its caller names none: the
// office key when the folder holds one, else the suite's default.
QString passwordPredefinita(const QString& cartellaProgramma);

} // namespace velkora
