#pragma once

// How an export walks its rows, whatever it writes: a stretch at a time from the source, the
// progress told every kPassoAvanzamento rows.

#include <velkora/kit/Esportazione.h>

#include <algorithm>

namespace velkora::kit {

// Rows written between two calls of the progress.
inline constexpr qsizetype kPassoAvanzamento = 256;

// The rows of a list held in memory, given a stretch at a time; the list must outlive it.
SorgenteEsportazione sorgenteDi(const std::vector<RigaEsportazione>& righe);

enum class EsitoRighe
{
    Finite,
    Annullate, // by the progress, or the source could not read them
    NonScritte // `scrivi` refused one
};

// Reads the source to its end, handing each row to `scrivi` with its place (from 0); the
// progress hears every stretch of rows and the end.
template <typename Scrivi>
EsitoRighe percorri(SorgenteEsportazione& sorgente, const AvanzamentoEsportazione& avanzamento,
                    Scrivi scrivi)
{
    std::vector<RigaEsportazione> stretto;
    qsizetype fatte = 0;
    for (;;) {
        if (!sorgente.prossime(stretto))
            return EsitoRighe::Annullate;
        if (stretto.empty())
            break;
        for (const RigaEsportazione& riga : stretto) {
            // The number expected may be short of the rows read (rows added meanwhile).
            if (avanzamento && fatte % kPassoAvanzamento == 0 && fatte > 0
                && !avanzamento(fatte, std::max(sorgente.totale, fatte)))
                return EsitoRighe::Annullate;
            if (!scrivi(riga, fatte))
                return EsitoRighe::NonScritte;
            ++fatte;
        }
    }
    if (avanzamento && !avanzamento(fatte, std::max(sorgente.totale, fatte)))
        return EsitoRighe::Annullate;
    return EsitoRighe::Finite;
}

} // namespace velkora::kit
