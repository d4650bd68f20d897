/*
 * Keeps a process-wide map from class name to meta-object. FormClassRegistrar fills it as
 * libraries load and empties it as they unload, and CreateForm builds dialogs from it.
 */
#include "FormRegistry.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QWidget>

namespace {
QHash<QString, const QMetaObject *> &registry()
{
    // A function-local static is built on first use, so static registrars in other libraries can
    // register before any other global of this file exists.
    static QHash<QString, const QMetaObject *> r;
    return r;
}
} // namespace

void RegisterFormClass(const QMetaObject *mo)
{
    if (mo)
        registry().insert(QString::fromLatin1(mo->className()), mo);
}

void UnregisterFormClass(const QMetaObject *mo)
{
    if (!mo)
        return;
    auto &r = registry();
    auto it = r.find(QString::fromLatin1(mo->className()));
    // The entry is removed only if it still holds this meta-object. An unload then cannot drop a
    // same-named class registered later.
    if (it != r.end() && it.value() == mo)
        r.erase(it);
}

const QMetaObject *FindFormClass(const QString &className)
{
    return registry().value(className, nullptr);
}

QList<const QMetaObject *> RegisteredFormClasses()
{
    QList<const QMetaObject *> out;
    QStringList names = registry().keys();
    names.sort();
    for (const QString &n : names)
        out << registry().value(n);
    return out;
}

QDialog *CreateForm(const QMetaObject *mo, QWidget *parent)
{
    if (!mo)
        return nullptr;
    QObject *o = mo->newInstance(Q_ARG(QWidget *, parent));
    auto *dlg = qobject_cast<QDialog *>(o);
    // An object that is not a QDialog is deleted, and the caller gets null.
    if (!dlg)
        delete o;
    return dlg;
}

FormClassRegistrar::FormClassRegistrar(std::initializer_list<const QMetaObject *> classes)
    : m_classes(classes)
{
    for (const QMetaObject *mo : m_classes)
        RegisterFormClass(mo);
}

FormClassRegistrar::~FormClassRegistrar()
{
    for (const QMetaObject *mo : m_classes)
        UnregisterFormClass(mo);
}
