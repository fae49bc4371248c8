#include "LimitiCampi.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace velkora::kit {

namespace {

// The digits a 64-bit integer always holds: what a number field takes when nothing narrower is
// known.
constexpr int kCifreMassime = 18;

} // namespace

int decimaliColonna(const ColonnaArchivio& colonna, const LimiteColonna* limite)
{
    if (limite && limite->tipo == LimiteColonna::Tipo::Decimale)
        return limite->scala;
    return colonna.tipo == ColonnaArchivio::Tipo::Decimale ? colonna.decimali : 0;
}

void limitaCampo(QLineEdit& campo, const ColonnaArchivio& colonna, const LimiteColonna* limite)
{
    QString descrizione = limite ? limite->descrizione() : QString();
    if (colonna.tipo == ColonnaArchivio::Tipo::Testo) {
        const int lunghezza = limite && limite->tipo == LimiteColonna::Tipo::Testo
                                  ? limite->lunghezza
                                  : colonna.lunghezza;
        if (lunghezza > 0)
            campo.setMaxLength(lunghezza);
        if (descrizione.isEmpty() && lunghezza > 0)
            descrizione = LimiteColonna{LimiteColonna::Tipo::Testo, lunghezza}.descrizione();
    } else {
        // Digits, a sign, and for an amount one decimal separator (comma or point) with at most
        // the column's decimals.
        int intere = kCifreMassime;
        if (limite && limite->tipo == LimiteColonna::Tipo::Decimale)
            intere = limite->cifreIntere();
        else if (limite && limite->tipo == LimiteColonna::Tipo::Intero)
            intere = limite->byte == 2 ? 5 : limite->byte == 4 ? 10 : 19;
        const int decimali = decimaliColonna(colonna, limite);
        const QString parteDecimale =
            decimali > 0 ? QStringLiteral("([,.][0-9]{0,%1})?").arg(decimali) : QString();
        auto* validatore = new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,%1}").arg(intere) + parteDecimale), &campo);
        const QValidator* prima = campo.validator();
        campo.setValidator(validatore);
        delete prima;
    }
    campo.setToolTip(descrizione);
    // A key the field refuses says why, where the user is looking.
    QObject::disconnect(&campo, &QLineEdit::inputRejected, nullptr, nullptr);
    if (!descrizione.isEmpty())
        QObject::connect(&campo, &QLineEdit::inputRejected, &campo, [&campo, colonna, descrizione] {
            QToolTip::showText(campo.mapToGlobal(QPoint(0, campo.height())),
                               colonna.etichetta + QStringLiteral(": ") + descrizione.toLower(),
                               &campo);
        });
}

} // namespace velkora::kit
