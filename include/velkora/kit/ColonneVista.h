#pragma once

// The columns of a window as the user sees them, which a print or an export of the window's
// rows follows: the caption, the kind (a number stands on the right with its decimals), the
// width. A window hands them to the print library with a print, as the text of the data form's
// parameter "ColonneStampa"; the print library reads them back.

#include <QString>

#include <vector>

namespace velkora::kit {

struct ColonnaVista
{
    enum class Tipo
    {
        Testo,
        Numero,
        Data
    };
    QString colonna; // the column of the dataset
    QString titolo;  // the caption the window shows
    Tipo tipo = Tipo::Testo;
    int decimali = 0;    // of a number column
    int larghezza = 100; // in the window, pixels
};

// The typed parameter of the data form that carries the columns to the print library.
inline constexpr const char* kParametroColonneStampa = "ColonneStampa";

// The columns as the parameter's text, and back; a text that does not describe columns gives
// none (the print then follows the dataset alone).
QString testoColonneVista(const std::vector<ColonnaVista>& colonne);
std::vector<ColonnaVista> colonneVistaDaTesto(const QString& testo);

} // namespace velkora::kit
