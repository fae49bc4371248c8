#pragma once

#include <QtGlobal>

namespace velkora::kit {

// The magnitude of an integer, the most negative one included.
inline unsigned long long grandezza(qint64 valore)
{
    return valore < 0 ? 0ULL - static_cast<unsigned long long>(valore)
                      : static_cast<unsigned long long>(valore);
}

// The digits of a magnitude (1 for zero).
inline int cifre(unsigned long long valore)
{
    int n = 1;
    for (; valore >= 10; valore /= 10)
        ++n;
    return n;
}

} // namespace velkora::kit
