#pragma once

#include <velkora/kit/Esportazione.h>
#include <velkora/kit/FinestraArchivio.h>

class QWidget;

namespace velkora {
class TTabXForm;
}

namespace velkora::kit {

// The columns of an archive window as an export writes them: the window's captions, kinds,
// decimals and widths.
std::vector<ColonnaEsportazione> colonneEsportazione(const std::vector<ColonnaArchivio>& colonne);

// The export of a window's list, as the user goes through it: the file chooser (an XLSX
// workbook, or CSV), the rows written with a progress that can be cancelled, a failure said in
// Italian, and the offer to open the file written with the desktop's program for it.
void esportaElenco(QWidget& finestra, TTabXForm& tabX, const QString& titolo,
                   const std::vector<ColonnaEsportazione>& colonne,
                   const std::vector<RigaEsportazione>& righe);

} // namespace velkora::kit
