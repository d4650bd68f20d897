/*
 * Keeps this library's kernel objects in one function-local static, built on the first call to any
 * accessor. Members are constructed in declaration order: path, module table, database helper,
 * settings read from setup.ini under the path, then host state. AcceptInterface copies what the
 * host hands over into that state.
 */
#include "pKernel.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pModuleTable.h"
#include "pSysConfCls.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

QString findAppPath()
{
    // A non-empty VONA_APPPATH wins and is made absolute. Every return ends in '/', so callers can
    // append file names such as "setup.ini" directly.
    const QByteArray env = qgetenv("VONA_APPPATH");
    if (!env.isEmpty()) {
        QString p = QDir(QString::fromLocal8Bit(env)).absolutePath();
        return p.endsWith(u'/') ? p : p + u'/';
    }
    // The folder of the program file, found without an application object.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // Follows the /proc/self/exe link to the program's folder. Where that entry does not exist, it
    // falls back to the current directory.
    QString p = exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath() : QDir::currentPath();
    return p.endsWith(u'/') ? p : p + u'/';
}

// The four objects, created in their fixed order on first use of any of them.
struct KernelObjects {
    QString appPath = findAppPath();
    TModuleTable modules;
    TDBOperator db;
    // The settings are built from `appPath`, which must be declared above them so it is set first.
    TSysConfCls settings{appPath + QStringLiteral("setup.ini")};
    THostState state;
};

KernelObjects &objects()
{
    // A function-local static is created once, on the first call, and C++ guarantees that creation
    // runs only once even when threads race.
    static KernelObjects k;
    return k;
}

} // namespace

const QString &AppPath() { return objects().appPath; }
TModuleTable &ModuleTable() { return objects().modules; }
TDBOperator &DBOperator() { return objects().db; }
TSysConfCls &SysConf() { return objects().settings; }
THostState &HostState() { return objects().state; }

bool AcceptInterface(ISysInterface **intf, int takeFlags) noexcept
{
    try {
        if (!intf || !*intf)
            return false;
        ISysInterface *i = *intf;
        THostState &hs = HostState();
        hs.SysIntf = i;
        // The connection name is always taken; the flags choose the rest.
        DBOperator().setConnectionName(i->GetDBConnection());
        if (takeFlags & TakeOper)
            hs.CurOperID = i->GetCurOper();
        if (takeFlags & TakeOperName)
            hs.CurOperName = i->GetCurOperName();
        if (takeFlags & TakeLocalFlag)
            hs.CurLocalFlag = i->GetLocalFlag();
        if (takeFlags & TakeShopID)
            hs.CurShopID = i->GetCurShopID();
        if (takeFlags & ReloadSettings)
            SysConf().LoadSet();
        // Rights are read for CurOperID after TakeOper may have replaced it. When no row is found
        // the list is empty and RightsLoaded is false.
        if (takeFlags & ReloadRights) {
            std::optional<QStringList> rights = LoadOperRights(hs.CurOperID);
            hs.RightsLoaded = rights.has_value();
            hs.OperRights = rights.value_or(QStringList());
        }
        return true;
    } catch (...) {
        return false;
    }
}
