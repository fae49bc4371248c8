#include "storage/ChiaveUfficio.h"

#include "storage/DatabaseLocation.h"

#include <QDir>
#include <QFile>

namespace velkora {

namespace {
// A key file is a few dozen bytes; anything much larger is not one.
constexpr qint64 kLunghezzaMassima = 1024;
}

QString percorsoChiaveUfficio(const QString& cartellaProgramma)
{
    return QDir(cartellaProgramma).filePath(QStringLiteral("user/chiave-ufficio"));
}

std::optional<QString> leggiChiaveUfficio(const QString& cartellaProgramma)
{
    if (cartellaProgramma.isEmpty())
        return std::nullopt;
    QFile file(percorsoChiaveUfficio(cartellaProgramma));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray letto = file.read(kLunghezzaMassima).trimmed();
    if (letto.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(letto);
}

QString passwordPredefinita(const QString& cartellaProgramma)
{
    return leggiChiaveUfficio(cartellaProgramma).value_or(QString::fromLatin1(kDefaultPassword));
}

} // namespace velkora
