#pragma once
// The process-wide registry of form classes by name. Every library registers the forms
// it offers when it is loaded; any library can then create a form it only knows by name.
#include "corepack_global.h"
#include <QList>
#include <QMetaObject>
#include <QString>
#include <initializer_list>
#include <vector>

class QWidget;
class QDialog;

COREPACK_EXPORT void RegisterFormClass(const QMetaObject *mo);
COREPACK_EXPORT void UnregisterFormClass(const QMetaObject *mo);
COREPACK_EXPORT const QMetaObject *FindFormClass(const QString &className);
// Every class registered now, by class name.
COREPACK_EXPORT QList<const QMetaObject *> RegisteredFormClasses();

// Creates an instance of a registered form class through its invokable
// constructor `T(QWidget *parent)`. Null when the class cannot be created.
COREPACK_EXPORT QDialog *CreateForm(const QMetaObject *mo, QWidget *parent = nullptr);

// Registers a library's form classes for as long as the library stays loaded.
class COREPACK_EXPORT FormClassRegistrar {
public:
    FormClassRegistrar(std::initializer_list<const QMetaObject *> classes);
    ~FormClassRegistrar();
    FormClassRegistrar(const FormClassRegistrar &) = delete;
    FormClassRegistrar &operator=(const FormClassRegistrar &) = delete;

private:
    std::vector<const QMetaObject *> m_classes;
};
