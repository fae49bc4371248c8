#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace velkora::db {

class Database;
class Transaction;

// Runs one statement without parameters and without results in the given transaction (started
// when it is not active), in a single call to the engine: no statement is prepared and kept, so a
// statement run once with its values written in costs one round trip instead of two. The
// transaction counts as written. Text the database cannot hold is refused before anything runs;
// a lost attachment is attached again first, and a failure is noted on the database and thrown
// as DbError, as a query's are.
void executeAtOnce(Database& database, Transaction& transaction, const QString& statement);

// The type a column of a row read at once is asked in. The engine converts the column's value to
// it, so the caller names what it knows of its own statement's columns: text comes as a QString
// (Windows-1252, as a query's), a number as qint64 or, with decimals, as an exact Decimal of that
// scale (the engine rounds a value with more decimals), dates and times as QDate, QTime and
// QDateTime. A value the type cannot hold fails as DbError.
struct ColumnType
{
    enum class Kind { Text, Number, Date, Time, Timestamp };
    Kind kind = Kind::Text;
    int decimals = 0; // of a Number, at most 18

    static ColumnType text() { return {Kind::Text, 0}; }
    static ColumnType number(int decimals = 0) { return {Kind::Number, decimals}; }
    static ColumnType date() { return {Kind::Date, 0}; }
    static ColumnType time() { return {Kind::Time, 0}; }
    static ColumnType timestamp() { return {Kind::Timestamp, 0}; }
};

// Reads the one row of a selection in a single call to the engine, in the given transaction
// (started when it is not active): the statement is prepared, run and its row sent back in one
// round trip instead of the two or three of a query. For a selection whose result is at most one
// row (a key, or FIRST 1): none gives nothing, more than one fails as DbError. `columns` gives
// the type of each column of the selection, in order; a NULL comes back as a null QVariant.
// Named parameters (":NAME") are bound as a query binds them, each value handed over in its own
// type for the engine to convert. Errors as a query's: text the database cannot hold is refused
// before anything runs, a lost attachment is attached again first, a failure is noted on the
// database and thrown as DbError, and a read in a transaction that has written nothing runs once
// more on a new attachment when the connection was lost under it.
std::optional<std::vector<QVariant>>
readRowAtOnce(Database& database, Transaction& transaction, const QString& statement,
              const std::vector<ColumnType>& columns,
              const std::vector<std::pair<QString, QVariant>>& params = {});

} // namespace velkora::db
