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
// workbook, or CSV), the rows read by `leggiRighe` once a file is chosen (nothing: they could not
// be read, and the reader has said why), written with a progress that can be cancelled, a
// failure said in Italian, and the offer to open the file written with the desktop's program.
void esportaElenco(QWidget& finestra, TTabXForm& tabX, const QString& titolo,
                   const std::vector<ColonnaEsportazione>& colonne,
                   const std::function<std::optional<std::vector<RigaEsportazione>>()>& leggiRighe);

} // namespace velkora::kit
