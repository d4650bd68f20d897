/*
 * Runs SQL for TDBOperator over a connection looked up by name on each call, so the operator holds
 * only the name and the last affected count. MyExecSQL rewrites named parameters to '?' with
 * ParseParams, pairs each occurrence with a value from SqlArgs turned to text by BindText, runs
 * the statement and copies any rows out. Query, Exec and Scalar wrap it, and the transaction calls
 * forward to the same connection. Engine errors are thrown again as DbError, flagged busy only
 * when the engine reports a lock conflict.
 */
#include "pDBOperator.h"

#include "Money.h"

#include "FbConnection.h"

#include <QLocale>

std::shared_ptr<TFbConnection> TDBOperator::connection() const
{
    // An empty name skips the lookup; a name with no live connection also gives null, and every
    // caller then treats the database as not connected.
    return m_conn.isEmpty() ? nullptr : TFbConnection::find(m_conn);
}

bool TDBOperator::hasConnection() const
{
    return connection() != nullptr;
}

QString BusySaveMessage()
{
    return QStringLiteral("其他工作站正在保存相同的商品或会员，本次没有保存任何数据，请稍后重新保存。");
}

namespace {

// The engine's message is kept as it is; only the Busy kind sets the flag that lets a caller offer
// the same save again.
[[noreturn]] void rethrow(const TFbError &e)
{
    throw DbError(e.message(), e.kind() == TFbError::Busy);
}

} // namespace

QVariant TDBOperator::BindText(const QVariant &v)
{
    // Invalid and null values both become a null string, so the engine receives NULL.
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // Money is checked before the switch because its type id matches none of the cases; its text
    // keeps the exact decimal.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest text that reads back to the same double, always with '.': 0.1 goes as "0.1",
        // not "0.10000000000000001".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return QString::number(v.toBool() ? 1 : 0);
    case QMetaType::QByteArray:
        return v; // bytes, for a blob
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

QString TDBOperator::ParseParams(const QString &sql, QStringList *occurrences)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    // An EXECUTE BLOCK takes its values in the header, before the AS outside any brackets;
    // in its body ":name" is one of the block's own variables and goes to the engine as it is.
    const bool block = sql.trimmed().startsWith(QStringLiteral("execute block"), Qt::CaseInsensitive);
    // Brackets are counted so that only an AS at depth 0 starts the block's body, e.g. "execute
    // block (v varchar(10) = :v) as ...".
    int depth = 0;
    bool body = false;
    const auto wordChar = [&](qsizetype k) { return k >= 0 && k < n && (sql[k].isLetterOrNumber() || sql[k] == u'_'); };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (block && !body) {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (depth == 0 && (c == u'a' || c == u'A') && !wordChar(i - 1) && i + 1 < n
                     && (sql[i + 1] == u's' || sql[i + 1] == u'S') && !wordChar(i + 2))
                body = true;
        }
        // Quoted text is copied whole so a ':' inside a string or a quoted identifier is never
        // taken as a parameter; an unclosed quote copies the rest and ends the scan.
        if (c == u'\'' || c == u'"') {
            // copy a quoted text through, doubled quotes included
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment is copied through its newline, or to the end when there is none.
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment copies the rest of the text.
            j = j < 0 ? n - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (!body && c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
                   && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // Each occurrence is noted, lowercased, so ":Sid ... :sid" gives ["sid", "sid"] and
            // two '?'.
            if (occurrences)
                occurrences->append(sql.mid(i + 1, j - i - 1).toLower());
            out += u'?';
            // The loop's ++i then resumes at the first character after the name.
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

bool TDBOperator::MyExecSQL(const QString &sql, RowSet *data, bool execute, const SqlArgs &args)
{
    // The result is cleared first, so a false return or a throw leaves no earlier rows behind.
    if (data)
        *data = RowSet();
    // Reset so a failed call never reports the previous statement's count.
    m_affected = -1;
    const std::shared_ptr<TFbConnection> conn = connection();
    if (!conn)
        return false;

    QStringList occurrences;
    const QString text = ParseParams(sql, &occurrences);
    QHash<QString, QVariant> given;
    for (const auto &[name, value] : args.values()) {
        const QString key = name.toLower();
        if (!occurrences.contains(key))
            throw DbError(QStringLiteral("语句中没有参数 :%1").arg(name));
        // A name given twice keeps the later value, as insert replaces the entry.
        given.insert(key, BindText(value));
    }
    QVariantList values;
    values.reserve(occurrences.size());
    // One value per occurrence, in order: ":a ... :b ... :a" binds [a, b, a].
    for (const QString &name : std::as_const(occurrences)) {
        const auto it = given.constFind(name);
        if (it == given.constEnd())
            throw DbError(QStringLiteral("参数 :%1 没有给值").arg(name));
        values << *it;
    }
    TFbResult r;
    try {
        r = conn->execute(text, values, !execute);
    } catch (const TFbError &e) {
        rethrow(e);
    }
    m_affected = int(r.affected);
    // Columns are copied only together with rows, so an empty result leaves data with no columns
    // either.
    if (!execute && data && !r.rows.isEmpty()) {
        data->columns = r.columns;
        data->rows = std::move(r.rows);
    }
    return true;
}

RowSet TDBOperator::Query(const QString &sql, const SqlArgs &args)
{
    RowSet rs;
    if (!MyExecSQL(sql, &rs, false, args))
        throw DbError(QStringLiteral("数据库未连接"));
    return rs;
}

void TDBOperator::Exec(const QString &sql, const SqlArgs &args)
{
    if (!MyExecSQL(sql, nullptr, true, args))
        throw DbError(QStringLiteral("数据库未连接"));
}

QVariant TDBOperator::Scalar(const QString &sql, const SqlArgs &args)
{
    const RowSet rs = Query(sql, args);
    return rs.isEmpty() ? QVariant() : rs.value(0, 0);
}

void TDBOperator::Begintrans(TransIsolation isolation)
{
    const std::shared_ptr<TFbConnection> conn = connection();
    if (!conn)
        throw DbError(QStringLiteral("数据库未连接"));
    try {
        // Any isolation other than ReadCommitted begins a snapshot transaction.
        conn->begin(isolation == TransIsolation::ReadCommitted ? TFbConnection::Isolation::ReadCommitted
                                                               : TFbConnection::Isolation::Snapshot);
    } catch (const TFbError &e) {
        rethrow(e);
    }
}

void TDBOperator::CommitTrans()
{
    const std::shared_ptr<TFbConnection> conn = connection();
    if (!conn)
        throw DbError(QStringLiteral("数据库未连接"));
    try {
        conn->commit();
    } catch (const TFbError &e) {
        rethrow(e);
    }
}

void TDBOperator::RollbackTrans()
{
    // Without a connection this does nothing and never throws the not-connected error, unlike
    // Begintrans and CommitTrans.
    if (const std::shared_ptr<TFbConnection> conn = connection())
        conn->rollback();
}

bool TDBOperator::InTransaction() const
{
    const std::shared_ptr<TFbConnection> conn = connection();
    return conn && conn->inTransaction();
}
