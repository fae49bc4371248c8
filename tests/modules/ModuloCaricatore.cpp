// A module that loads helper libraries of its own by their bare names, as a module author does
// with a library shipped beside his module: the loader looks for them in the module's run path
// ($ORIGIN/aiuto), because the module itself asks. Built without optimisation, so its call to
// the loader is a real call from the module's code and not a jump that leaves the module.

#include <velkora/EntryPoints.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

// What the last call found: one word per helper, the helper's answer (42) or -1, and the
// loader's message of the first failure.
int esiti[2] = {0, 0};
std::string errore;

int carica(const char* nome)
{
    void* aiuto = dlopen(nome, RTLD_NOW | RTLD_LOCAL);
    if (!aiuto) {
        if (errore.empty())
            errore = dlerror();
        return -1;
    }
    using Funzione = int (*)();
    const auto funzione = reinterpret_cast<Funzione>(dlsym(aiuto, "aiutoProva"));
    const int esito = funzione ? funzione() : -1;
    dlclose(aiuto);
    return esito;
}

} // namespace

VELKORA_EXPORT void VELKORA_CALL CaricaAiuto(std::int32_t)
{
    errore.clear();
    esiti[0] = carica("libAiutoProva.so");
    // A name that begins like the ICU libraries' is a name like any other.
    esiti[1] = carica("libicuaiutoprova.so");
}

VELKORA_EXPORT int VELKORA_CALL EsitoAiuto(std::int32_t quale)
{
    return quale >= 0 && quale < 2 ? esiti[quale] : -1;
}

VELKORA_EXPORT const char* VELKORA_CALL ErroreAiuto()
{
    return errore.c_str();
}
