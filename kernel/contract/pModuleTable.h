#pragma once
// A library's table of loaded libraries, keyed by a caption such as "业务处理".
#include "pSysInterface.h"

#include <QLibrary>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

class TModuleTable {
public:
    TModuleTable() = default;
    ~TModuleTable();
    TModuleTable(const TModuleTable &) = delete;
    TModuleTable &operator=(const TModuleTable &) = delete;

    // Loads `fileBase` (bare name, e.g. "TradeSettle") from AppPath first, then the system
    // search path, and stores it under `key`. A library that fails to load is stored all the
    // same, without a handle. Returns whether it loaded.
    bool Load(const QString &key, const QString &fileBase);
    // Loads a library by its full path (plug-ins).
    bool LoadPath(const QString &key, const QString &path);

    bool contains(const QString &key) const { return m_libs.contains(key); }
    bool isLoaded(const QString &key) const;
    QStringList keys() const { return m_order; }
    // An export of the library stored under `key`, or null.
    QFunctionPointer Resolve(const QString &key, const char *symbol) const;

private:
    QMap<QString, QLibrary *> m_libs; // null: not loaded
    QStringList m_order;
};
