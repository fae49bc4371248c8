#pragma once

#include <QString>

namespace velkora {

// The "dati.ini" beside a database file, which tells where the program finds that database:
// its section [CONFIG] with the keys below, as the suite's programs write them. Every reader and
// writer of those keys goes through here.
struct DatiIni
{
    QString nomeServer;        // "Nome Server": the server the database is reached through
    QString letteraDisco;      // "Lettera Disco Server": the server's drive letter for the path
    QString percorsoDatabase;  // "PercorsoDatabase": the named-pipe form's folder on the server
    QString percorsoNelServer; // "Percorso Nel Server": a share's path as the server sees it
};

// The "dati.ini" of a folder (written with or without its final separator).
QString fileDatiIni(const QString& cartella);

// The keys of a "dati.ini" file; a missing file or key reads as empty.
DatiIni leggiDatiIni(const QString& file);

// Writes the server (and the drive letter, when one is given) into the file, making it when it is
// missing and keeping its other lines. False when it cannot be written.
bool scriviServerDatiIni(const QString& file, const QString& nomeServer,
                         const QString& letteraDisco = QString());

} // namespace velkora
