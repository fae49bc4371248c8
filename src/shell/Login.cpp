// The login of the main window: from the login panel to the working state.

#include "data/TabX.h"
#include "data/Utenti.h"
#include "db/DbError.h"
#include "menu/NavigationBar.h"
#include "menu/RicercaPreferiti.h"
#include "platform/MessageService.h"
#include "services/WindowPositions.h"
#include "sessions/Accesso.h"
#include "sessions/SessioniLavoro.h"
#include "shell/BaseMain.h"
#include "shell/Iniz.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <utility>

// The steps of a login, each written as a debug line of this category when it is over; off unless
// the logging rules turn it on (QT_LOGGING_RULES="velkora.accesso.debug=true"), when one wants to
// see what each step costs.
Q_LOGGING_CATEGORY(lcAccesso, "velkora.accesso", QtWarningMsg)

namespace velkora {

namespace {

// The login panel is disabled while a login runs: the login lets the event loop run (to paint
// the splash), and a second press of OK or Enter waiting in the queue would otherwise log in a
// second time. The panel comes back however the login ends, with the focus where it was, so a
// refused user can type again; after a good login it is hidden anyway.
class AccessoInCorso
{
public:
    explicit AccessoInCorso(QWidget* pannello)
        : m_pannello(pannello), m_fuoco(QApplication::focusWidget())
    {
        m_pannello->setEnabled(false);
    }
    ~AccessoInCorso()
    {
        if (!m_pannello)
            return;
        m_pannello->setEnabled(true);
        if (m_fuoco && m_pannello->isVisible())
            m_fuoco->setFocus();
    }
    AccessoInCorso(const AccessoInCorso&) = delete;
    AccessoInCorso& operator=(const AccessoInCorso&) = delete;

private:
    QPointer<QWidget> m_pannello;
    QPointer<QWidget> m_fuoco;
};

} // namespace

void TBaseMainForm::ButtonOkClick()
{
    // A call queued before the panel went out of use (a login is running).
    if (!PanelLogIn->isEnabledTo(this))
        return;
    // Made first so it goes last: a close asked for while the login ran is done once it is over.
    struct ChiusuraRinviata
    {
        TBaseMainForm* w;
        explicit ChiusuraRinviata(TBaseMainForm* finestra) : w(finestra) { w->m_accessoInCorso = true; }
        ~ChiusuraRinviata()
        {
            w->m_accessoInCorso = false;
            if (std::exchange(w->m_chiusuraDopoAccesso, false))
                w->close();
        }
    } rinvio(this);
    const AccessoInCorso inCorso(PanelLogIn);
    // The splash belongs to the window and goes when the login ends, whatever happens.
    auto splash = std::make_unique<TInizForm>(this);
    splash->setWindowFlags(Qt::Dialog);

    const auto passo = [](const char* nome) { qCDebug(lcAccesso, "%s", nome); };
    const QString nome = ComboUtenti->currentText();
    const bool ammesso = accessoVerificaPassword(nome, EditPassword->text());
    passo("accessoVerificaPassword");
    if (!ammesso)
        return;
    // What the steps read once for the whole login lasts only while it runs.
    struct FineAccesso
    {
        Accesso& accesso;
        ~FineAccesso() { accesso.termina(); }
    } fine{m_accesso};
    accessoMostraLavoro(*splash);
    passo("accessoMostraLavoro");
    accessoApriUtente(nome);
    passo("accessoApriUtente");
    const bool configurato = accessoLeggiConfigurazione();
    passo("accessoLeggiConfigurazione");
    if (!configurato)
        return;
    accessoCaricaBarraEMenu();
    passo("accessoCaricaBarraEMenu");
    accessoPosizioneFinestra();
    passo("accessoPosizioneFinestra");
    accessoAgenda();
    passo("accessoAgenda");
}

bool TBaseMainForm::accessoVerificaPassword(const QString& nome, const QString& password)
{
    if (tabX()->VerificaPasswordUser(nome, password))
        return true;
    messages().error(QStringLiteral("Accesso negato: scegliere un'utente ed inserire l'eventuale "
                                    "password. Fare attenzione al maiuscolo / minuscolo"),
                     this);
    EditPassword->clear();
    return false;
}

void TBaseMainForm::accessoMostraLavoro(QWidget& splash)
{
    splash.show();
    QApplication::processEvents();
    PanelLogIn->hide();
    MenuProgrammi->show();
}

void TBaseMainForm::accessoApriUtente(const QString& nome)
{
    // The user's number, name and company, the columns the next steps read, a session code, the
    // agenda's window id and the parameters of his company, in one statement (as the look-ups
    // one after the other would find them).
    TTabXForm* form = tabX();
    form->QueryVelkora.close();
    const LetturaAccesso& letto =
        m_accesso.apri(form->IBDatabaseUser, form->TransazioneUser, nome, LogFinestre);
    form->NumUser = letto.numUser;
    form->NomeUser = letto.nomeUser;
    form->DittaCorrente = letto.ditta;
    form->CaricaVelkora(form->NumUser);
    m_sessione.apri(form->NumUser, letto.codiceSessione);
    SessioneAperta = true;
    Sessioni1->setEnabled(true);
    if (letto.accessoVelkora == QLatin1String("1"))
        Accessoavelkora1->setEnabled(true);
}

bool TBaseMainForm::accessoLeggiConfigurazione()
{
    const Accesso::Configurazione c = m_accesso.configurazione(MantieniStdMin);
    MantieniStdMin = c.mantieniStdMin;
    if (!c.errore.isEmpty()) {
        Accesso::concludiLetture(tabX()->TransazioneUser);
        messages().error(c.errore, this);
        return false;
    }
    NumProgetto = c.progetto;
    NumProfilo = c.profilo;
    return true;
}

void TBaseMainForm::accessoCaricaBarraEMenu()
{
    TTabXForm* form = tabX();
    setWindowTitle(QStringLiteral("Ditta: ") + form->DittaCorrente + QStringLiteral(" - Utente: ") +
                   form->NomeUser);
    bool configurato = true;
    QString dettaglio;
    try {
        CaricaProgrammi();
        // No group has been made active yet: the first one becomes the active one.
        if (!MenuProgrammi->activeGroup() && MenuProgrammi->groupCount() > 0)
            MenuProgrammi->setActiveGroup(MenuProgrammi->group(0));
        if (NavigationBar::Group* attivo = MenuProgrammi->activeGroup())
            CaricaMenu(attivo->tag());
        configurato = MenuProgrammi->groupCount() > 0;
    } catch (const db::DbError& e) {
        configurato = false;
        dettaglio = e.message();
    }
    // The favourites follow once the window works, outside the login's own statements.
    QTimer::singleShot(0, m_ricercaPreferiti, &RicercaPreferiti::caricaPreferiti);
    if (!configurato)
        messages().error(
            QStringLiteral("Si è verificato un errore durante la configurazione del programma "
                           "sulla base dei criteri di personalizzazione dell'utente selezionato"),
            dettaglio, this);
    if (!MantieniStdMin) {
        LabelCambioUtente->setEnabled(true);
        LabelCambioDitta->setEnabled(true);
        LabelCambioUtente->repaint();
        LabelCambioDitta->repaint();
    }
}

void TBaseMainForm::accessoPosizioneFinestra()
{
    // Read in the data form's transaction, fresh from the login's read and only read since.
    CaricaPosizioneFinestra(this, tabX()->NumUser, 1, 1, tabX()->IBDatabaseUser,
                            tabX()->TransazioneUser);
}

void TBaseMainForm::accessoAgenda()
{
    const Accesso::Agenda agenda = m_accesso.agenda(LogFinestre);
    // Every good login leaves one call-log row under the agenda's name, with the window id the
    // login's read drew for it (0 when the call log has no window columns).
    m_sessione.scriviChiamata(QStringLiteral("ShowContattAgendaFormD"), agenda.idFinestra);
    Accesso::concludiLetture(tabX()->TransazioneUser);
    if (agenda.apri)
        CaricaFunzioneDLLX(agenda.libreria, agenda.funzione, agenda.idFinestra);
}

void TBaseMainForm::ComboUtentiChange()
{
    const QString nome = ComboUtenti->currentText();
    if (nome.isEmpty()) {
        ButtonSceltaDisco->hide();
        return;
    }
    ButtonSceltaDisco->setVisible(sceltaDiscoAbilitata(QueryAux, nome));
}

} // namespace velkora
