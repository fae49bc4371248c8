#pragma once

#include "menu/PreferitiSessione.h"

#include <QObject>

#include <vector>

class QMenuBar;
class QWidget;

namespace velkora {

class GruppoPreferiti;
class ImageList;
class MenuPreferiti;
class NavigationBar;
class RicercaMenu;
class TTabXForm;

namespace db {
class Query;
}

namespace platform {
class MessageService;
}

// The menu search at the top of the navigation bar, the group "Preferiti" below it and the
// favourites' commands of the menus, with what they work on: the index of the project's menu
// entries (read when first needed, and again only after the menus or the bar were rebuilt), the
// recent items read from the user's call log and the user's favourites. It makes the search
// field and the group as the bar's header. It works while a user is logged in and the bar is
// shown; an entry chosen anywhere comes out as voceScelta.
class RicercaPreferiti : public QObject
{
    Q_OBJECT

public:
    struct Contesto
    {
        NavigationBar* barra = nullptr;
        QMenuBar* menuPrincipale = nullptr;
        // The programs' small pictures.
        const ImageList* immagini = nullptr;
        // The statement of the catalogue and of the call log.
        db::Query& query;
        // Read at each use: the data form (made after the search), the user's project, whether
        // his session is open and whether the call log records the item of each call.
        TTabXForm* const& form;
        const qint32& progetto;
        const bool& sessioneAperta;
        const bool& logVoci;
        platform::MessageService& messages;
        // The owner of the boxes.
        QWidget* finestra = nullptr;
    };

    RicercaPreferiti(const Contesto& contesto, QObject* parent = nullptr);
    ~RicercaPreferiti() override;

    RicercaMenu* ricerca() const { return m_ricerca; }
    GruppoPreferiti* gruppo() const { return m_gruppo; }

    // Ctrl+F: the field takes the focus, in the working state only.
    void attiva();
    // The menus or the bar were built again: the index is read again when next needed, at once
    // when a search is under way.
    void indiceScaduto();
    // Reads the index when it is out of date; a database error is shown and the search keeps
    // the entries it had.
    void aggiornaIndice();
    // The recent items of the empty search field, from the user's call log of the last 90 days.
    void aggiornaRecenti();
    // The user's favourites read anew and shown.
    void caricaPreferiti();
    // Adds the item to the favourites or removes it, and shows the group again.
    void cambiaPreferito(qint32 programma, qint32 menu, bool aggiungi);
    bool ePreferito(qint32 programma, qint32 menu) const;
    const std::vector<Preferito>& preferiti() const { return m_preferiti.elenco(); }
    // The user left (F8): the field forgets what he typed, the favourites go, the next user's
    // menus are read again when he searches.
    void dimentica();

signals:
    void voceScelta(qint32 programma, qint32 menu, qint32 modo);

private:
    bool inUso() const;
    void mostraPreferiti();

    Contesto m_contesto;
    RicercaMenu* m_ricerca = nullptr;
    GruppoPreferiti* m_gruppo = nullptr;
    MenuPreferiti* m_menuPreferiti = nullptr;
    PreferitiSessione m_preferiti;
    bool m_indiceScaduto = true;
};

} // namespace velkora
