#include "pDBOperator.h"

#include "Money.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QSqlDatabase TDBOperator::database() const
{
    return m_conn.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_conn, false);
}

bool TDBOperator::hasConnection() const
{
    return database().isValid();
}

QVariant TDBOperator::BindText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return QString::number(v.toBool() ? 1 : 0);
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
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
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
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
                   && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            if (occurrences)
                occurrences->append(sql.mid(i + 1, j - i - 1).toLower());
            out += u'?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

bool TDBOperator::MyExecSQL(const QString &sql, RowSet *data, bool execute, const QVariantList &params)
{
    if (data)
        *data = RowSet();
    m_affected = -1;
    QSqlDatabase db = database();
    if (!db.isValid())
        return false;
    if (!db.isOpen() && !db.open())
        throw DbError(db.lastError().text());

    QStringList occurrences;
    const QString text = ParseParams(sql, &occurrences);
    QStringList distinct;
    for (const QString &name : occurrences)
        if (!distinct.contains(name))
            distinct << name;
    if (params.size() > distinct.size())
        throw DbError(QStringLiteral("参数个数超出语句的参数列表：第%1个参数不存在").arg(distinct.size() + 1));

    std::shared_ptr<QSqlQuery> stmt = m_ownTrans ? m_stmts.value(text) : nullptr;
    if (!stmt) {
        stmt = std::make_shared<QSqlQuery>(db);
        stmt->setForwardOnly(true);
        stmt->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!stmt->prepare(text))
            throw DbError(stmt->lastError().databaseText().isEmpty() ? stmt->lastError().text()
                                                                     : stmt->lastError().databaseText());
        if (m_ownTrans)
            m_stmts.insert(text, stmt);
    }
    QSqlQuery &q = *stmt;
    for (int i = 0; i < occurrences.size(); ++i) {
        const qsizetype idx = distinct.indexOf(occurrences[i]);
        q.bindValue(i, idx < params.size() ? BindText(params[idx]) : QVariant(QMetaType::fromType<QString>()));
    }
    if (!q.exec())
        throw DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());

    if (execute) {
        static const QRegularExpression dml(QStringLiteral("^\\s*(insert|update|delete|merge|update\\s+or)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (dml.match(text).hasMatch())
            m_affected = q.numRowsAffected();
    } else if (data) {
        const QSqlRecord rec = q.record();
        QStringList cols;
        for (int i = 0; i < rec.count(); ++i)
            cols << rec.fieldName(i);
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            row.reserve(cols.size());
            for (int i = 0; i < cols.size(); ++i)
                row << q.value(i);
            rows << row;
        }
        if (q.lastError().isValid())
            throw DbError(q.lastError().text());
        q.finish();
        if (!rows.isEmpty()) {
            data->columns = cols;
            data->rows = std::move(rows);
        }
    }
    return true;
}

RowSet TDBOperator::Query(const QString &sql, const QVariantList &params)
{
    RowSet rs;
    if (!MyExecSQL(sql, &rs, false, params))
        throw DbError(QStringLiteral("数据库未连接"));
    return rs;
}

void TDBOperator::Exec(const QString &sql, const QVariantList &params)
{
    if (!MyExecSQL(sql, nullptr, true, params))
        throw DbError(QStringLiteral("数据库未连接"));
}

QVariant TDBOperator::Scalar(const QString &sql, const QVariantList &params)
{
    const RowSet rs = Query(sql, params);
    return rs.isEmpty() ? QVariant() : rs.value(0, 0);
}

QVariantList TDBOperator::Positional(const QString &sql, const SqlArgs &args)
{
    QStringList occurrences;
    ParseParams(sql, &occurrences);
    QStringList distinct;
    for (const QString &name : occurrences)
        if (!distinct.contains(name))
            distinct << name;
    QVariantList out(distinct.size());
    QList<bool> bound(distinct.size(), false);
    for (const auto &[name, value] : args.values()) {
        const qsizetype i = distinct.indexOf(name.toLower());
        if (i < 0)
            throw DbError(QStringLiteral("语句中没有参数 :%1").arg(name));
        out[i] = value;
        bound[i] = true;
    }
    for (qsizetype i = 0; i < distinct.size(); ++i)
        if (!bound[i])
            throw DbError(QStringLiteral("参数 :%1 没有给值").arg(distinct[i]));
    return out;
}

bool TDBOperator::MyExecSQL(const QString &sql, RowSet *data, bool execute, const SqlArgs &args)
{
    return MyExecSQL(sql, data, execute, Positional(sql, args));
}

RowSet TDBOperator::Query(const QString &sql, const SqlArgs &args)
{
    return Query(sql, Positional(sql, args));
}

void TDBOperator::Exec(const QString &sql, const SqlArgs &args)
{
    Exec(sql, Positional(sql, args));
}

QVariant TDBOperator::Scalar(const QString &sql, const SqlArgs &args)
{
    return Scalar(sql, Positional(sql, args));
}

void TDBOperator::dropStatements()
{
    m_stmts.clear();
    m_ownTrans = false;
}

void TDBOperator::Begintrans()
{
    QSqlDatabase db = database();
    if (!db.isValid())
        throw DbError(QStringLiteral("数据库未连接"));
    if (!db.transaction())
        throw DbError(db.lastError().text());
    dropStatements();
    m_ownTrans = true;
}

void TDBOperator::CommitTrans()
{
    dropStatements();
    QSqlDatabase db = database();
    if (!db.commit())
        throw DbError(db.lastError().text());
}

void TDBOperator::RollbackTrans()
{
    dropStatements();
    QSqlDatabase db = database();
    if (db.isValid())
        db.rollback();
}

bool TDBOperator::InTransaction() const
{
    // QIBASE refuses a second transaction; ask the driver through a harmless probe-free way:
    // the driver keeps one transaction handle, visible as a failing beginTransaction.
    QSqlDatabase db = database();
    if (!db.isValid() || !db.isOpen())
        return false;
    if (db.transaction()) {
        db.rollback();
        return false;
    }
    return true;
}
