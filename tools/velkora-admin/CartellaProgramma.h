#pragma once

#include <QString>
#include <QStringList>

namespace velkora::admin {

// An installed copy of the suite keeps the program beside this tool and the module libraries in
// its "moduli" folder; empty when there is none (the build tree).
QString installedModules();

// The files a program folder needs of the program (see CartellaProgramma.cpp).
QStringList programSources(bool alsoBuildTree);

struct EsitoCopia
{
    QStringList copiati;
    QStringList aggiornati;
    QStringList saltati;
};

// One file copied: a file already at the destination is left alone (Saltato), unless
// `replaceDifferent` asks to bring a different copy up to the source: the old file is removed
// first, so a program still running from it keeps its own copy. Throws with an Italian message.
enum class CopiaFile { Copiato, Aggiornato, Saltato };
CopiaFile copyFile(const QString& source, const QString& destination, bool replaceDifferent);

// Copies the program and the module libraries into the folder; see CartellaProgramma.cpp.
EsitoCopia copyProgramFiles(const QString& folder, bool replaceDifferent, bool alsoBuildTree = false);
void listProgramFiles(const EsitoCopia& esito);

// "init" and "demo": the database, the folders and the pictures of a new program folder.
void prepareFolder(const QString& path, bool demo);
// "programma": a folder's program and modules brought up to the installed ones. Exit code.
int updateProgram(const QString& path);

} // namespace velkora::admin
