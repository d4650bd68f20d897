#include "SqlQueryRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pDbCursor.h"
#include "pRefusal.h"

namespace {
// syslog.context holds 1000 characters.
constexpr int LogTextLimit = 1000;
}

QString SqlToRun(const QString &wholeText, const QString &selection)
{
    return (selection.trimmed().isEmpty() ? wholeText : selection).trimmed();
}

QString SqlLogText(const QString &sql, qint64 affected)
{
    QString head = QStringLiteral("数据库查询工具执行SQL语句");
    if (affected >= 0)
        head += QStringLiteral("（影响%1行）").arg(affected);
    head += QStringLiteral("：");
    QString text = head + QString(sql).simplified();
    if (text.size() > LogTextLimit)
        text = text.left(LogTextLimit - 1) + QChar(0x2026);
    return text;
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
    if (prepared->isTransactionControl())
        throw TRefused(QStringLiteral("查询工具自己提交或回滚每一条语句，不能执行 COMMIT、ROLLBACK 或 SET TRANSACTION。"));
    prepared.reset();

    TransGuard guard(db);
    RowSet rows;
    db.MyExecSQL(statement, &rows, false, QVariantList{});
    run.Affected = db.lastAffected();
    WriteSysLog(db, ctx.OperID, SqlLogText(statement, run.Affected));
    guard.commit();
    if (!rows.columns.isEmpty())
        run.Rows = rows;
    return run;
}
