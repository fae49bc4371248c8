#include <velkora/kit/Esportazione.h>

#include "ModelloElenco.h"

#include <QSaveFile>

namespace velkora::kit {

namespace {

// Rows written between two calls of the progress.
constexpr qsizetype kPassoAvanzamento = 256;

// A field that a spreadsheet would read as a formula, or as the start of one: "=", "+", "-" and
// "@" begin formulas; a leading tab or carriage return is how the known attacks hide them.
bool sembraFormula(const QString& testo)
{
    if (testo.isEmpty())
        return false;
    switch (testo.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QString campo(QString testo, bool numero)
{
    // The apostrophe makes the spreadsheet show the field as text; a number column keeps its
    // sign, since its fields are the program's own numbers.
    if (!numero && sembraFormula(testo))
        testo.prepend(QLatin1Char('\''));
    const bool virgolette = testo.contains(QLatin1Char(';')) || testo.contains(QLatin1Char('"'))
                            || testo.contains(QLatin1Char('\n')) || testo.contains(QLatin1Char('\r'))
                            || (!testo.isEmpty()
                                && (testo.front().isSpace() || testo.back().isSpace()));
    if (!virgolette)
        return testo;
    return QLatin1Char('"') + testo.replace(QLatin1Char('"'), QStringLiteral("\"\""))
           + QLatin1Char('"');
}

void fineRiga(QString& out)
{
    out += QStringLiteral("\r\n");
}

void intestazione(QString& out, const QStringList& celle)
{
    for (int i = 0; i < celle.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(';');
        out += campo(celle.at(i), false);
    }
    fineRiga(out);
}

QByteArray comeFile(const QString& testo)
{
    return QByteArray("\xEF\xBB\xBF") + testo.toUtf8();
}

// Writes the bytes over the file, whole or not at all.
bool scriviFile(const QString& file, const QByteArray& byte, QString* errore)
{
    QSaveFile uscita(file);
    if (!uscita.open(QIODevice::WriteOnly) || uscita.write(byte) < 0 || !uscita.commit()) {
        if (errore)
            *errore = file + QStringLiteral(": ") + uscita.errorString();
        return false;
    }
    return true;
}

} // namespace

QByteArray testoCsv(const QStringList& intestazioni, const std::vector<QStringList>& righe)
{
    QString testo;
    intestazione(testo, intestazioni);
    for (const QStringList& r : righe)
        intestazione(testo, r);
    return comeFile(testo);
}

bool scriviCsv(const QString& file, const QStringList& intestazioni,
               const std::vector<QStringList>& righe, QString* errore)
{
    return scriviFile(file, testoCsv(intestazioni, righe), errore);
}

QByteArray testoCsv(const std::vector<ColonnaEsportazione>& colonne,
                    const std::vector<RigaEsportazione>& righe,
                    const AvanzamentoEsportazione& avanzamento, bool* annullato)
{
    if (annullato)
        *annullato = false;
    QString testo;
    QStringList intestazioni;
    for (const ColonnaEsportazione& c : colonne)
        intestazioni << c.titolo;
    intestazione(testo, intestazioni);
    const qsizetype totale = static_cast<qsizetype>(righe.size());
    for (qsizetype r = 0; r < totale; ++r) {
        if (avanzamento && r % kPassoAvanzamento == 0 && r > 0 && !avanzamento(r, totale)) {
            if (annullato)
                *annullato = true;
            return {};
        }
        const RigaEsportazione& riga = righe[static_cast<size_t>(r)];
        for (size_t c = 0; c < colonne.size(); ++c) {
            if (c > 0)
                testo += QLatin1Char(';');
            if (c < riga.size() && !riga[c].isNull())
                testo += campo(testoValore(riga[c]),
                               colonne[c].tipo == ColonnaEsportazione::Tipo::Numero);
        }
        fineRiga(testo);
    }
    if (avanzamento)
        avanzamento(totale, totale);
    return comeFile(testo);
}

EsitoEsportazione scriviCsv(const QString& file, const std::vector<ColonnaEsportazione>& colonne,
                            const std::vector<RigaEsportazione>& righe, QString* errore,
                            const AvanzamentoEsportazione& avanzamento)
{
    bool annullato = false;
    const QByteArray byte = testoCsv(colonne, righe, avanzamento, &annullato);
    if (annullato)
        return EsitoEsportazione::Annullato;
    return scriviFile(file, byte, errore) ? EsitoEsportazione::Scritto : EsitoEsportazione::Errore;
}

} // namespace velkora::kit
