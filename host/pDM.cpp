#include "pDM.h"

#include "pDBOperator.h"
#include "pDbConfig.h"
#include "pKernel.h"
#include "pSchema.h"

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
            if (!QFileInfo::exists(m_target)) {
                m_lastError = QStringLiteral("database file not found");
                return false;
            }
        } else if (c.dbName.isEmpty()) {
            m_lastError = QStringLiteral("no database path (dbname) is set for the server");
            return false;
        }
        CloseDatabase(ConnectionName);
        OpenDatabase(ConnectionName, DatabaseTarget(c), DatabaseUser(c), DatabasePassword(c));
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
