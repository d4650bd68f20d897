#pragma once
// A save that changes running sums other workstations change too (stock, points, balances)
// and reads nothing it relies on staying put can run read-committed: each statement sees what
// is committed when it runs and reads never wait. A change of a row another workstation holds
// waits for it; when that one committed, the statement fails as an update conflict and, run
// again, changes the row as it now is. Nothing else of the transaction is lost by that failure.
#include "pDBOperator.h"

// Begins such a transaction on `db`'s attachment. Throws DbError.
void BeginReadCommittedTrans(TDBOperator &db);

// Keeps a read-committed transaction open for one save, as TransGuard does a snapshot one.
class ReadCommittedGuard {
public:
    explicit ReadCommittedGuard(TDBOperator &db) : m_db(db) { BeginReadCommittedTrans(m_db); }
    ~ReadCommittedGuard()
    {
        if (!m_done) {
            try { m_db.RollbackTrans(); } catch (...) {}
        }
    }
    void commit() { m_db.CommitTrans(); m_done = true; }
    ReadCommittedGuard(const ReadCommittedGuard &) = delete;
    ReadCommittedGuard &operator=(const ReadCommittedGuard &) = delete;

private:
    TDBOperator &m_db;
    bool m_done = false;
};
