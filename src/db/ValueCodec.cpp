#include "db/ValueCodec.h"

#include "db/Blob.h"
#include "db/DbError.h"
#include "db/Decimal.h"
#include "db/FbClient.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <ctime>

namespace velkora::db {

using platform::fromCp1252;

namespace {

QDate decodeDate(ISC_DATE d)
{
    struct tm t = {};
    isc_decode_sql_date(&d, &t);
    return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

QTime decodeTime(ISC_TIME v)
{
    struct tm t = {};
    isc_decode_sql_time(&v, &t);
    const int ms = static_cast<int>((v % 10000) / 10);
    return QTime(t.tm_hour, t.tm_min, t.tm_sec, ms);
}

ISC_DATE encodeDate(const QDate& d)
{
    struct tm t = {};
    t.tm_year = d.year() - 1900;
    t.tm_mon = d.month() - 1;
    t.tm_mday = d.day();
    ISC_DATE out = 0;
    isc_encode_sql_date(&t, &out);
    return out;
}

ISC_TIME encodeTime(const QTime& time)
{
    struct tm t = {};
    t.tm_hour = time.hour();
    t.tm_min = time.minute();
    t.tm_sec = time.second();
    ISC_TIME out = 0;
    isc_encode_sql_time(&t, &out);
    return out + static_cast<ISC_TIME>(time.msec() * 10);
}

// A NUMERIC or DECIMAL column (negative scale) keeps its units and scale exactly; a plain
// integer column stays an integer.
void scaledInteger(qint64 v, short scale, QVariant& out)
{
    if (scale == 0)
        out = QVariant(v);
    else
        out = QVariant::fromValue(Decimal(v, -scale));
}

// A value of the client's buffer, which need not be aligned for its type.
template <typename T>
T valueAt(const char* data)
{
    T value{};
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

namespace detail {

QVariant decodeValue(const XSQLVAR& v, isc_db_handle* db, isc_tr_handle* tr)
{
    QVariant out;
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return out;
    const char* data = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
        out = fromCp1252(data + 2, valueAt<short>(data));
        break;
    case SQL_TEXT: {
        qsizetype len = v.sqllen;
        while (len > 0 && data[len - 1] == ' ')
            --len;
        out = fromCp1252(data, len);
        break;
    }
    case SQL_SHORT:
        scaledInteger(valueAt<short>(data), v.sqlscale, out);
        break;
    case SQL_LONG:
        scaledInteger(valueAt<ISC_LONG>(data), v.sqlscale, out);
        break;
    case SQL_INT64:
        scaledInteger(valueAt<ISC_INT64>(data), v.sqlscale, out);
        break;
    case SQL_FLOAT:
        out = static_cast<double>(valueAt<float>(data));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        out = valueAt<double>(data);
        break;
    case SQL_TYPE_DATE:
        out = decodeDate(valueAt<ISC_DATE>(data));
        break;
    case SQL_TYPE_TIME:
        out = decodeTime(valueAt<ISC_TIME>(data));
        break;
    case SQL_TIMESTAMP: {
        const auto ts = valueAt<ISC_TIMESTAMP>(data);
        out = QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
        break;
    }
    case SQL_BOOLEAN:
        out = (*data != 0);
        break;
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(db, tr, valueAt<ISC_QUAD>(data));
        if (v.sqlsubtype == 1)
            out = fromCp1252(bytes);
        else
            out = bytes;
        break;
    }
    default:
        throw DbLogicError(QStringLiteral("unsupported column type %1").arg(v.sqltype));
    }
    return out;
}

void encodeValue(XSQLVAR& v, const QVariant& value, const QString& name, QByteArray& buf)
{
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        const qint64 units = d.units();
        buf = QByteArray(reinterpret_cast<const char*>(&units), sizeof units);
        v.sqltype = SQL_INT64 + 1;
        v.sqlscale = static_cast<ISC_SHORT>(-d.scale());
        v.sqllen = sizeof units;
        v.sqldata = buf.data();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qint64 n = value.toLongLong();
        buf = QByteArray(reinterpret_cast<const char*>(&n), sizeof n);
        v.sqltype = SQL_INT64 + 1;
        v.sqlscale = 0;
        v.sqllen = sizeof n;
        break;
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        buf = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
        v.sqltype = SQL_DOUBLE + 1;
        v.sqlscale = 0;
        v.sqllen = sizeof d;
        break;
    }
    case QMetaType::QDate: {
        const ISC_DATE d = encodeDate(value.toDate());
        buf = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
        v.sqltype = SQL_TYPE_DATE + 1;
        v.sqllen = sizeof d;
        break;
    }
    case QMetaType::QTime: {
        const ISC_TIME t = encodeTime(value.toTime());
        buf = QByteArray(reinterpret_cast<const char*>(&t), sizeof t);
        v.sqltype = SQL_TYPE_TIME + 1;
        v.sqllen = sizeof t;
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        ISC_TIMESTAMP ts = {encodeDate(dt.date()), encodeTime(dt.time())};
        buf = QByteArray(reinterpret_cast<const char*>(&ts), sizeof ts);
        v.sqltype = SQL_TIMESTAMP + 1;
        v.sqllen = sizeof ts;
        break;
    }
    default: {
        buf = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                      : storableBytes(valueToText(value), name);
        if (buf.size() > 32765)
            throw DbLogicError(QStringLiteral("text parameter too long for a non-blob column: ") +
                               name);
        v.sqltype = SQL_TEXT + 1;
        v.sqlsubtype = 0;
        v.sqllen = static_cast<ISC_SHORT>(buf.size());
        break;
    }
    }
    if (buf.isEmpty())
        buf = QByteArray(1, '\0');
    v.sqldata = buf.data();
}

} // namespace detail

QString valueToText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return fromCp1252(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace velkora::db
