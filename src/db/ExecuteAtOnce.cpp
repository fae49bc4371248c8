#include "db/ExecuteAtOnce.h"
#include "db/AccessoInterno.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/FbClient.h"
#include "db/QueryStatement.h"
#include "db/SqlLexer.h"
#include "db/SqlText.h"
#include "db/Transaction.h"
#include "db/ValueCodec.h"

namespace velkora::db {

void executeAtOnce(Database& database, Transaction& transaction, const QString& statement)
{
    if (!database.attached())
        throw DbLogicError::notAttached(QStringLiteral("statement on a detached database"));
    if (transaction.database() != &database)
        throw DbLogicError(QStringLiteral("statement in a transaction of another database"));
    const QByteArray sql = storableBytes(statement, QString());
    AccessoInterno::reattachIfLost(database);
    try {
        transaction.ensureStarted();
        AccessoInterno::noteWrite(transaction);
        ISC_STATUS_ARRAY status;
        isc_db_handle handle = *static_cast<isc_db_handle*>(AccessoInterno::handle(database));
        isc_dsql_execute_immediate(status, &handle, AccessoInterno::handle(transaction),
                                   detail::sqlLength(sql), sql.constData(), SQL_DIALECT_V6,
                                   nullptr);
        detail::check(status);
    } catch (DbError& error) {
        AccessoInterno::noteFailure(database, error);
        throw;
    }
}

namespace {

// Whether the first word of the text, past blanks and comments, is SELECT: only a selection is
// read this way, since a statement that writes would not count its transaction as written.
bool isSelection(const QString& text)
{
    for (const SqlPiece& piece : sqlPieces(text)) {
        if (piece.kind == SqlPiece::Kind::LineComment || piece.kind == SqlPiece::Kind::BlockComment)
            continue;
        if (piece.kind != SqlPiece::Kind::Code)
            return false;
        const QStringView code = QStringView(text).mid(piece.start, piece.length).trimmed();
        if (code.isEmpty())
            continue;
        const QLatin1StringView select("select");
        return code.startsWith(select, Qt::CaseInsensitive) &&
               (code.size() == select.size() ||
                !(code[select.size()].isLetterOrNumber() || code[select.size()] == u'_' ||
                  code[select.size()] == u'$'));
    }
    return false;
}

// The descriptors of the values going to the engine or coming back, and their buffers.
struct Message
{
    explicit Message(std::size_t n)
        : da(detail::makeXsqlda(static_cast<int>(n))), buffers(n), nulls(n, 0)
    {
        da->sqld = static_cast<ISC_SHORT>(n);
    }
    detail::XsqldaPtr da;
    std::vector<QByteArray> buffers;
    std::vector<short> nulls;
};

// The values of the named parameters, in the order of their markers, each in its own type: a
// NULL goes as a text the engine takes for any parameter.
void bindInputs(Message& inputs, const std::vector<QString>& names,
                const std::vector<std::pair<QString, QVariant>>& params)
{
    const std::size_t n = names.size();
    for (std::size_t k = 0; k < n; ++k) {
        const QVariant* value = detail::paramValue(params, names[k]);
        if (!value)
            throw DbLogicError(QStringLiteral("parameter not set: ") + names[k]);
        XSQLVAR& v = inputs.da->sqlvar[k];
        v.sqlind = &inputs.nulls[k];
        if (value->isNull()) {
            inputs.nulls[k] = -1;
            inputs.buffers[k] = QByteArray(1, '\0');
            v.sqltype = SQL_TEXT + 1;
            v.sqllen = 1;
            v.sqldata = inputs.buffers[k].data();
            continue;
        }
        detail::encodeValue(v, *value, names[k], inputs.buffers[k]);
    }
}

// The longest text a column of the row can bring, in bytes.
constexpr short kLongestText = 32765;

// The output descriptors of the caller's column types.
void layOutOutputs(Message& outputs, const std::vector<ColumnType>& columns)
{
    const std::size_t n = columns.size();
    for (std::size_t k = 0; k < n; ++k) {
        XSQLVAR& v = outputs.da->sqlvar[k];
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        switch (columns[k].kind) {
        case ColumnType::Kind::Text:
            // Character set NONE: the bytes come as stored, as a query on this layer's
            // attachments reads them, and are read as Windows-1252.
            v.sqltype = SQL_VARYING + 1;
            v.sqllen = kLongestText;
            break;
        case ColumnType::Kind::Number:
            if (columns[k].decimals < 0 || columns[k].decimals > 18)
                throw DbLogicError(QStringLiteral("a number with %1 decimals")
                                       .arg(columns[k].decimals));
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof(ISC_INT64);
            v.sqlscale = static_cast<ISC_SHORT>(-columns[k].decimals);
            break;
        case ColumnType::Kind::Date:
            v.sqltype = SQL_TYPE_DATE + 1;
            v.sqllen = sizeof(ISC_DATE);
            break;
        case ColumnType::Kind::Time:
            v.sqltype = SQL_TYPE_TIME + 1;
            v.sqllen = sizeof(ISC_TIME);
            break;
        case ColumnType::Kind::Timestamp:
            v.sqltype = SQL_TIMESTAMP + 1;
            v.sqllen = sizeof(ISC_TIMESTAMP);
            break;
        }
        detail::layOutOutput(v, outputs.buffers[k], outputs.nulls[k]);
    }
}

} // namespace

std::optional<std::vector<QVariant>>
readRowAtOnce(Database& database, Transaction& transaction, const QString& statement,
              const std::vector<ColumnType>& columns,
              const std::vector<std::pair<QString, QVariant>>& params)
{
    if (!database.attached())
        throw DbLogicError::notAttached(QStringLiteral("read on a detached database"));
    if (transaction.database() != &database)
        throw DbLogicError(QStringLiteral("read in a transaction of another database"));
    if (columns.empty())
        throw DbLogicError(QStringLiteral("a row read without columns"));
    if (!isSelection(statement))
        throw DbLogicError(QStringLiteral("a row read at once from a statement that is not a "
                                          "selection"));
    std::vector<QString> names;
    const QByteArray sql = storableBytes(detail::translateParams(statement, names), QString());
    Message inputs(names.size());
    bindInputs(inputs, names, params);

    std::optional<std::vector<QVariant>> row;
    const auto read = [&] {
        row.reset();
        Message outputs(columns.size());
        layOutOutputs(outputs, columns);
        transaction.ensureStarted();
        auto* db = static_cast<isc_db_handle*>(AccessoInterno::handle(database));
        isc_tr_handle* tr = AccessoInterno::handle(transaction);
        ISC_STATUS_ARRAY status;
        isc_dsql_exec_immed2(status, db, tr, detail::sqlLength(sql), sql.constData(),
                             detail::kDialect, names.empty() ? nullptr : inputs.da.get(),
                             outputs.da.get());
        // A selection without rows is the engine's end of the stream, not a failure.
        if (status[0] == 1 && status[1] == isc_stream_eof)
            return;
        detail::check(status);
        std::vector<QVariant> values;
        values.reserve(columns.size());
        for (std::size_t k = 0; k < columns.size(); ++k)
            values.push_back(detail::decodeValue(outputs.da->sqlvar[k], db, tr));
        row = std::move(values);
    };
    const auto watched = [&] {
        AccessoInterno::reattachIfLost(database);
        try {
            read();
        } catch (DbError& error) {
            AccessoInterno::noteFailure(database, error);
            throw;
        }
    };
    // As a query's selection: safe to run again on a new attachment unless the transaction wrote.
    if (transaction.active() && transaction.wrote())
        watched();
    else
        database.repeatable(watched);
    return row;
}

} // namespace velkora::db
