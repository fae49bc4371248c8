#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace velkora::kit {

// The progress of a long piece of work of a window (a print, an export, a module's own): a dialog with the bar
// and "Annulla" that appears only when the work, as its first steps let one reckon, takes longer
// than about a second, so short work shows nothing. The work calls avanza() now and then and stops when it answers false.
class Avanzamento
{
public:
    Avanzamento(QWidget* finestra, const QString& testo);
    ~Avanzamento();
    Avanzamento(const Avanzamento&) = delete;
    Avanzamento& operator=(const Avanzamento&) = delete;

    // `fatte` of `totale` steps done; false once the user pressed Annulla. Called again at the
    // same step (work that cannot tell its progress, as the end of a file being written), it
    // keeps the window painting and Annulla answering.
    bool avanza(qsizetype fatte, qsizetype totale);
    bool annullato() const;

private:
    std::unique_ptr<QProgressDialog> m_dialogo;
};

} // namespace velkora::kit
