#pragma once
// The SQL console: one statement typed by the operator, run on the program's own database.
// Whether it is a query is the engine's answer, not a guess from its first word: a query in
// capitals, behind a comment or starting with "with" is a query all the same.
#include "RowSet.h"
#include "pWorkContext.h"

#include <QString>
#include <memory>

class TDBOperator;
class TDbCursor;

struct TSqlRun {
    // A query: open, its rows read a page at a time from here. Null for any other statement.
    std::unique_ptr<TDbCursor> Cursor;
    // The row a statement that is not a query handed back (a procedure's outputs, "returning").
    RowSet Rows;
    qint64 Affected = -1; // rows a change touched, -1 when the engine does not say
    bool isQuery() const { return Cursor != nullptr; }
};

// The statement of a run: the selection when there is one, else the whole text; trimmed.
QString SqlToRun(const QString &wholeText, const QString &selection);

// Changing data from the console is the administrator's: the operator who holds the
// operator-management right, and so can grant any right already. Everybody else works read-only.
inline constexpr int SqlConsoleChangeRight = 602;
bool SqlConsoleMayChange(TDBOperator &db, const QString &operID);

// What an operator who may not change data is told when a statement tried to.
inline const QString SqlReadOnlyMessage = QStringLiteral("只有系统管理员可以在查询工具中修改数据，您的语句只能读取数据。");

// Runs `sql`. A query is only opened (in a read-only transaction of its own). Any other
// statement of the administrator runs in a transaction of its own that also writes the
// event-log line naming the operator and the statement, and commits both or neither: a
// failing statement changes nothing. Any other operator's statement runs in a read-only
// transaction: one that tries a change is refused (TRefused with the engine's message) and the
// attempt is logged. An empty text, and COMMIT, ROLLBACK or SET TRANSACTION (the console manages its
// transactions itself), are refused with TRefused; database errors throw DbError with the
// engine's message.
TSqlRun RunSql(TDBOperator &db, const TWorkContext &ctx, const QString &sql);

// The log line of a statement that was run, and of one refused as a change.
QString SqlLogText(const QString &sql, qint64 affected);
QString SqlRefusedLogText(const QString &sql);
