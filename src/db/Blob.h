#pragma once

// Private to the db layer: blob values of a transaction, written and read whole.

#include <QByteArray>
#include <ibase.h>

namespace velkora::db::detail {

// Writes the bytes into a new blob of the transaction and gives its id.
ISC_QUAD writeBlob(isc_db_handle* db, isc_tr_handle* tr, const QByteArray& bytes);
// The whole content of the blob.
QByteArray readBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id);

} // namespace velkora::db::detail
