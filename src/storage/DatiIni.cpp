#include "storage/DatiIni.h"

#include "platform/IniFile.h"

#include <QDir>

namespace velkora {

namespace {
const QString kConfig = QStringLiteral("CONFIG");
const QString kNomeServer = QStringLiteral("Nome Server");
const QString kLetteraDisco = QStringLiteral("Lettera Disco Server");
}

QString fileDatiIni(const QString& cartella)
{
    // The workstations' own folders end in "\"; they are kept as written.
    if (cartella.endsWith(QLatin1Char('\\')) || cartella.endsWith(QLatin1Char('/')))
        return cartella + QStringLiteral("dati.ini");
    return QDir(cartella).filePath(QStringLiteral("dati.ini"));
}

DatiIni leggiDatiIni(const QString& file)
{
    const platform::IniSnapshot ini(file);
    DatiIni dati;
    dati.nomeServer = ini.readString(kConfig, kNomeServer);
    dati.letteraDisco = ini.readString(kConfig, kLetteraDisco);
    dati.percorsoDatabase = ini.readString(kConfig, QStringLiteral("PercorsoDatabase"));
    dati.percorsoNelServer = ini.readString(kConfig, QStringLiteral("Percorso Nel Server"));
    return dati;
}

bool scriviServerDatiIni(const QString& file, const QString& nomeServer, const QString& letteraDisco)
{
    platform::IniFile ini(file);
    if (!ini.writeString(kConfig, kNomeServer, nomeServer))
        return false;
    return letteraDisco.isEmpty() || ini.writeString(kConfig, kLetteraDisco, letteraDisco);
}

} // namespace velkora
