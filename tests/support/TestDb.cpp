/*
 * Gives each test a fresh database file in its own temporary folder, opened on a uniquely named
 * connection so that several can be open at once.
 */
#include "TestDb.h"

#include "pSchema.h"

#include <QDir>
#include <QUuid>

QString TestTempRoot()
{
    const QByteArray env = qgetenv("VONA_TEST_TMP");
    // VONA_TEST_TMP, when set, replaces the default root under the system temporary folder.
    const QString root = env.isEmpty() ? QDir::tempPath() + QStringLiteral("/vona-tests") : QString::fromLocal8Bit(env);
    QDir().mkpath(root);
    return root;
}

TestDb::TestDb()
    : m_dir(std::make_unique<QTemporaryDir>(TestTempRoot() + QStringLiteral("/db-XXXXXX")))
{
    m_dirPath = m_dir->path();
    m_path = m_dirPath + QStringLiteral("/vona.fdb");
    CreateDatabase(m_path, QStringLiteral("admin"));
    m_conn = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    OpenDatabase(m_conn, m_path);
    m_db.setConnectionName(m_conn);
}

TestDb::~TestDb()
{
    CloseDatabase(m_conn);
}
