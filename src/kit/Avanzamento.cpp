#include <velkora/kit/Avanzamento.h>

#include <QProgressDialog>

#include <limits>

namespace velkora::kit {

namespace {

// Work shorter than this shows no dialog.
constexpr int kDopoMillisecondi = 1000;

} // namespace

Avanzamento::Avanzamento(QWidget* finestra, const QString& testo)
    : m_dialogo(std::make_unique<QProgressDialog>(testo, QStringLiteral("Annulla"), 0, 0, finestra))
{
    m_dialogo->setObjectName(QStringLiteral("Avanzamento"));
    m_dialogo->setWindowTitle(testo);
    m_dialogo->setWindowModality(Qt::WindowModal);
    m_dialogo->setMinimumDuration(kDopoMillisecondi);
    m_dialogo->setAutoClose(false);
    m_dialogo->setAutoReset(false);
    // The dialog's own timer counts from here: it shows once the work outlasts the delay.
    m_dialogo->setValue(0);
}

Avanzamento::~Avanzamento() = default;

bool Avanzamento::avanza(qsizetype fatte, qsizetype totale)
{
    // The bar counts in int: very long work is scaled down to fit.
    const qsizetype scala = totale / std::numeric_limits<int>::max() + 1;
    m_dialogo->setMaximum(static_cast<int>(totale / scala));
    m_dialogo->setValue(static_cast<int>(fatte / scala));
    // A window-modal dialog handles the pending events in setValue(), Annulla among them.
    return !m_dialogo->wasCanceled();
}

bool Avanzamento::annullato() const
{
    return m_dialogo->wasCanceled();
}

} // namespace velkora::kit
