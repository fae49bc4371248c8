#include "Conto.h"

namespace prova {

Conto::Conto() = default;

void Conto::versa(int importo)
{
    m_saldo += importo;
#ifdef CAMPO_IN_PIU
    ++m_movimenti;
#endif
}

int Conto::saldo() const
{
    return m_saldo;
}

#ifndef SENZA_FUNZIONE
int interessi(const Conto& conto)
{
    return conto.saldo() / 100;
}
#endif

#ifdef FUNZIONE_IN_PIU
int commissioni(const Conto&)
{
    return 2;
}
#endif

} // namespace prova
