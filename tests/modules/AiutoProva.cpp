// The helper library of the loading module: a library of a module's own, which the module finds
// by its bare name through its own run path, never through the program's.

extern "C" __attribute__((visibility("default"))) int aiutoProva()
{
    return 42;
}
