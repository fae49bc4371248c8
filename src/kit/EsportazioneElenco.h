#pragma once

#include <velkora/kit/Esportazione.h>
#include <velkora/kit/FinestraArchivio.h>

#include <functional>
#include <optional>
#include <vector>

class QTableView;
class QWidget;

namespace velkora {
class TTabXForm;
}

namespace velkora::kit {

// The columns of an archive window as a print or an export follows them: the window's captions,
// kinds and decimals, and the widths the grid's columns have now.
std::vector<ColonnaVista> colonneVista(const std::vector<ColonnaArchivio>& colonne,
                                       const QTableView& griglia);

// The export of a window's list, as the user goes through it: the file chooser (an XLSX
// workbook, or CSV), the rows' source made by `sorgente` once a file is chosen (nothing: the rows
// cannot be read, and it has said why), the rows read from it and written as they come with a
// progress that can be cancelled, a failure said in Italian, and the offer to open the file
// written with the desktop's program.
void esportaElenco(QWidget& finestra, TTabXForm& tabX, const QString& titolo,
                   const std::vector<ColonnaEsportazione>& colonne,
                   const std::function<std::optional<SorgenteEsportazione>()>& sorgente);

} // namespace velkora::kit
