#include "pDM.h"

#include "pOffline.h"

#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pKernel.h"
#include "pSchema.h"
#include "pSearchIndex.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>

TDM::TDM(QObject *parent)
    : QObject(parent)
{
}

TDM::~TDM()
{
    CloseDatabase(ConnectionName);
}

void TDM::loaddbcfg()
{
    const TDbConfig c = LoadDbConfig();
    FDBServer = c.server;
    FDBUser = c.userName;
    FDBPsw = c.password;
    FDBName = c.dbName;
}

bool TDM::ConnectDB()
{
    try {
        loaddbcfg();
        const TDbConfig c = LoadDbConfig();
        m_target = c.server.isEmpty() ? LocalDatabasePath()
                                      : QStringLiteral("%1 on server %2").arg(c.dbName, c.server);
        if (c.server.isEmpty()) {
            // The engine would happily create nothing here, but say plainly what is missing.
            const QFileInfo file(m_target);
            if (!file.exists()) {
                m_lastError = QStringLiteral("数据库文件不存在");
                return false;
            }
            if (!file.isFile() || !file.isReadable()) {
                m_lastError = QStringLiteral("没有读取该文件的权限，或它不是文件");
                return false;
            }
        } else if (c.dbName.isEmpty()) {
            m_lastError = QStringLiteral("no database path (dbname) is set for the server");
            return false;
        }
        CloseDatabase(ConnectionName);
        OpenDatabase(ConnectionName, DatabaseTarget(c), DatabaseUser(c), DatabasePassword(c));
        // A damaged file may still attach; reading what the login reads finds it now rather
        // than at the login.
        try {
            ProbeDatabase(ConnectionName);
        } catch (const DbError &e) {
            CloseDatabase(ConnectionName);
            m_lastError = QStringLiteral("数据库文件已损坏或不完整：%1").arg(e.message());
            return false;
        }
        // A database made by an earlier version gets what this one adds before anything
        // reads or writes it; running on half a schema would keep wrong figures.
        try {
            TDBOperator db;
            db.setConnectionName(ConnectionName);
            const QStringList added = UpgradeDatabase(db);
            if (!added.isEmpty())
                qInfo("database brought up to date: %s", qPrintable(added.join(QStringLiteral(", "))));
        } catch (const DbError &e) {
            CloseDatabase(ConnectionName);
            m_lastError = QStringLiteral("数据库结构升级失败（如有其他工作站正在使用，请先关闭后重试）：%1").arg(e.message());
            return false;
        }
        foldSearchStamps();
        return true;
    } catch (const DbError &e) {
        m_lastError = e.message();
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
    } catch (...) {
        m_lastError = QStringLiteral("unknown error");
    }
    return false;
}

bool TDM::ConnectOutbox()
{
    const TDbConfig c = LoadDbConfig();
    const QString outbox = CounterOutboxPath();
    if (c.server.trimmed().isEmpty() || !QFileInfo::exists(outbox))
        return false;
    try {
        CloseDatabase(ConnectionName);
        OpenDatabase(ConnectionName, outbox);
        ProbeDatabase(ConnectionName);
        return true;
    } catch (const DbError &e) {
        CloseDatabase(ConnectionName);
        m_lastError += QStringLiteral("；离线收银数据也打不开：") + e.message();
    }
    return false;
}

void TDM::foldSearchStamps()
{
    // Every change to the catalogue or the members leaves a row for the search to compare; a
    // few thousand are folded into one here, so that comparison stays cheap. Another
    // workstation folding at the same moment makes this one give up until its next start.
    try {
        TDBOperator db;
        db.setConnectionName(ConnectionName);
        PruneSearchStamps(db);
    } catch (const DbError &e) {
        qWarning("search change marks not folded: %s", qPrintable(e.message()));
    }
}

QApplication *TDM::GetApp() { return qobject_cast<QApplication *>(QCoreApplication::instance()); }

quintptr TDM::GetAppHandle()
{
    QWidget *w = QApplication::activeWindow();
    return w ? quintptr(w->winId()) : 0;
}

QString TDM::GetDBConnection() { return ConnectionName; }
QScreen *TDM::GetScreen() { return QGuiApplication::primaryScreen(); }
QString TDM::GetCurOper() { return HostState().CurOperID; }
QString TDM::GetLocalFlag() { return HostState().CurLocalFlag; }
QString TDM::GetCurOperName() { return HostState().CurOperName; }
QString TDM::GetCurShopID() { return HostState().CurShopID; }
bool TDM::IsAdmin() { return HostState().AdminFlag; }
