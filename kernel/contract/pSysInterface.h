#pragma once
// The host services interface: what the host lends every library. The host data module
// implements it; libraries keep a plain pointer (the object lives until the process ends).
#include <QMetaObject>
#include <QString>

class QApplication;
class QScreen;

class ISysInterface {
public:
    virtual QApplication *GetApp() = 0;
    virtual quintptr GetAppHandle() = 0;
    // Name of the one database connection of the process (TFbConnection, OpenDatabase).
    virtual QString GetDBConnection() = 0;
    virtual QScreen *GetScreen() = 0;
    virtual QString GetCurOper() = 0;
    virtual QString GetLocalFlag() = 0;
    virtual QString GetCurOperName() = 0;
    virtual QString GetCurShopID() = 0;
    virtual bool IsAdmin() = 0;

protected:
    ~ISysInterface() = default;
};

// Exports of every module library.
extern "C" {
using SetInterfaceFn = bool (*)(ISysInterface **intf);
using MyGetClassFn = const QMetaObject *(*)(const char16_t *className);
using GetDLLModalNameFn = const char16_t *(*)();
using GetFormClassNameFn = const char16_t *(*)();
}
