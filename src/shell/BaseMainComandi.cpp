// The keyboard commands of the main window (change of user and of company), the items of the
// menu "Sistema" and the closing of the window.

#include "data/TabX.h"
#include "menu/CostruttoreMenu.h"
#include "menu/NavigationBar.h"
#include "menu/RicercaPreferiti.h"
#include "params/CambioDitta.h"
#include "params/Ditte.h"
#include "dialoghi/SelezDitta.h"
#include "platform/MessageService.h"
#include "platform/ui/WindowHandles.h"
#include "services/WindowPositions.h"
#include "dialoghi/Sessioni.h"
#include "shell/BaseMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace velkora {

void TBaseMainForm::FormKeyUp(int tasto)
{
    if (MantieniStdMin || !SessioneAperta)
        return;
    switch (tasto) {
    case Qt::Key_F8:
        cambioUtente();
        break;
    case Qt::Key_F9:
        cambioDittaConDialogo();
        break;
    case Qt::Key_F12:
        cambioDittaSuccessiva();
        break;
    default:
        break;
    }
}

void TBaseMainForm::cambioDittaConDialogo()
{
    // The dialog lists the companies as committed now.
    rileggiDitte(tabX()->QueryVelkora);
    QString ditta;
    {
        TSelezDittaForm dialogo(this, PTabXForm.get());
        if (messages().execDialog(dialogo) != 1)
            return;
        ditta = dialogo.dittaScelta();
    }
    memorizzaDitta(ditta);
}

void TBaseMainForm::cambioDittaSuccessiva()
{
    if (const auto ditta = dittaSuccessiva(tabX()->QueryVelkora, tabX()->NumUser, tabX()->DittaCorrente))
        memorizzaDitta(*ditta);
}

void TBaseMainForm::memorizzaDitta(const QString& ditta)
{
    if (!memorizzaDittaUtente(QueryAux, messages(), this, tabX()->NumUser, ditta))
        return;
    tabX()->SetUserPerNome(tabX()->NomeUser);
    // Set again, the user reads back the company stored under him. Another workstation of the
    // same user may have stored its own company in between; this workstation keeps the one
    // chosen here (and stores it again before its next module call).
    tabX()->DittaCorrente = ditta;
    setWindowTitle(QStringLiteral("Ditta: ") + tabX()->DittaCorrente +
                   QStringLiteral(" - Utente: ") + tabX()->NomeUser);
    // A bar without groups (a login stopped for a missing profile or project) has no program
    // whose menus could be rebuilt.
    if (NavigationBar::Group* attivo = MenuProgrammi->activeGroup())
        CaricaMenu(attivo->tag());
}

void TBaseMainForm::cambioUtente()
{
    setWindowTitle(QStringLiteral("Autenticazione"));
    PanelLogIn->show();
    MenuProgrammi->hide();
    // The session of the user who leaves stays open, and the window's place is not stored.
    m_sessione.lascia();
    Sessioni1->setEnabled(false);
    Accessoavelkora1->setEnabled(false);
    LabelCambioDitta->setEnabled(false);
    LabelCambioUtente->setEnabled(false);
    LabelCambioDitta->repaint();
    LabelCambioUtente->repaint();
    CostruttoreMenu::togliMenuProgramma(MenuPrincipale);
    VociMenu.fill(nullptr);
    VociRapide.fill(nullptr);
    GruppiProgrammi.fill(nullptr);
    IconeProgrammi.clear();
    Icone2Programmi.clear();
    MenuProgrammi->removeAllGroups();
    ContaVoci = 1;
    // The search field forgets what the user who left typed; the next user's menus are read
    // again when he searches.
    m_ricercaPreferiti->dimentica();
    // The password of the user who left is not left typed for the next one: with it, anyone at
    // the workstation could log in as him by pressing Enter. His name stays picked.
    EditPassword->clear();
    ComboUtenti->setFocus();
}

bool TBaseMainForm::VerificaFinestreAperte()
{
    return m_sessione.finestreTutteChiuse(platform::esisteFinestra);
}

bool TBaseMainForm::FormClose()
{
    TTabXForm* form = tabX();
    return m_sessione.chiudiLavoro(platform::esisteFinestra, m_chiusuraForzata, [this, form] {
        SalvaPosizioneFinestra(this, form->NumUser, 1, 1, form->IBDatabaseUser);
    });
}

void TBaseMainForm::closeEvent(QCloseEvent* event)
{
    if (m_accessoInCorso) {
        // Halfway through a login the session is not yet open: closing now would leave the one
        // the login then opens for nobody to close.
        m_chiusuraDopoAccesso = true;
        event->ignore();
        return;
    }
    if (!FormClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TBaseMainForm::Esci1Click()
{
    close();
}

void TBaseMainForm::Sessioni1Click()
{
    TSessioniForm finestra(this, PTabXForm.get());
    messages().execDialog(finestra);
}

} // namespace velkora
