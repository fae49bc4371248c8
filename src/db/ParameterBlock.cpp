#include "db/ParameterBlock.h"

#include "db/DbError.h"
#include "db/FbClient.h"

#include <firebird/Interface.h>

namespace velkora::db::detail {

namespace {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const m = Firebird::fb_get_master_interface();
    return m;
}

unsigned builderKind(ParameterBlock::Kind kind)
{
    using Firebird::IXpbBuilder;
    switch (kind) {
    case ParameterBlock::Kind::Attach:
        return IXpbBuilder::DPB;
    case ParameterBlock::Kind::ServiceAttach:
        return IXpbBuilder::SPB_ATTACH;
    case ParameterBlock::Kind::ServiceStart:
        return IXpbBuilder::SPB_START;
    case ParameterBlock::Kind::Transaction:
        return IXpbBuilder::TPB;
    case ParameterBlock::Kind::ServiceSend:
        break;
    }
    return 0;
}

} // namespace

QByteArray engineText(const QString& text)
{
    return text.toUtf8();
}

// The builder and the status its calls report to; a failed call is thrown as the engine's error.
struct ParameterBlock::Builder
{
    Builder() : status(master()->getStatus()) {}
    ~Builder()
    {
        if (xpb)
            xpb->dispose();
        status.dispose();
    }

    void check()
    {
        // raise() reads the whole status into the error before it throws.
        if (status.getState() & Firebird::IStatus::STATE_ERRORS)
            raise(status.getErrors());
    }

    Firebird::CheckStatusWrapper status;
    Firebird::IXpbBuilder* xpb = nullptr;
};

ParameterBlock::ParameterBlock(Kind kind, unsigned char action) : m_kind(kind)
{
    if (kind == Kind::ServiceSend)
        return;
    m_builder = std::make_unique<Builder>();
    m_builder->xpb = master()->getUtilInterface()->getXpbBuilder(&m_builder->status,
                                                                 builderKind(kind), nullptr, 0);
    m_builder->check();
    if (kind == Kind::Attach)
        tag(isc_dpb_utf8_filename);
    else if (kind == Kind::ServiceAttach)
        tag(isc_spb_utf8_filename);
    else if (kind == Kind::ServiceStart)
        tag(action);
}

ParameterBlock::~ParameterBlock() = default;

ParameterBlock& ParameterBlock::tag(unsigned char tag)
{
    if (m_kind == Kind::ServiceSend)
        throw DbLogicError(QStringLiteral("a tag without a value in the service's send buffer"));
    m_builder->xpb->insertTag(&m_builder->status, tag);
    m_builder->check();
    m_empty = false;
    return *this;
}

ParameterBlock& ParameterBlock::integer(unsigned char tag, int value)
{
    if (m_kind == Kind::ServiceSend)
        throw DbLogicError(QStringLiteral("a number in the service's send buffer"));
    m_builder->xpb->insertInt(&m_builder->status, tag, value);
    m_builder->check();
    m_empty = false;
    return *this;
}

ParameterBlock& ParameterBlock::bytes(unsigned char tag, QByteArrayView value)
{
    if (m_kind == Kind::ServiceSend) {
        // A tag, two bytes of length (low byte first) and the bytes.
        if (value.size() > 0xFFFF)
            throw DbLogicError(QStringLiteral("a piece of %1 bytes does not fit the service's "
                                              "send buffer")
                                   .arg(value.size()));
        m_send += static_cast<char>(tag);
        m_send += static_cast<char>(value.size() & 0xff);
        m_send += static_cast<char>((value.size() >> 8) & 0xff);
        m_send += value;
        m_empty = false;
        return *this;
    }
    m_builder->xpb->insertBytes(&m_builder->status, tag, value.data(),
                                static_cast<unsigned>(value.size()));
    m_builder->check();
    m_empty = false;
    return *this;
}

ParameterBlock& ParameterBlock::text(unsigned char tag, const QString& value)
{
    return bytes(tag, engineText(value));
}

QByteArray ParameterBlock::block() const
{
    if (m_kind == Kind::ServiceSend)
        return m_send;
    // A transaction without parameters takes the server's defaults: no block at all.
    if (m_kind == Kind::Transaction && m_empty)
        return QByteArray();
    const unsigned length = m_builder->xpb->getBufferLength(&m_builder->status);
    m_builder->check();
    const unsigned char* buffer = m_builder->xpb->getBuffer(&m_builder->status);
    m_builder->check();
    return QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
}

} // namespace velkora::db::detail
