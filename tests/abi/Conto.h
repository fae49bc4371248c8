#pragma once

#include <velkora/Export.h>

// A small public interface in the form of the data library's, built in variants that each make
// one change a module author would suffer from or not.
namespace prova {

class VELKORA_API Conto
{
public:
    Conto();
    void versa(int importo);
    int saldo() const;

private:
    int m_saldo = 0;
#ifdef CAMPO_IN_PIU
    // A field added: the class grows, and a module that made one on its stack overflows it.
    int m_movimenti = 0;
#endif
};

#ifndef SENZA_FUNZIONE
// Removed in one variant: a module that calls it no longer loads.
VELKORA_API int interessi(const Conto& conto);
#endif

#ifdef FUNZIONE_IN_PIU
// Added in one variant: nothing built before breaks.
VELKORA_API int commissioni(const Conto& conto);
#endif

} // namespace prova
