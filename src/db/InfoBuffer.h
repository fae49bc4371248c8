#pragma once

// Private to the db layer: the one reader of the information buffers the client library fills
// (a statement's information, a service's answers). Every length is checked against the end of
// the buffer here, once; a buffer cut short is an error, never a read past its end.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace velkora::db::detail {

class InfoBuffer
{
public:
    InfoBuffer(const char* data, qsizetype size) : m_p(data), m_end(data + size) {}

    // True at the end item or at the end of the buffer.
    bool atEnd() const;
    // The next item's tag; the reader stands on its value then.
    unsigned char item();

    // A value of two bytes of length and as many bytes.
    QByteArrayView bytes();
    // A number given as two bytes of length and that many bytes, low byte first.
    std::int64_t integer();
    // A number of a fixed size without a length before it, low byte first (unsigned).
    std::uint32_t fixed(int size);
    // A value of two bytes of length holding items of its own.
    InfoBuffer nested();

private:
    void need(qsizetype count) const;
    std::uint32_t unsignedOf(int size);

    const char* m_p;
    const char* m_end;
};

} // namespace velkora::db::detail
