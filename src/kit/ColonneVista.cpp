#include <velkora/kit/ColonneVista.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace velkora::kit {

namespace {

// The kinds by name in the text, so that the text reads on its own.
const char* const kTipi[] = {"testo", "numero", "data"};

} // namespace

QString testoColonneVista(const std::vector<ColonnaVista>& colonne)
{
    QJsonArray elenco;
    for (const ColonnaVista& c : colonne) {
        elenco.append(QJsonObject{
            {QStringLiteral("colonna"), c.colonna},
            {QStringLiteral("titolo"), c.titolo},
            {QStringLiteral("tipo"), QString::fromLatin1(kTipi[static_cast<int>(c.tipo)])},
            {QStringLiteral("decimali"), c.decimali},
            {QStringLiteral("larghezza"), c.larghezza},
        });
    }
    return QString::fromUtf8(QJsonDocument(elenco).toJson(QJsonDocument::Compact));
}

std::vector<ColonnaVista> colonneVistaDaTesto(const QString& testo)
{
    const QJsonDocument documento = QJsonDocument::fromJson(testo.toUtf8());
    std::vector<ColonnaVista> colonne;
    if (!documento.isArray())
        return colonne;
    for (const QJsonValue& valore : documento.array()) {
        const QJsonObject o = valore.toObject();
        ColonnaVista c;
        c.colonna = o.value(QStringLiteral("colonna")).toString();
        if (c.colonna.isEmpty())
            continue;
        c.titolo = o.value(QStringLiteral("titolo")).toString(c.colonna);
        const QString tipo = o.value(QStringLiteral("tipo")).toString();
        for (int t = 0; t < 3; ++t) {
            if (tipo == QLatin1String(kTipi[t]))
                c.tipo = static_cast<ColonnaVista::Tipo>(t);
        }
        c.decimali = std::clamp(o.value(QStringLiteral("decimali")).toInt(), 0, 18);
        c.larghezza = std::clamp(o.value(QStringLiteral("larghezza")).toInt(100), 1, 10000);
        colonne.push_back(c);
    }
    return colonne;
}

} // namespace velkora::kit
