// The menu search, the recent items and the favourites of the main window: the window hands the
// unit its bar, its menu bar, its query and its state, and starts what the unit chooses.

#include "menu/RicercaPreferiti.h"
#include "shell/BaseMain.h"

#include <QShortcut>

namespace velkora {

void TBaseMainForm::creaRicercaMenu()
{
    m_ricercaPreferiti = new RicercaPreferiti({MenuProgrammi, MenuPrincipale, &Icone2Programmi,
                                               QueryAux, *PTabXForm, NumProgetto, SessioneAperta,
                                               m_sessione.logVoci, messages(), this},
                                              this);
    RicercaVoci = m_ricercaPreferiti->ricerca();
    PreferitiVoci = m_ricercaPreferiti->gruppo();
    connect(m_ricercaPreferiti, &RicercaPreferiti::voceScelta, this,
            &TBaseMainForm::EseguiVoceTrovata);
    // Anywhere in the main window; the field exists only in the working state, with the bar.
    auto* cerca = new QShortcut(QKeySequence::Find, this);
    cerca->setContext(Qt::WindowShortcut);
    connect(cerca, &QShortcut::activated, this, &TBaseMainForm::CercaNelMenu);
}

void TBaseMainForm::CercaNelMenu()
{
    m_ricercaPreferiti->attiva();
}

void TBaseMainForm::indiceRicercaScaduto()
{
    if (m_ricercaPreferiti)
        m_ricercaPreferiti->indiceScaduto();
}

} // namespace velkora
