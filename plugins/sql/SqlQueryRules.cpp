/*
 * The rules behind the SQL console: which text is run, who may change data, and how a statement is
 * run and logged. RunSql prepares the statement once to let the engine say whether it is a query,
 * hands a query back as an open cursor, and otherwise runs it either read-only or in a logged
 * transaction, depending on the operator's right. The log texts are built here so both paths write
 * lines of the same shape within the log column's length.
 */
#include "SqlQueryRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pDbCursor.h"
#include "pRefusal.h"
#include "pRights.h"

namespace {
// syslog.context holds 1000 characters.
constexpr int LogTextLimit = 1000;

// Keeps a log line within the column: a 1500-character text becomes its first 999 characters plus
// an ellipsis, 1000 in all; a text of exactly 1000 is kept whole.
QString capped(QString text)
{
    if (text.size() > LogTextLimit)
        text = text.left(LogTextLimit - 1) + QChar(0x2026);
    return text;
}
} // namespace

bool SqlConsoleMayChange(TDBOperator &db, const QString &operID)
{
    // The rights are loaded again on each call, so a right granted or taken away counts from the
    // next statement on.
    return HasRight(LoadOperRights(db, operID), SqlConsoleChangeRight);
}

QString SqlRefusedLogText(const QString &sql)
{
    // simplified() folds line breaks and runs of blanks into single spaces, so a multi-line
    // statement fits one log line.
    return capped(QStringLiteral("数据库查询工具拒绝了修改数据的语句（只读）：") + QString(sql).simplified());
}

QString SqlToRun(const QString &wholeText, const QString &selection)
{
    // A selection of blanks only counts as none, so the whole text is run instead.
    return (selection.trimmed().isEmpty() ? wholeText : selection).trimmed();
}

QString SqlLogText(const QString &sql, qint64 affected)
{
    QString head = QStringLiteral("数据库查询工具执行SQL语句");
    // An Affected of -1 means the engine gave no count, so the count is left out of the line.
    if (affected >= 0)
        head += QStringLiteral("（影响%1行）").arg(affected);
    head += QStringLiteral("：");
    return capped(head + QString(sql).simplified());
}

TSqlRun RunSql(TDBOperator &db, const TWorkContext &ctx, const QString &sql)
{
    const QString statement = sql.trimmed();
    if (statement.isEmpty())
        throw TRefused(QStringLiteral("没有选择要执行的SQL语句！"));
    TSqlRun run;
    std::unique_ptr<TDbCursor> prepared = OpenCursor(db, statement);
    if (!prepared)
        throw DbError(QStringLiteral("没有数据库连接"));
    if (prepared->isQuery()) {
        run.Cursor = std::move(prepared);
        return run;
    }
    // Refused before anything runs, since the console commits or rolls back each statement itself.
    if (prepared->isTransactionControl())
        throw TRefused(QStringLiteral("查询工具自己提交或回滚每一条语句，不能执行 COMMIT、ROLLBACK 或 SET TRANSACTION。"));
    // The prepared statement is released before the statement is run again by one of the paths
    // below.
    prepared.reset();

    if (!SqlConsoleMayChange(db, ctx.OperID)) {
        // Read-only work: the engine itself refuses the change, however the statement hides it
        // (a procedure, a trigger, an autonomous block). A refused attempt is logged.
        try {
            run.Rows = RunReadOnly(db, statement);
        } catch (const DbError &e) {
            // Only an engine refusal for read-only work becomes a logged TRefused; any other
            // database error leaves unchanged.
            if (!e.message().contains(QStringLiteral("read-only"), Qt::CaseInsensitive))
                throw;
            WriteSysLog(db, ctx.OperID, SqlRefusedLogText(statement));
            throw TRefused(SqlReadOnlyMessage + QStringLiteral("\n") + e.message());
        }
        return run;
    }

    // The statement and its log line share this transaction: an exception before commit leaves
    // neither behind.
    TransGuard guard(db);
    RowSet rows;
    db.MyExecSQL(statement, &rows, false);
    run.Affected = db.lastAffected();
    WriteSysLog(db, ctx.OperID, SqlLogText(statement, run.Affected));
    guard.commit();
    // Rows are kept only when the statement handed back columns; otherwise Rows stays empty and
    // the caller shows its messages instead.
    if (!rows.columns.isEmpty())
        run.Rows = rows;
    return run;
}
