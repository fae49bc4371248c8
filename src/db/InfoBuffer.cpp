#include "db/InfoBuffer.h"

#include "db/DbError.h"

#include <ibase.h>

namespace velkora::db::detail {

bool InfoBuffer::atEnd() const
{
    return m_p >= m_end || static_cast<unsigned char>(*m_p) == isc_info_end;
}

unsigned char InfoBuffer::item()
{
    need(1);
    return static_cast<unsigned char>(*m_p++);
}

void InfoBuffer::need(qsizetype count) const
{
    if (count < 0 || m_end - m_p < count)
        throw DbLogicError(QStringLiteral("the engine's information buffer is cut short"));
}

std::uint32_t InfoBuffer::unsignedOf(int size)
{
    need(size);
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(m_p[i]);
    m_p += size;
    return v;
}

QByteArrayView InfoBuffer::bytes()
{
    const std::uint32_t length = unsignedOf(2);
    need(length);
    const QByteArrayView value(m_p, static_cast<qsizetype>(length));
    m_p += length;
    return value;
}

std::int64_t InfoBuffer::integer()
{
    const QByteArrayView value = bytes();
    if (value.size() > 8)
        throw DbLogicError(QStringLiteral("a number of %1 bytes in the engine's information buffer")
                               .arg(value.size()));
    // Little-endian, signed in its own width.
    std::uint64_t v = 0;
    for (qsizetype i = value.size() - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(value[i]);
    if (!value.isEmpty() && value.size() < 8 && (static_cast<unsigned char>(value.back()) & 0x80))
        v |= ~std::uint64_t{0} << (8 * value.size());
    return static_cast<std::int64_t>(v);
}

std::uint32_t InfoBuffer::fixed(int size)
{
    return unsignedOf(size);
}

InfoBuffer InfoBuffer::nested()
{
    const QByteArrayView value = bytes();
    return InfoBuffer(value.data(), value.size());
}

} // namespace velkora::db::detail
