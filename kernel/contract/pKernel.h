#pragma once
// Per-library kernel state. Every binary links its own copy of the kernel, so each library
// has its own AppPath, module table, database helper and settings object, created in that
// order on first use and freed when the library goes away.
#include "pSysInterface.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDBOperator;
class TSysConfCls;
class TModuleTable;

// Folder of the program (with a trailing '/'). The environment variable VONA_APPPATH
// overrides it, so that tests can run a library against a program folder of their own.
const QString &AppPath();
TModuleTable &ModuleTable();
TDBOperator &DBOperator();
TSysConfCls &SysConf();

// Host state as this library last saw it (copied in by SetInterface).
struct THostState {
    QString CurOperID = QStringLiteral("000");
    QString CurOperName;
    QString CurLocalFlag = QStringLiteral("01");
    QString CurShopID = QStringLiteral("001");
    bool AdminFlag = false;
    QStringList OperRights;
    bool RightsLoaded = false; // false: the operator's row was not found, nothing coded is allowed
    QDateTime LoginTime;
    ISysInterface *SysIntf = nullptr;
};
THostState &HostState();

// What a library takes over in SetInterface besides the connection and the interface.
enum TakeFlag {
    TakeOper = 1,
    TakeOperName = 2,
    TakeLocalFlag = 4,
    TakeShopID = 8,
    ReloadRights = 16,
    ReloadSettings = 32,
};

// The common body of every library's SetInterface export: never throws, false on failure.
bool AcceptInterface(ISysInterface **intf, int takeFlags) noexcept;

// Defines the two exports of a module library.
#define VONA_MODULE_EXPORTS(takeFlags)                                                          \
    extern "C" Q_DECL_EXPORT bool SetInterface(ISysInterface **intf)                            \
    {                                                                                           \
        return AcceptInterface(intf, (takeFlags));                                              \
    }                                                                                           \
    extern "C" Q_DECL_EXPORT const QMetaObject *MyGetClass(const char16_t *className)           \
    {                                                                                           \
        return className ? FindFormClass(QString::fromUtf16(className)) : nullptr;              \
    }
