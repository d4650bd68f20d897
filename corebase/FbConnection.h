#pragma once
// The database connection of the process, on the engine's own client interface.
//
// One attachment is shared by every library: the host opens it under a name and hands the
// name out (ISysInterface::GetDBConnection); each library's TDBOperator finds it here by that
// name. It lives in CoreBase because this registry, like the attachment and its one current
// transaction, must exist once per process, while every library carries its own copy of the
// kernel.
//
// Why not the Qt driver: it cannot give a transaction a lock timeout (a save would wait
// forever behind another workstation's), and it reads NUMERIC(18,4) through a double, which
// changes amounts above about 9 x 10^11. Here every scaled number is read exactly and every
// value is bound as text that the engine converts.
#include "corebase_global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>

// A failure of the engine, with its own message (lines joined by " - ").
class COREBASE_EXPORT TFbError : public std::runtime_error {
public:
    enum Kind {
        Other,
        Busy,        // a lock wait gave up, or a row changed by a concurrent transaction
        Unavailable, // the server or the database file could not be reached or opened
        Login,       // the user name or password was refused
    };
    TFbError(const QString &message, Kind kind = Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}
    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};

struct TFbConnectParams {
    QString database;      // a file path (embedded engine) or "host[/port]:path" (server)
    QString user;
    QString password;
    int lockTimeoutSeconds = 5; // how long a statement waits for a row another transaction holds
};

struct TFbResult {
    QStringList columns;       // aliases as the engine names them
    QList<QVariantList> rows;  // only for statements with rows
    qint64 affected = -1;      // rows inserted, updated or deleted
};

class TFbCursor;

class COREBASE_EXPORT TFbConnection {
public:
    // Opens an attachment and registers it under `name`, replacing (and closing) one of that
    // name. Throws TFbError.
    static std::shared_ptr<TFbConnection> open(const QString &name, const TFbConnectParams &params);
    // The attachment registered under `name`, or none.
    static std::shared_ptr<TFbConnection> find(const QString &name);
    // Unregisters and closes the attachment; an open transaction is rolled back.
    static void close(const QString &name);

    ~TFbConnection();
    TFbConnection(const TFbConnection &) = delete;
    TFbConnection &operator=(const TFbConnection &) = delete;

    const TFbConnectParams &params() const;

    // How the transaction sees rows that other transactions change while it runs.
    enum class Isolation {
        // Everything as it stood when the transaction began; a row another transaction changed
        // and committed since cannot be changed (an update conflict).
        Snapshot,
        // Each statement sees what is committed when it runs, and reads never wait. A change
        // of a row another transaction holds waits for it to end; when that one committed,
        // the statement fails as an update conflict and, run again, changes the new row.
        ReadCommitted,
    };

    // One transaction per attachment, shared by every library, waiting at most the lock
    // timeout for a locked row. Statements run outside it commit on their own.
    void begin(Isolation isolation = Isolation::Snapshot);
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs `sql` (with '?' placeholders) with `params`, each a QString, a QByteArray (bytes
    // for a blob) or null. Each statement text is prepared once per attachment and reused.
    // Numbers with a scale come back as their exact decimal text ("12.5", "-0.0001").
    TFbResult execute(const QString &sql, const QVariantList &params, bool wantRows);

    // Runs `sql` (not a query; '?' placeholders left null) in a read-only transaction of its
    // own, which is then ended: the engine refuses any change of data or definitions it
    // attempts, also from a procedure or a trigger. An output row comes back. Throws TFbError.
    TFbResult executeReadOnly(const QString &sql);

    // Prepares `sql` (with '?' placeholders, all left null) in a read-only, read-committed
    // transaction of its own and, when the engine made it a query, opens its cursor; the rows
    // are then read a page at a time (see TFbCursor). Nothing is run for any other statement.
    // The cursor keeps the attachment. Throws TFbError.
    static std::unique_ptr<TFbCursor> openCursor(const std::shared_ptr<TFbConnection> &conn, const QString &sql);

    struct Impl;

private:
    friend class TFbCursor;
    TFbConnection() = default;
    std::unique_ptr<Impl> d;
};

// A statement as the engine prepared it, and for a query its open cursor.
class COREBASE_EXPORT TFbCursor {
public:
    ~TFbCursor();
    TFbCursor(const TFbCursor &) = delete;
    TFbCursor &operator=(const TFbCursor &) = delete;

    // The engine prepared a query: it has result columns and rows to fetch.
    bool isQuery() const;
    // Result columns (aliases as the engine names them); a statement that is not a query may
    // have some too (a procedure's outputs, "returning").
    const QStringList &columns() const;
    // The statement ends or starts a transaction (COMMIT, ROLLBACK, SET TRANSACTION).
    bool isTransactionControl() const;
    // Reads at most `maxRows` further rows; fewer means the end was reached. Throws TFbError.
    QList<QVariantList> fetch(int maxRows);
    bool atEnd() const;
    // Ends the cursor and its transaction (also done by the destructor).
    void close();

    struct Impl;

private:
    friend class TFbConnection;
    TFbCursor();
    std::unique_ptr<Impl> d;
};
