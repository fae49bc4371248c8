#pragma once

#include "menu/GruppoPreferiti.h"
#include "params/Preferiti.h"

#include <vector>

namespace velkora {

class IndiceMenu;
class ParameterStore;

// The favourites of the user logged in, as the main window offers them: the list read from his
// parameter set (PreferitiUtente), the answer to "is this item a favourite" for the menus and
// the search, the change of one item, and the entries of the group "Preferiti" from the menu
// search's index. Between logins it is empty.
class PreferitiSessione
{
public:
    // Reads the user's favourites anew. A database error goes to the caller and leaves the list
    // empty.
    void leggi(ParameterStore& parametri);
    void svuota() { m_elenco.clear(); }
    const std::vector<Preferito>& elenco() const { return m_elenco; }
    bool contiene(qint32 programma, qint32 menu) const;

    // Adds the item (with its caption in the index, empty when the index does not hold it) to
    // the user's favourites, or removes it. The list held here is not read again: the caller
    // reads it (leggi) when it wants to show the change.
    static void cambia(ParameterStore& parametri, const IndiceMenu& indice, qint32 programma,
                       qint32 menu, bool aggiungi);

    // The links of the group "Preferiti", in the order added: an item no longer in the index (gone
    // from the user's menus) is not offered; it stays stored, and comes back if the item does.
    std::vector<GruppoPreferiti::Voce> voci(const IndiceMenu& indice) const;

private:
    std::vector<Preferito> m_elenco;
};

} // namespace velkora
