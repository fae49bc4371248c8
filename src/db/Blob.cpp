#include "db/Blob.h"

#include "db/FbClient.h"

#include <algorithm>

namespace velkora::db::detail {

namespace {

// A blob handle that is closed on every way out: a blob being written that did not reach its
// close() is cancelled, so no half-written blob stays with the transaction.
class BlobHandle
{
public:
    BlobHandle() = default;
    ~BlobHandle()
    {
        if (m_handle == 0)
            return;
        ISC_STATUS_ARRAY ignored;
        if (m_writing)
            isc_cancel_blob(ignored, &m_handle);
        else
            isc_close_blob(ignored, &m_handle);
    }
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;

    void create(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD& id)
    {
        ISC_STATUS_ARRAY status;
        isc_create_blob2(status, db, tr, &m_handle, &id, 0, nullptr);
        detail::check(status);
        m_writing = true;
    }

    void open(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD& id)
    {
        ISC_STATUS_ARRAY status;
        isc_open_blob2(status, db, tr, &m_handle, &id, 0, nullptr);
        detail::check(status);
        m_writing = false;
    }

    void write(const QByteArray& bytes)
    {
        ISC_STATUS_ARRAY status;
        for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
            const auto len =
                static_cast<unsigned short>(std::min<qsizetype>(kSegment, bytes.size() - pos));
            isc_put_segment(status, &m_handle, len, bytes.constData() + pos);
            detail::check(status);
        }
    }

    QByteArray readAll()
    {
        QByteArray bytes;
        char segment[32768];
        ISC_STATUS_ARRAY status;
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS rc = isc_get_segment(status, &m_handle, &got, sizeof segment, segment);
            if (rc == isc_segstr_eof)
                return bytes;
            if (rc != 0 && rc != isc_segment)
                detail::raise(status);
            bytes.append(segment, got);
        }
    }

    void close()
    {
        ISC_STATUS_ARRAY status;
        isc_close_blob(status, &m_handle);
        detail::check(status);
        m_handle = 0;
    }

private:
    static constexpr qsizetype kSegment = 32000;
    isc_blob_handle m_handle = 0;
    bool m_writing = false;
};

} // namespace

ISC_QUAD writeBlob(isc_db_handle* db, isc_tr_handle* tr, const QByteArray& bytes)
{
    ISC_QUAD id = {};
    BlobHandle blob;
    blob.create(db, tr, id);
    blob.write(bytes);
    blob.close();
    return id;
}

QByteArray readBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id)
{
    BlobHandle blob;
    blob.open(db, tr, id);
    QByteArray bytes = blob.readAll();
    blob.close();
    return bytes;
}

} // namespace velkora::db::detail
