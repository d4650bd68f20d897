// Entry of the host program: one instance, splash, settings, formats, database, module
// libraries, hidden main window, login, then the message loop.
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pDM.h"
#include "pDbConfig.h"
#include "pHostLogin.h"
#include "pKernel.h"
#include "pMainFrm.h"
#include "pModuleTable.h"
#include "pSplash.h"
#include "pSysConfCls.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <cstdio>

namespace {

struct ModuleRow {
    const char16_t *splash;
    const char *file;
    const char16_t *key;
};

const ModuleRow HostModules[] = {
    {u"正在载入系统登录模块......", "LoginDesk", u"系统登录"},
    {u"正在载入基础资料管理模块......", "MasterDesk", u"基础资料"},
    {u"正在载入系统设置模块......", "SysConf", u"系统设置"},
    {u"正在载入前台POS销售模块......", "Pos", u"前台销售"},
    {u"正在载入业务处理模块......", "TradeDesk", u"业务处理"},
    {u"正在载入会员管理模块......", "MemberDesk", u"会员管理"},
    {u"正在载入促销管理模块......", "PromoDesk", u"促销管理"},
    {u"正在载入数据库备份与恢复模块......", "DbKit", u"数据库工具"},
};

// Dates are always "yyyy-MM-dd" and times "HH:mm:ss", whatever the desktop's locale says:
// every stored date text and every date comparison relies on it.
void fixFormats()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace

int main(int argc, char *argv[])
{
    // Only one copy runs: a second one ends at once, silently.
    QLockFile instanceLock(QDir::tempPath() + QStringLiteral("/VONA.lock"));
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock(0))
        return 0;

    QApplication app(argc, argv);
    int rc = 0;
    try {
        TAnimationSplashForm splash;
        splash.StartSplash();
        splash.SetText(QStringLiteral("正在启动......"));
        QApplication::setApplicationName(QStringLiteral("vona"));
        QApplication::setApplicationDisplayName(QStringLiteral("朗鸥商超管理系统"));
        SysConf().LoadSet();
        fixFormats();

        TDM dm(&app);
        HostState().SysIntf = &dm;
        HostState().CurLocalFlag = QStringLiteral("01");

        splash.SetText(QStringLiteral("正在连接数据库......"));
        if (!dm.ConnectDB()) {
            // No window and no message box, but tell whoever started us why.
            std::fprintf(stderr, "vona: cannot open database %s: %s\n", qPrintable(LocalDatabasePath()),
                         qPrintable(dm.lastError()));
            return 1;
        }
        DBOperator().setConnectionName(dm.GetDBConnection());

        for (const ModuleRow &m : HostModules) {
            splash.SetText(QString::fromUtf16(m.splash));
            ModuleTable().Load(QString::fromUtf16(m.key), QString::fromLatin1(m.file));
        }

        TForm1 mainWindow;
        if (!LoginHandOff(&splash))
            return 0;
        mainWindow.show();
        rc = app.exec();
    } catch (const DbError &e) {
        std::fprintf(stderr, "vona: %s\n", qPrintable(e.message()));
        ShowError(nullptr, QStringLiteral("系统运行失败，请检查数据库连接！"));
        rc = 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vona: %s\n", e.what());
        ShowError(nullptr, QStringLiteral("系统运行失败，请检查数据库连接！"));
        rc = 1;
    }
    return rc;
}
