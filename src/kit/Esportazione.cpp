#include <velkora/kit/Esportazione.h>

#include "ModelloElenco.h"
#include "RigheEsportazione.h"

#include <QSaveFile>

namespace velkora::kit {

namespace {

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

namespace {

// The header line of typed columns: their captions.
void intestazioneTipizzata(QString& out, const std::vector<ColonnaEsportazione>& colonne)
{
    QStringList intestazioni;
    for (const ColonnaEsportazione& c : colonne)
        intestazioni << c.titolo;
    intestazione(out, intestazioni);
}

void rigaTipizzata(QString& out, const std::vector<ColonnaEsportazione>& colonne,
                   const RigaEsportazione& riga)
{
    for (size_t c = 0; c < colonne.size(); ++c) {
        if (c > 0)
            out += QLatin1Char(';');
        if (c < riga.size() && !riga[c].isNull())
            out += campo(testoValore(riga[c]), colonne[c].tipo == ColonnaEsportazione::Tipo::Numero);
    }
    fineRiga(out);
}

} // namespace

SorgenteEsportazione sorgenteDi(const std::vector<RigaEsportazione>& righe)
{
    SorgenteEsportazione sorgente;
    sorgente.totale = static_cast<qsizetype>(righe.size());
    sorgente.prossime = [&righe, dato = size_t{0}](std::vector<RigaEsportazione>& prossime) mutable {
        const size_t fine = std::min(righe.size(), dato + static_cast<size_t>(kPassoAvanzamento));
        prossime.assign(righe.begin() + static_cast<std::ptrdiff_t>(dato),
                        righe.begin() + static_cast<std::ptrdiff_t>(fine));
        dato = fine;
        return true;
    };
    return sorgente;
}

QByteArray testoCsv(const std::vector<ColonnaEsportazione>& colonne,
                    const std::vector<RigaEsportazione>& righe,
                    const AvanzamentoEsportazione& avanzamento, bool* annullato)
{
    if (annullato)
        *annullato = false;
    QString testo;
    intestazioneTipizzata(testo, colonne);
    SorgenteEsportazione sorgente = sorgenteDi(righe);
    const EsitoRighe esito = percorri(sorgente, avanzamento, [&](const RigaEsportazione& riga, qsizetype) {
        rigaTipizzata(testo, colonne, riga);
        return true;
    });
    if (esito != EsitoRighe::Finite) {
        if (annullato)
            *annullato = true;
        return {};
    }
    return comeFile(testo);
}

EsitoEsportazione scriviCsv(const QString& file, const std::vector<ColonnaEsportazione>& colonne,
                            const std::vector<RigaEsportazione>& righe, QString* errore,
                            const AvanzamentoEsportazione& avanzamento)
{
    SorgenteEsportazione sorgente = sorgenteDi(righe);
    return scriviCsv(file, colonne, sorgente, errore, avanzamento);
}

EsitoEsportazione scriviCsv(const QString& file, const std::vector<ColonnaEsportazione>& colonne,
                            SorgenteEsportazione& righe, QString* errore,
                            const AvanzamentoEsportazione& avanzamento)
{
    // Written beside the file and put in its place only when whole: a cancel or a failure
    // leaves the file as it was.
    QSaveFile uscita(file);
    auto fallito = [&] {
        if (errore)
            *errore = file + QStringLiteral(": ") + uscita.errorString();
        return EsitoEsportazione::Errore;
    };
    if (!uscita.open(QIODevice::WriteOnly))
        return fallito();
    QString testo;
    intestazioneTipizzata(testo, colonne);
    // Each stretch of rows goes to the file as UTF-8 as soon as it is made.
    auto versa = [&] {
        const QByteArray byte = testo.toUtf8();
        testo.clear();
        return uscita.write(byte) == byte.size();
    };
    if (uscita.write("\xEF\xBB\xBF", 3) != 3 || !versa())
        return fallito();
    const EsitoRighe esito = percorri(righe, avanzamento, [&](const RigaEsportazione& riga, qsizetype r) {
        rigaTipizzata(testo, colonne, riga);
        return (r + 1) % kPassoAvanzamento != 0 || versa();
    });
    switch (esito) {
    case EsitoRighe::Annullate:
        uscita.cancelWriting();
        return EsitoEsportazione::Annullato;
    case EsitoRighe::NonScritte:
        return fallito();
    case EsitoRighe::Finite:
        break;
    }
    if (!versa() || !uscita.commit())
        return fallito();
    return EsitoEsportazione::Scritto;
}

} // namespace velkora::kit
