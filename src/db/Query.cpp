#include "db/Query.h"
#include "db/AccessoInterno.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/FbClient.h"
#include "db/InfoBuffer.h"
#include "db/QueryStatement.h"
#include "db/SqlText.h"
#include "db/Transaction.h"

#include <algorithm>
#include <utility>

namespace velkora::db {

using detail::translateParams;

Query::Query(Database* database, Transaction* transaction) : m_link(database, transaction)
{
    // The prepared statement belongs to the attachment: it goes with its database.
    AccessoInterno::onDatabaseGone(m_link, [this] {
        if (m_statement)
            m_statement->release(nullptr);
    });
}

Query::~Query()
{
    if (m_statement)
        m_statement->release(m_link.database());
}

void Query::setDatabase(Database* database)
{
    if (database == m_link.database())
        return;
    close();
    if (m_statement)
        m_statement->release(m_link.database());
    m_link.setDatabase(database);
}

void Query::setTransaction(Transaction* transaction)
{
    close();
    m_link.setTransaction(transaction);
}

std::vector<std::vector<QVariant>> Query::takeRows()
{
    std::vector<std::vector<QVariant>> rows = std::move(m_rows);
    close();
    return rows;
}

void Query::clear()
{
    close();
    m_lines.clear();
    m_params.clear();
}

void Query::add(const QString& line)
{
    close();
    m_lines << line;
}

void Query::setSql(const QStringList& lines)
{
    close();
    m_lines = lines;
    m_params.clear();
}

QString Query::sqlText() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void Query::setParam(const QString& name, const QVariant& value)
{
    for (auto& p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    m_params.emplace_back(name, value);
}

void Query::clearParams()
{
    m_params.clear();
}

void Query::open()
{
    close();
    // A selection in a transaction that has written nothing is safe to run again on a new
    // attachment; one after a write is not, since the write would be gone unseen.
    const Transaction* t = transaction();
    const bool repeatable = m_link.database() && !(t && t->active() && t->wrote());
    if (repeatable)
        m_link.database()->repeatable([this] { watched([this] { run(); }); });
    else
        watched([this] { run(); });
    m_open = true;
    m_current = 0;
}

void Query::execSql()
{
    close();
    watched([this] { run(); });
    // An executable procedure or block gives back one row of results, read like a selection.
    m_open = !m_rows.empty();
}

void Query::watched(const std::function<void()>& work)
{
    if (m_link.database())
        AccessoInterno::reattachIfLost(*m_link.database());
    try {
        work();
    } catch (DbError& error) {
        if (m_link.database())
            AccessoInterno::noteFailure(*m_link.database(), error);
        throw;
    }
}

void Query::openPartial(int rows)
{
    m_limit = std::max(rows, 1);
    try {
        open();
    } catch (...) {
        m_limit = -1;
        throw;
    }
    m_limit = -1;
}

bool Query::moreRows() const
{
    return m_statement && m_statement->cursorOpen;
}

std::vector<std::vector<QVariant>> Query::fetchMore(int rows)
{
    if (!moreRows())
        return {};
    Transaction* tr = transaction();
    if (!m_link.database() || !m_link.database()->attached() || !tr || !tr->active()) {
        // The transaction ended under the cursor (a commit, a lost connection): its rows can no
        // longer be read, and the caller must read them again.
        m_statement->cursorOpen = false;
        throw DbLogicError::refused(QStringLiteral(
            "La lettura delle righe si è interrotta prima della fine: aggiornare l'elenco."));
    }
    std::vector<std::vector<QVariant>> more;
    watched([&] {
        const Statement::Handles handles{
            static_cast<isc_db_handle*>(AccessoInterno::handle(*m_link.database())), AccessoInterno::handle(*tr)};
        more = m_statement->fetch(handles, rows);
    });
    return more;
}

std::vector<std::vector<QVariant>> Query::takeRowsSoFar()
{
    return std::move(m_rows);
}

void Query::close()
{
    if (m_statement)
        m_statement->closeCursor();
    m_open = false;
    m_rows.clear();
    m_columns.clear();
    m_current = 0;
}

void Query::first()
{
    m_current = 0;
}

void Query::next()
{
    if (m_current < recordCount())
        ++m_current;
}

bool Query::eof() const
{
    return m_current >= recordCount();
}

QString Query::fieldName(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbLogicError(QStringLiteral("no field %1").arg(index));
    return m_columns[static_cast<std::size_t>(index)].name;
}

int Query::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int Query::requireIndex(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbLogicError(QStringLiteral("field not found: ") + name);
    return i;
}

const QVariant& Query::cell(int index) const
{
    if (!m_open || eof())
        throw DbLogicError(QStringLiteral("no current row"));
    if (index < 0 || index >= fieldCount())
        throw DbLogicError(QStringLiteral("no field %1").arg(index));
    return m_rows[static_cast<std::size_t>(m_current)][static_cast<std::size_t>(index)];
}

bool Query::isNull(int index) const
{
    return cell(index).isNull();
}

bool Query::isNull(const QString& name) const
{
    return isNull(requireIndex(name));
}

QVariant Query::value(int index) const
{
    return cell(index);
}

QVariant Query::value(const QString& name) const
{
    return value(requireIndex(name));
}

QString Query::asString(int index) const
{
    return valueToText(cell(index));
}

QString Query::asString(const QString& name) const
{
    return asString(requireIndex(name));
}

qint64 Query::asInteger(int index) const
{
    const QVariant& v = cell(index);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().integerPart();
    return v.toLongLong();
}

qint64 Query::asInteger(const QString& name) const
{
    return asInteger(requireIndex(name));
}

int Query::rowsAffected()
{
    if (!m_statement || m_statement->handle == 0)
        return 0;
    const char items[] = {isc_info_sql_records};
    char buffer[64] = {};
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &m_statement->handle, sizeof items, items, sizeof buffer, buffer);
    detail::check(status);
    detail::InfoBuffer answer(buffer, sizeof buffer);
    if (answer.atEnd() || answer.item() != isc_info_sql_records)
        return 0;
    detail::InfoBuffer records = answer.nested();
    int total = 0;
    while (!records.atEnd()) {
        const unsigned char item = records.item();
        const std::int64_t count = records.integer();
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            total += static_cast<int>(count);
    }
    return total;
}

void Query::run()
{
    m_link.requireAlive();
    if (!m_link.database())
        throw DbLogicError(QStringLiteral("query without a database"));
    if (!m_link.database()->attached())
        throw DbLogicError::notAttached(QStringLiteral("query on a detached database"));
    Transaction* tr = transaction();
    if (!tr)
        throw DbLogicError(QStringLiteral("query without a transaction"));
    tr->ensureStarted();

    if (!m_statement)
        m_statement = std::make_unique<Statement>();
    Statement& st = *m_statement;
    const Statement::Handles handles{static_cast<isc_db_handle*>(AccessoInterno::handle(*m_link.database())),
                                     AccessoInterno::handle(*tr)};
    std::vector<QString> names;
    const QByteArray text = storableBytes(translateParams(sqlText(), names), QString());
    st.prepareIfChanged(handles, text, std::move(names), m_link.database()->generation());

    if (!st.isSelect())
        AccessoInterno::noteWrite(*tr);
    Statement::Inputs inputs;
    XSQLDA* inDa = st.bind(handles, m_params, inputs);
    m_columns.clear();
    m_rows.clear();
    // The rows are kept only when all of them were read and decoded.
    std::vector<std::vector<QVariant>> rows =
        st.isSelect() ? st.fetchFirst(handles, inDa, m_limit) : st.executeOnce(handles, inDa);
    if (st.isSelect() || !rows.empty())
        m_columns = st.columns();
    m_rows = std::move(rows);
}

} // namespace velkora::db
