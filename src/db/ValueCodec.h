#pragma once

// Private to the db layer: values between the client's buffers and QVariant. Dates and times in
// the engine's own form, NUMERIC and DECIMAL exact (Decimal), text as Windows-1252, blobs read
// and written whole.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <ibase.h>

namespace velkora::db::detail {

// One output value from the client's buffer.
QVariant decodeValue(const XSQLVAR& v, isc_db_handle* db, isc_tr_handle* tr);

// Points the input variable at a value held in buf: each value is handed over in its own natural
// type and the engine converts it to the parameter's type.
void encodeValue(XSQLVAR& v, const QVariant& value, const QString& name, QByteArray& buf);

} // namespace velkora::db::detail
