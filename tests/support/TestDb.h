#pragma once
// A throwaway database made from the schema, opened as a QIBASE connection, for one test.
#include "pDBOperator.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestDb {
public:
    // Creates a fresh database in a temporary folder; the administrator's password is "admin".
    TestDb();
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    const QString &path() const { return m_path; }
    const QString &dir() const { return m_dirPath; }
    const QString &connectionName() const { return m_conn; }
    TDBOperator &db() { return m_db; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dirPath;
    QString m_path;
    QString m_conn;
    TDBOperator m_db;
};

// A folder for a test's own files that lives as long as the test process.
QString TestTempRoot();
