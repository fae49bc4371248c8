#include <velkora/kit/Avanzamento.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <limits>

namespace velkora::kit {

namespace {

// Work shorter than this shows no dialog.
constexpr int kDopoMillisecondi = 1000;
// How often the window's events are handled when the bar itself does not handle them: before
// the dialog shows, and while the work goes on at the same step.
constexpr int kTurnoMillisecondi = 50;

class Dialogo : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;
    QElapsedTimer turno; // since the events were last handled here
};

} // namespace

Avanzamento::Avanzamento(QWidget* finestra, const QString& testo)
    : m_dialogo(std::make_unique<Dialogo>(testo, QStringLiteral("Annulla"), 0, 0, finestra))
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
    const int massimo = static_cast<int>(totale / scala);
    const int valore = static_cast<int>(fatte / scala);
    const bool fermo = m_dialogo->maximum() == massimo && m_dialogo->value() == valore;
    m_dialogo->setMaximum(massimo);
    // Once shown, a window-modal dialog handles the pending events in setValue() when the value
    // moves, Annulla among them.
    m_dialogo->setValue(valore);
    auto& dialogo = static_cast<Dialogo&>(*m_dialogo);
    if ((!dialogo.isVisible() || fermo)
        && (!dialogo.turno.isValid() || dialogo.turno.elapsed() >= kTurnoMillisecondi)) {
        dialogo.turno.start();
        // Otherwise it is done here now and then: before the dialog shows, the window still
        // paints and its timers run, but it takes no input (nothing of it may change under the
        // work); once shown, the dialog alone takes the user's input.
        QCoreApplication::processEvents(dialogo.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
    }
    return !m_dialogo->wasCanceled();
}

bool Avanzamento::annullato() const
{
    return m_dialogo->wasCanceled();
}

} // namespace velkora::kit
