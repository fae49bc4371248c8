#include "menu/PreferitiSessione.h"

#include "menu/IndiceMenu.h"
#include "menu/VociRecenti.h"

#include <algorithm>

namespace velkora {

void PreferitiSessione::leggi(ParameterStore& parametri)
{
    m_elenco.clear();
    m_elenco = PreferitiUtente(parametri).leggi();
}

bool PreferitiSessione::contiene(qint32 programma, qint32 menu) const
{
    return std::any_of(m_elenco.cbegin(), m_elenco.cend(), [&](const Preferito& p) {
        return p.programma == programma && p.menu == menu;
    });
}

void PreferitiSessione::cambia(ParameterStore& parametri, const IndiceMenu& indice,
                               qint32 programma, qint32 menu, bool aggiungi)
{
    PreferitiUtente preferiti(parametri);
    if (!aggiungi) {
        preferiti.rimuovi(programma, menu);
        return;
    }
    const int posizione = posizioneVoce(indice, programma, menu);
    preferiti.aggiungi(programma, menu,
                       posizione >= 0 ? indice.voce(posizione).didascalia : QString());
}

std::vector<GruppoPreferiti::Voce> PreferitiSessione::voci(const IndiceMenu& indice) const
{
    std::vector<GruppoPreferiti::Voce> voci;
    for (const Preferito& p : m_elenco) {
        const int posizione = posizioneVoce(indice, p.programma, p.menu);
        if (posizione < 0)
            continue;
        const IndiceMenu::Voce& v = indice.voce(posizione);
        voci.push_back({p.programma, p.menu, v.modo, v.didascalia, v.percorso, v.immagine});
    }
    return voci;
}

} // namespace velkora
