#pragma once

#include <velkora/data/TabX.h>

namespace velkora {

// What the start program reaches of the data form and a module never does: the parameter-set
// store of the current user, which the favourites and the recent items live in.
struct TabXInterno
{
    static ParameterStore& parametri(TTabXForm& form) { return form.parametri(); }
};

} // namespace velkora
