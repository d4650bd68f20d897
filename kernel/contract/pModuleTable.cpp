/*
 * Keeps loaded libraries under caption keys. Load and LoadPath add a key to m_order only the first
 * time it is seen, so keys() lists keys in first-load order. isLoaded and Resolve look the handle
 * up by key.
 */
#include "pModuleTable.h"

#include "pKernel.h"

#include <QFileInfo>

TModuleTable::~TModuleTable()
{
    // Libraries stay loaded until the process ends: the QLibrary objects are dropped
    // without unloading them.
}

bool TModuleTable::Load(const QString &key, const QString &fileBase)
{
    const QString local = AppPath() + fileBase + QStringLiteral(".so");
    // For fileBase "TradeSettle", AppPath()+"TradeSettle.so" is used if that file exists;
    // otherwise the bare name goes to QLibrary's own search.
    auto *lib = new QLibrary(QFileInfo::exists(local) ? local : fileBase);
    if (!lib->load()) {
        delete lib;
        lib = nullptr;
    }
    // Reloading a key keeps its original place in m_order, while insert replaces the stored
    // handle.
    if (!m_libs.contains(key))
        m_order << key;
    m_libs.insert(key, lib);
    return lib != nullptr;
}

bool TModuleTable::LoadPath(const QString &key, const QString &path)
{
    auto *lib = new QLibrary(path);
    if (!lib->load()) {
        delete lib;
        return false;
    }
    if (!m_libs.contains(key))
        m_order << key;
    m_libs.insert(key, lib);
    return true;
}

bool TModuleTable::isLoaded(const QString &key) const
{
    return m_libs.value(key, nullptr) != nullptr;
}

QFunctionPointer TModuleTable::Resolve(const QString &key, const char *symbol) const
{
    QLibrary *lib = m_libs.value(key, nullptr);
    return lib ? lib->resolve(symbol) : nullptr;
}
