#pragma once
// The one path to SQL of a library. Statements use named parameters (":name") and values are
// given by name (SqlArgs), so a name written twice takes one value. Every value is bound as
// text; numbers travel with a '.' decimal point and money as its exact decimal text.
#include "RowSet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>
#include <stdexcept>

class TFbConnection;

// A database failure, carrying the database's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, bool busy = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_busy(busy) {}
    const QString &message() const { return m_message; }
    // Another workstation holds or has just changed a row this statement needs: the lock
    // wait gave up. Nothing of the transaction is kept once it is rolled back; the same save
    // can be tried again.
    bool isBusy() const { return m_busy; }

private:
    QString m_message;
    bool m_busy = false;
};

// What the operator reads when a save met another workstation's lock.
QString BusySaveMessage();

// Values bound by name: SqlArgs{{"sid", id}, {"name", text}}. Every parameter of the statement
// must be given and every given name must stand in the statement, so a swapped or forgotten
// value is an error instead of a silently wrong row. Names compare without letter case.
class SqlArgs {
public:
    SqlArgs() = default;
    SqlArgs(std::initializer_list<std::pair<QString, QVariant>> values) : m_values(values) {}
    SqlArgs &add(const QString &name, const QVariant &value)
    {
        m_values.append({name, value});
        return *this;
    }
    const QList<std::pair<QString, QVariant>> &values() const { return m_values; }

private:
    QList<std::pair<QString, QVariant>> m_values;
};

// How a transaction sees rows that other workstations change while it runs.
enum class TransIsolation {
    // Everything as it stood when the transaction began; a row another workstation changed and
    // committed since cannot be changed (an update conflict). What a save reads stays put.
    Snapshot,
    // Each statement sees what is committed when it runs, and reads never wait. A change of a
    // row another workstation holds waits for it; when that one committed, the change fails as
    // an update conflict and, made again, changes the row as it now is. For a save that changes
    // running sums other workstations change too and relies on nothing it read staying put.
    ReadCommitted,
};

class TDBOperator {
public:
    TDBOperator() = default;

    // The name of the connection to use (empty: none); see OpenDatabase.
    void setConnectionName(const QString &name) { m_conn = name; }
    const QString &connectionName() const { return m_conn; }
    bool hasConnection() const;

    // Runs one statement. `execute` true: a statement without rows; false: a query whose rows
    // are copied into `data` (left empty when there is none). Returns false, with no data,
    // when there is no connection. Database errors throw DbError, and so does a parameter of
    // the statement left without a value or a value for a name the statement does not have.
    bool MyExecSQL(const QString &sql, RowSet *data, bool execute, const SqlArgs &args = {});

    // Shorthands.
    RowSet Query(const QString &sql, const SqlArgs &args = {});
    void Exec(const QString &sql, const SqlArgs &args = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant Scalar(const QString &sql, const SqlArgs &args = {});
    // Rows touched by the last Exec.
    int lastAffected() const { return m_affected; }

    void Begintrans(TransIsolation isolation = TransIsolation::Snapshot);
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // How a value travels to the database: its text form, or null.
    static QVariant BindText(const QVariant &v);
    // The statement with every named parameter turned into '?', and the parameter name of
    // each '?' in order. Quoted strings, quoted identifiers and comments are left alone.
    static QString ParseParams(const QString &sql, QStringList *occurrences);

private:
    // Each statement text is prepared once per attachment and run again with new values (a
    // document save runs the same few statements for every line); the attachment keeps them.
    std::shared_ptr<TFbConnection> connection() const;
    QString m_conn;
    int m_affected = -1;
};

// Keeps a transaction open for one save: rolls back unless commit() was reached, also when
// an exception leaves the scope.
class TransGuard {
public:
    explicit TransGuard(TDBOperator &db, TransIsolation isolation = TransIsolation::Snapshot) : m_db(db)
    {
        m_db.Begintrans(isolation);
    }
    ~TransGuard()
    {
        if (!m_done) {
            try { m_db.RollbackTrans(); } catch (...) {}
        }
    }
    void commit() { m_db.CommitTrans(); m_done = true; }
    TransGuard(const TransGuard &) = delete;
    TransGuard &operator=(const TransGuard &) = delete;

private:
    TDBOperator &m_db;
    bool m_done = false;
};
