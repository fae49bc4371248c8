#pragma once

// Private to the db layer: the statement of a Query and the client's handles it works with. Its
// prepared text is kept (a statement run again with the same text is not prepared again on the
// same attachment), its parameters bound by name, and its cursor read in part or whole.

#include "db/FbClient.h"
#include "db/Query.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace velkora::db {

class Database;
class Decimal;

namespace detail {

constexpr unsigned short kDialect = SQL_DIALECT_V6;

struct XsqldaDeleter
{
    void operator()(XSQLDA* p) const { std::free(p); }
};
using XsqldaPtr = std::unique_ptr<XSQLDA, XsqldaDeleter>;

inline XsqldaPtr makeXsqlda(int count)
{
    const int n = count < 1 ? 1 : count;
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<ISC_SHORT>(n);
    return XsqldaPtr(p);
}

// Replaces each ":NAME" outside literals, quoted names and comments by "?" and lists the names
// in order, so named parameters can be bound to the client's positional markers.
QString translateParams(const QString& text, std::vector<QString>& names);

// The value given for a named parameter (names compared without regard to case, the last one
// given counting); null when none was.
const QVariant* paramValue(const std::vector<std::pair<QString, QVariant>>& params,
                           const QString& name);

// Points an output variable at a buffer that holds a value of its type and length, and at its
// null indicator.
void layOutOutput(XSQLVAR& v, QByteArray& buffer, short& null);

} // namespace detail

// The prepared statement and the buffers that carry values to and from the client.
struct Query::Statement
{
    // The client handles one run works with.
    struct Handles
    {
        isc_db_handle* db;
        isc_tr_handle* tr;
    };
    // The input values of one run; the descriptors point into these buffers.
    struct Inputs
    {
        std::vector<QByteArray> buffers;
        std::vector<short> nulls;
    };

    isc_stmt_handle handle = 0;
    quint64 generation = 0;
    // A selection read in part keeps its cursor open until its last row is read.
    bool cursorOpen = false;
    QByteArray preparedText;
    int type = 0;
    detail::XsqldaPtr out;
    detail::XsqldaPtr in;
    std::vector<QByteArray> outBuffers;
    std::vector<short> outNulls;
    std::vector<QString> paramNames;
    std::vector<short> inTypes;  // parameter types as described, before a run rewrites them
    std::vector<short> inScales; // and their scales (negative for NUMERIC and DECIMAL)

    void release(Database* db);

    bool isSelect() const
    {
        return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }

    // Prepares the text unless it is the one already prepared on this attachment.
    void prepareIfChanged(const Handles& h, const QByteArray& text, std::vector<QString> names,
                          quint64 currentGeneration);

    int statementType();

    // Output buffers, laid out once per prepared statement.
    void layOutOutputs();

    // Points the input descriptors at the parameter values; a text bound to a blob parameter
    // becomes a new blob. Gives the descriptor to execute with (none without parameters).
    XSQLDA* bind(const Handles& h, const std::vector<std::pair<QString, QVariant>>& params,
                 Inputs& inputs);

    // The engine would round an amount with more decimals than its column keeps: refused.
    void requireFits(const Decimal& d, std::size_t k, const QString& name) const;

    std::vector<Query::Column> columns() const;

    std::vector<QVariant> decodeRow(const Handles& h) const;

    // Runs a selection and reads at most `limit` of its rows (all of them when negative). With
    // rows left the cursor stays open, for fetch() to read on.
    std::vector<std::vector<QVariant>> fetchFirst(const Handles& h, XSQLDA* inputs, int limit);

    // Reads on from the open cursor, at most `limit` rows (all when negative); the cursor closes
    // after the last row.
    std::vector<std::vector<QVariant>> fetch(const Handles& h, int limit);

    // Lets an open cursor go (its rows unread); nothing to do without one.
    void closeCursor();

    // Runs any other statement; an EXECUTE PROCEDURE gives its one row of results.
    std::vector<std::vector<QVariant>> executeOnce(const Handles& h, XSQLDA* inputs);
};

} // namespace velkora::db
