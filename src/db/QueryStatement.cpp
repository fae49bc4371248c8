#include "db/QueryStatement.h"

#include "db/Blob.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Decimal.h"
#include "db/InfoBuffer.h"
#include "db/SqlLexer.h"
#include "db/SqlText.h"
#include "db/ValueCodec.h"
#include "platform/TextCodec.h"

namespace velkora::db {

using detail::decodeValue;
using detail::encodeValue;
using detail::kDialect;
using detail::makeXsqlda;
using detail::writeBlob;
using platform::fromCp1252;

namespace detail {

// Replaces each ":NAME" outside literals, quoted names and comments by "?" and lists the names
// in order, so named parameters can be bound to the client's positional markers.
QString translateParams(const QString& text, std::vector<QString>& names)
{
    QString out;
    out.reserve(text.size());
    for (const SqlPiece& piece : sqlPieces(text)) {
        if (piece.kind == SqlPiece::Kind::Parameter) {
            names.push_back(text.mid(piece.start + 1, piece.length - 1));
            out += QLatin1Char('?');
        } else {
            out += QStringView(text).mid(piece.start, piece.length);
        }
    }
    return out;
}

const QVariant* paramValue(const std::vector<std::pair<QString, QVariant>>& params,
                           const QString& name)
{
    const QVariant* value = nullptr;
    for (const auto& p : params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            value = &p.second;
    }
    return value;
}

void layOutOutput(XSQLVAR& v, QByteArray& buffer, short& null)
{
    const int size = v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0) + 8;
    buffer = QByteArray(size, '\0');
    v.sqldata = buffer.data();
    v.sqlind = &null;
}

} // namespace detail

void Query::Statement::release(Database* db)
{
    if (handle != 0 && db && db->attached() && db->generation() == generation) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &handle, DSQL_drop);
    }
    handle = 0;
    cursorOpen = false;
    preparedText.clear();
}

void Query::Statement::prepareIfChanged(const Handles& h, const QByteArray& text,
                                        std::vector<QString> names, quint64 currentGeneration)
{
    if (handle != 0 && generation != currentGeneration) {
        handle = 0; // went away with the earlier attachment
        preparedText.clear();
    }
    if (handle != 0 && preparedText == text)
        return;
    ISC_STATUS_ARRAY status;
    if (handle == 0) {
        isc_dsql_allocate_statement(status, h.db, &handle);
        detail::check(status);
        generation = currentGeneration;
    }
    preparedText.clear();
    out = makeXsqlda(20);
    isc_dsql_prepare(status, h.tr, &handle, detail::sqlLength(text), text.constData(), kDialect,
                     out.get());
    detail::check(status);
    if (out->sqld > out->sqln) {
        out = makeXsqlda(out->sqld);
        isc_dsql_describe(status, &handle, kDialect, out.get());
        detail::check(status);
    }
    type = statementType();
    in = makeXsqlda(10);
    isc_dsql_describe_bind(status, &handle, kDialect, in.get());
    detail::check(status);
    if (in->sqld > in->sqln) {
        in = makeXsqlda(in->sqld);
        isc_dsql_describe_bind(status, &handle, kDialect, in.get());
        detail::check(status);
    }
    layOutOutputs();
    paramNames = std::move(names);
    inTypes.clear();
    inScales.clear();
    for (int i = 0; i < in->sqld; ++i) {
        inTypes.push_back(static_cast<short>(in->sqlvar[i].sqltype & ~1));
        inScales.push_back(in->sqlvar[i].sqlscale);
    }
    preparedText = text;
}

int Query::Statement::statementType()
{
    const char typeItem[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &handle, sizeof typeItem, typeItem, sizeof info, info);
    detail::check(status);
    detail::InfoBuffer answer(info, sizeof info);
    if (answer.atEnd() || answer.item() != isc_info_sql_stmt_type)
        return 0;
    return static_cast<int>(answer.integer());
}

void Query::Statement::layOutOutputs()
{
    const auto n = static_cast<std::size_t>(out->sqld);
    outBuffers.assign(n, QByteArray());
    outNulls.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        detail::layOutOutput(out->sqlvar[i], outBuffers[i], outNulls[i]);
}

XSQLDA* Query::Statement::bind(const Handles& h,
                               const std::vector<std::pair<QString, QVariant>>& params,
                               Inputs& inputs)
{
    const int nIn = in->sqld;
    if (static_cast<std::size_t>(nIn) != paramNames.size())
        throw DbLogicError(QStringLiteral("parameter markers do not match their names"));
    inputs.buffers.assign(static_cast<std::size_t>(nIn), QByteArray());
    inputs.nulls.assign(static_cast<std::size_t>(nIn), 0);
    for (int i = 0; i < nIn; ++i) {
        const auto k = static_cast<std::size_t>(i);
        XSQLVAR& v = in->sqlvar[i];
        const QString& name = paramNames[k];
        const QVariant* value = detail::paramValue(params, name);
        if (!value)
            throw DbLogicError(QStringLiteral("parameter not set: ") + name);
        QByteArray& buf = inputs.buffers[k];
        short& ind = inputs.nulls[k];
        v.sqlind = &ind;
        if (value->isNull()) {
            ind = -1;
            v.sqltype = static_cast<ISC_SHORT>(v.sqltype | 1);
            buf = QByteArray(v.sqllen + 8, '\0');
            v.sqldata = buf.data();
            continue;
        }
        v.sqltype = static_cast<ISC_SHORT>((v.sqltype & ~1) | 1);
        if (inTypes[k] == SQL_BLOB) {
            const QByteArray bytes = value->typeId() == QMetaType::QByteArray
                                         ? value->toByteArray()
                                         : storableBytes(valueToText(*value), name);
            const ISC_QUAD id = writeBlob(h.db, h.tr, bytes);
            buf = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
            v.sqltype = SQL_BLOB + 1;
            v.sqllen = sizeof(ISC_QUAD);
            v.sqldata = buf.data();
            continue;
        }
        if (value->metaType() == QMetaType::fromType<Decimal>())
            requireFits(value->value<Decimal>(), k, name);
        encodeValue(v, *value, name, buf);
    }
    return nIn > 0 ? in.get() : nullptr;
}

void Query::Statement::requireFits(const Decimal& d, std::size_t k, const QString& name) const
{
    const short type = inTypes[k];
    if (type != SQL_SHORT && type != SQL_LONG && type != SQL_INT64)
        return;
    const int decimals = -inScales[k];
    if (d.scale() <= decimals || d.rescaled(decimals))
        return;
    throw DbLogicError::refused(
        QStringLiteral("Il valore %1 del campo %2 ha più decimali dei %3 che il campo "
                       "conserva: non è stato scritto nulla.")
            .arg(d.toString(QLatin1Char(',')), name)
            .arg(decimals));
}

std::vector<Query::Column> Query::Statement::columns() const
{
    std::vector<Query::Column> list;
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        Query::Column c;
        c.name = fromCp1252(v.aliasname, v.aliasname_length);
        c.type = static_cast<short>(v.sqltype & ~1);
        c.subType = v.sqlsubtype;
        c.scale = v.sqlscale;
        c.length = v.sqllen;
        list.push_back(c);
    }
    return list;
}

std::vector<QVariant> Query::Statement::decodeRow(const Handles& h) const
{
    std::vector<QVariant> row;
    row.reserve(static_cast<std::size_t>(out->sqld));
    for (int i = 0; i < out->sqld; ++i)
        row.push_back(decodeValue(out->sqlvar[i], h.db, h.tr));
    return row;
}

std::vector<std::vector<QVariant>> Query::Statement::fetchFirst(const Handles& h, XSQLDA* inputs,
                                                                int limit)
{
    closeCursor();
    ISC_STATUS_ARRAY status;
    isc_dsql_execute(status, h.tr, &handle, kDialect, inputs);
    detail::check(status);
    cursorOpen = true;
    return fetch(h, limit);
}

std::vector<std::vector<QVariant>> Query::Statement::fetch(const Handles& h, int limit)
{
    std::vector<std::vector<QVariant>> rows;
    ISC_STATUS_ARRAY status;
    while (limit < 0 || static_cast<int>(rows.size()) < limit) {
        const ISC_STATUS rc = isc_dsql_fetch(status, &handle, kDialect, out.get());
        if (rc == 100) {
            cursorOpen = false;
            isc_dsql_free_statement(status, &handle, DSQL_close);
            detail::check(status);
            break;
        }
        if (rc != 0) {
            closeCursor();
            detail::raise(status);
        }
        rows.push_back(decodeRow(h));
    }
    return rows;
}

void Query::Statement::closeCursor()
{
    if (!cursorOpen)
        return;
    cursorOpen = false;
    ISC_STATUS_ARRAY ignored;
    isc_dsql_free_statement(ignored, &handle, DSQL_close);
}

std::vector<std::vector<QVariant>> Query::Statement::executeOnce(const Handles& h, XSQLDA* inputs)
{
    XSQLDA* outDa = out->sqld > 0 ? out.get() : nullptr;
    ISC_STATUS_ARRAY status;
    isc_dsql_execute2(status, h.tr, &handle, kDialect, inputs, outDa);
    detail::check(status);
    std::vector<std::vector<QVariant>> rows;
    if (outDa)
        rows.push_back(decodeRow(h));
    return rows;
}

} // namespace velkora::db
