/*
 * Wraps an engine cursor in TDbCursor, whose accessors answer as an empty, finished statement when
 * it holds none. OpenCursor and RunReadOnly find the connection a TDBOperator names and rewrite
 * named parameters to '?' with ParseParams, binding no values. Engine errors are thrown again as
 * DbError, flagged busy for a lock conflict.
 */
#include "pDbCursor.h"

#include "FbConnection.h"
#include "pDBOperator.h"

namespace {

[[noreturn]] void rethrow(const TFbError &e)
{
    throw DbError(e.message(), e.kind() == TFbError::Busy);
}

} // namespace

TDbCursor::TDbCursor(std::unique_ptr<TFbCursor> c) : m_c(std::move(c)) {}

TDbCursor::~TDbCursor() = default;

bool TDbCursor::isQuery() const
{
    return m_c && m_c->isQuery();
}

QStringList TDbCursor::columns() const
{
    return m_c ? m_c->columns() : QStringList();
}

bool TDbCursor::isTransactionControl() const
{
    return m_c && m_c->isTransactionControl();
}

RowSet TDbCursor::fetch(int maxRows)
{
    RowSet rs;
    // Columns are filled before the cursor check, so even an empty page names its columns.
    rs.columns = columns();
    if (!m_c)
        return rs;
    try {
        rs.rows = m_c->fetch(maxRows);
    } catch (const TFbError &e) {
        rethrow(e);
    }
    return rs;
}

bool TDbCursor::atEnd() const
{
    // No cursor counts as finished, so a loop that fetches until atEnd stops at once.
    return !m_c || m_c->atEnd();
}

void TDbCursor::close()
{
    if (m_c)
        m_c->close();
}

std::unique_ptr<TDbCursor> OpenCursor(TDBOperator &db, const QString &sql)
{
    // The same lookup TDBOperator uses, repeated here because that one is private.
    const std::shared_ptr<TFbConnection> conn =
        db.connectionName().isEmpty() ? nullptr : TFbConnection::find(db.connectionName());
    if (!conn)
        return nullptr;
    QStringList occurrences;
    const QString text = TDBOperator::ParseParams(sql, &occurrences);
    try {
        return std::make_unique<TDbCursor>(TFbConnection::openCursor(conn, text));
    } catch (const TFbError &e) {
        rethrow(e);
    }
}

RowSet RunReadOnly(TDBOperator &db, const QString &sql)
{
    const std::shared_ptr<TFbConnection> conn =
        db.connectionName().isEmpty() ? nullptr : TFbConnection::find(db.connectionName());
    // Unlike OpenCursor, a missing connection throws here instead of returning null.
    if (!conn)
        throw DbError(QStringLiteral("没有数据库连接"));
    QStringList occurrences;
    const QString text = TDBOperator::ParseParams(sql, &occurrences);
    try {
        TFbResult r = conn->executeReadOnly(text);
        RowSet rs;
        rs.columns = r.columns;
        rs.rows = r.rows;
        return rs;
    } catch (const TFbError &e) {
        rethrow(e);
    }
}
