#pragma once
// A statement prepared to be read a page at a time: a result of millions of rows is never read
// at once. Whether the statement is a query is the engine's answer when it prepares it. A query
// runs in a read-only, read-committed transaction of its own that ends when the last row is
// read or the cursor is closed, so it neither sees nor holds up the program's saves.
#include "RowSet.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDBOperator;
class TFbCursor;

class TDbCursor {
public:
    explicit TDbCursor(std::unique_ptr<TFbCursor> c);
    ~TDbCursor();
    TDbCursor(const TDbCursor &) = delete;
    TDbCursor &operator=(const TDbCursor &) = delete;

    // Whether the engine made the statement a query (rows to read). A statement that is not a
    // query has not been run: run it with the database helper.
    bool isQuery() const;
    // Result columns; a statement that is not a query may have some too (a procedure's
    // outputs, "returning").
    QStringList columns() const;
    // COMMIT, ROLLBACK or SET TRANSACTION.
    bool isTransactionControl() const;
    // The next rows, at most maxRows (fewer: the end). Throws DbError.
    RowSet fetch(int maxRows);
    bool atEnd() const;
    void close();

private:
    std::unique_ptr<TFbCursor> m_c;
};

// Prepares `sql` on the helper's connection and, for a query, opens it. Named parameters are
// left null. Null without a connection; database errors throw DbError.
std::unique_ptr<TDbCursor> OpenCursor(TDBOperator &db, const QString &sql);

// Runs `sql`, a statement that is not a query, in a read-only transaction of its own: the
// engine refuses whatever change it would make (DbError with the engine's message). The row a
// procedure or "returning" hands back is returned. Named parameters are left null. Throws
// DbError without a connection.
RowSet RunReadOnly(TDBOperator &db, const QString &sql);
