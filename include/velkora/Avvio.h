#pragma once

#include <velkora/Export.h>

namespace velkora {

// The start program: the executable `velkora` is this one call. It lives in the data library,
// beside everything the modules call, so that the program and the modules it loads share one
// data form, one set of connections and one process environment. Modules never call it.
VELKORA_API int runProgram(int argc, char** argv);

} // namespace velkora
