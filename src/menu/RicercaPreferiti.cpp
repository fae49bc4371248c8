#include "menu/RicercaPreferiti.h"
#include "dataform/TabXInterno.h"

#include "data/TabX.h"
#include "db/DbError.h"
#include "menu/CatalogoProgetto.h"
#include "menu/CostruttoreMenu.h"
#include "menu/GruppoPreferiti.h"
#include "menu/IndiceMenu.h"
#include "menu/MenuPreferiti.h"
#include "menu/NavigationBar.h"
#include "menu/RicercaMenu.h"
#include "menu/VociRecenti.h"
#include "platform/MessageService.h"
#include "sessions/UsatiDiRecente.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtDebug>

namespace velkora {

namespace {

// How far back the call log is read for the recent items.
constexpr int kGiorniRecenti = 90;

} // namespace

RicercaPreferiti::RicercaPreferiti(const Contesto& contesto, QObject* parent)
    : QObject(parent), m_contesto(contesto)
{
    // Above the groups: the search field and the group of the favourites.
    auto* testata = new QWidget(m_contesto.barra);
    auto* layout = new QVBoxLayout(testata);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ricerca = new RicercaMenu(testata);
    m_ricerca->impostaImmagini(m_contesto.immagini);
    layout->addWidget(m_ricerca);
    m_gruppo = new GruppoPreferiti(testata);
    m_gruppo->impostaImmagini(m_contesto.immagini);
    layout->addWidget(m_gruppo);
    m_contesto.barra->setHeader(testata);

    connect(m_ricerca, &RicercaMenu::attivata, this, &RicercaPreferiti::aggiornaIndice);
    connect(m_ricerca, &RicercaMenu::voceScelta, this, &RicercaPreferiti::voceScelta);
    connect(m_gruppo, &GruppoPreferiti::voceScelta, this, &RicercaPreferiti::voceScelta);
    connect(m_gruppo, &GruppoPreferiti::rimozioneRichiesta, this,
            [this](qint32 programma, qint32 menu) { cambiaPreferito(programma, menu, false); });
    connect(m_ricerca, &RicercaMenu::recentiRichiesti, this, &RicercaPreferiti::aggiornaRecenti);
    connect(m_ricerca, &RicercaMenu::preferitoRichiesto, this, &RicercaPreferiti::cambiaPreferito);
    const auto ePreferitoOra = [this](qint32 programma, qint32 menu) {
        return ePreferito(programma, menu);
    };
    m_ricerca->impostaPreferiti(ePreferitoOra);
    // The favourites' commands in the context menus of the menu bar and of the quick items.
    m_menuPreferiti =
        new MenuPreferiti(m_contesto.menuPrincipale, m_contesto.barra, ePreferitoOra, this);
    connect(m_menuPreferiti, &MenuPreferiti::cambioRichiesto, this,
            &RicercaPreferiti::cambiaPreferito);
    qApp->installEventFilter(m_menuPreferiti);
}

RicercaPreferiti::~RicercaPreferiti() = default;

bool RicercaPreferiti::inUso() const
{
    return m_contesto.barra->isVisible();
}

void RicercaPreferiti::attiva()
{
    if (inUso())
        m_ricerca->attiva();
}

void RicercaPreferiti::indiceScaduto()
{
    m_indiceScaduto = true;
    // A search under way (F12 pressed in the field, say) shows the new captions at once; any
    // other is brought up to date when the field is next used.
    if (m_ricerca->campo()->hasFocus())
        aggiornaIndice();
}

void RicercaPreferiti::aggiornaIndice()
{
    if (!m_indiceScaduto || !inUso())
        return;
    // The programs as the bar shows them, with their small pictures.
    std::vector<ProgrammaRicerca> programmi;
    const NavigationBar& barra = *m_contesto.barra;
    for (int i = 0; i < barra.groupCount(); ++i) {
        const NavigationBar::Group* g = barra.group(i);
        programmi.push_back({g->tag(), g->caption(), g->smallImageIndex()});
    }
    TTabXForm* form = m_contesto.form;
    try {
        const std::vector<RigaCatalogo> righe =
            leggiCatalogoProgetto(m_contesto.query, m_contesto.progetto);
        IndiceMenu indice =
            IndiceMenu::costruisci(programmi, righe, [form](const QString& descrizione) {
                return didascaliaConParametro(descrizione, *form);
            });
        // Up to date before the field searches it again (which asks for an up-to-date index).
        m_indiceScaduto = false;
        m_ricerca->impostaIndice(std::move(indice));
        mostraPreferiti();
    } catch (const db::DbError& e) {
        // The search keeps the entries it had; the next use tries again.
        m_contesto.messages.error(
            QStringLiteral("Impossibile leggere le voci di menu per la ricerca."), e.message(),
            m_contesto.finestra);
    }
}

void RicercaPreferiti::aggiornaRecenti()
{
    if (!m_contesto.sessioneAperta || !inUso())
        return;
    aggiornaIndice();
    // A call log without the item's columns names no items: the list stays empty.
    if (!m_contesto.logVoci)
        return;
    try {
        const std::vector<UsoVoce> usi =
            leggiUsiVoci(m_contesto.query, m_contesto.form->NumUser,
                         QDate::currentDate().addDays(-kGiorniRecenti));
        m_ricerca->impostaRecenti(vociRecenti(m_ricerca->indice(), usi));
    } catch (const db::DbError& e) {
        // The search works without them; no box stands in the way of typing.
        qWarning().noquote() << "Impossibile leggere le voci usate di recente:" << e.message();
        m_ricerca->impostaRecenti({});
    }
}

void RicercaPreferiti::caricaPreferiti()
{
    if (!m_contesto.sessioneAperta || !inUso())
        return;
    try {
        m_preferiti.leggi(TabXInterno::parametri(*m_contesto.form));
    } catch (const db::DbError& e) {
        m_contesto.messages.error(QStringLiteral("Impossibile leggere i preferiti dell'utente."),
                                  e.message(), m_contesto.finestra);
    }
    // Their captions and paths come from the search index, which is read only when needed.
    if (!m_preferiti.elenco().empty())
        aggiornaIndice();
    mostraPreferiti();
}

bool RicercaPreferiti::ePreferito(qint32 programma, qint32 menu) const
{
    return m_preferiti.contiene(programma, menu);
}

void RicercaPreferiti::cambiaPreferito(qint32 programma, qint32 menu, bool aggiungi)
{
    if (!m_contesto.sessioneAperta)
        return;
    aggiornaIndice();
    PreferitiSessione::cambia(TabXInterno::parametri(*m_contesto.form), m_ricerca->indice(), programma, menu,
                              aggiungi);
    caricaPreferiti();
}

void RicercaPreferiti::dimentica()
{
    m_ricerca->annulla();
    m_indiceScaduto = true;
    m_preferiti.svuota();
    mostraPreferiti();
}

void RicercaPreferiti::mostraPreferiti()
{
    m_gruppo->imposta(m_preferiti.voci(m_ricerca->indice()));
}

} // namespace velkora
