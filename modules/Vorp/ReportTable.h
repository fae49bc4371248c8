#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace velkora {
class MemTable;
namespace db {
class Query;
class QueryDataSet;
} // namespace db
} // namespace velkora

namespace vorp {

// The rows of a dataset as the report needs them: the column names in the dataset's order and
// the rows, either held (every value of every row, read once) or read again from the database
// for each walk over them, through a cursor a stretch at a time, so that a report of any length
// takes the memory of a few rows. Reading a dataset leaves its current row where it was.
struct ReportTable
{
    QStringList columns;
    // The rows, when held.
    std::vector<std::vector<QVariant>> rows;

    // Told each row in order; false stops the walk.
    using Visit = std::function<bool(const std::vector<QVariant>& row)>;
    // The walk over rows not held (null when they are): false when the visit stopped it.
    // DbError from the engine.
    std::function<bool(const Visit& visit)> reread;
    // How many rows not held the last whole walk went through (none before the first).
    mutable int counted = 0;

    // The position of a column by name, matched without regard to case; -1 when absent.
    int columnIndex(const QString& name) const;
    int rowCount() const { return reread ? counted : static_cast<int>(rows.size()); }
    // Every row in order, held or read again; false when `visit` stopped the walk.
    bool forEachRow(const Visit& visit) const;

    // An open dataset: the rows it holds. One not open: its selection, read again through a
    // cursor for each walk, in the dataset's transaction.
    static ReportTable fromDataSet(velkora::db::QueryDataSet& dataset);
    static ReportTable fromMemTable(velkora::MemTable& table);
    static ReportTable fromQuery(velkora::db::Query& query);
};

} // namespace vorp
