#pragma once

// Private to the db layer: the one writer of the parameter blocks the client library takes
// (attach and create, services attach and start, transactions) and the one rule by which file
// names and credentials cross to the engine.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace velkora::db::detail {

// File names and credentials cross to the engine as UTF-8. The blocks of an attachment and of a
// services attachment say so themselves with the engine's UTF-8 file-name parameter
// (isc_dpb_utf8_filename, isc_spb_utf8_filename), which tells the engine that the file name
// given with the call and every text of the block are UTF-8, whatever the locale of the process
// or of the server. Text inside the databases stays Windows-1252: that is the db layer's
// business at its boundary, not the parameter blocks'.
QByteArray engineText(const QString& text);

// A parameter block written by the client library's own builder (IXpbBuilder), which knows the
// layout of each kind (the length bytes of a text, the size of a number, the wider form of an
// attach block a long text needs) and refuses what does not fit with the engine's error; nothing
// is cut short. The service's send buffer, which that builder does not write, is checked here.
class ParameterBlock
{
public:
    enum class Kind { Attach, ServiceAttach, ServiceStart, Transaction, ServiceSend };

    // An attach block and a services attach block begin with the UTF-8 file-name parameter; a
    // services start block begins with its action.
    explicit ParameterBlock(Kind kind, unsigned char action = 0);
    ~ParameterBlock();
    ParameterBlock(const ParameterBlock&) = delete;
    ParameterBlock& operator=(const ParameterBlock&) = delete;

    ParameterBlock& tag(unsigned char tag);
    ParameterBlock& integer(unsigned char tag, int value);
    ParameterBlock& bytes(unsigned char tag, QByteArrayView value);
    // A file name or a credential, in the engine's encoding (engineText).
    ParameterBlock& text(unsigned char tag, const QString& value);

    // The block as the client library takes it; empty for a transaction block without tags.
    QByteArray block() const;

private:
    struct Builder;
    std::unique_ptr<Builder> m_builder;
    Kind m_kind;
    QByteArray m_send;
    bool m_empty = true;
};

} // namespace velkora::db::detail
