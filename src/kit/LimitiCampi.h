#pragma once

#include "LimitiColonne.h"

#include <velkora/kit/FinestraArchivio.h>

class QLineEdit;

namespace velkora::kit {

// Gives a field of an archive window what its column can hold: a text at most the column's
// characters, a number at most its integer digits and decimals (a key typed beyond them is
// refused, and a tooltip says the limit), the limit in the field's tooltip. Without the
// database's description (`limite` null) the module's own description counts.
void limitaCampo(QLineEdit& campo, const ColonnaArchivio& colonna, const LimiteColonna* limite);

// The decimals an amount of the column is kept with: the database's scale when known.
int decimaliColonna(const ColonnaArchivio& colonna, const LimiteColonna* limite);

} // namespace velkora::kit
