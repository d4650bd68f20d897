#include "pModuleForms.h"

#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"

#include <QDialog>
#include <QLoggingCategory>
#include <memory>

// A command that finds no library, export or class does nothing for the operator; the reason
// goes here, so a misspelt key or class name shows at once in the program's output.
namespace {
Q_LOGGING_CATEGORY(lcModules, "vona.modules")
}

QDialog *CreateModuleForm(const QString &key, const QString &className, QWidget *parent)
{
    TModuleTable &mt = ModuleTable();
    if (!mt.isLoaded(key)) {
        qCWarning(lcModules).noquote() << (mt.contains(key) ? "the library under" : "no library under") << key
                                       << (mt.contains(key) ? "did not load; cannot open" : "to open") << className;
        return nullptr;
    }
    auto setIntf = reinterpret_cast<SetInterfaceFn>(mt.Resolve(key, "SetInterface"));
    if (!setIntf) {
        qCWarning(lcModules).noquote() << "the library under" << key << "has no SetInterface; cannot open" << className;
        return nullptr;
    }
    ISysInterface *intf = HostState().SysIntf;
    setIntf(&intf);
    auto getClass = reinterpret_cast<MyGetClassFn>(mt.Resolve(key, "MyGetClass"));
    if (!getClass) {
        qCWarning(lcModules).noquote() << "the library under" << key << "has no MyGetClass; cannot open" << className;
        return nullptr;
    }
    const QMetaObject *mo = getClass(reinterpret_cast<const char16_t *>(className.utf16()));
    if (!mo) {
        qCWarning(lcModules).noquote() << "no form class" << className << "is registered (asked of" << key << ")";
        return nullptr;
    }
    QDialog *form = CreateForm(mo, parent);
    if (!form)
        qCWarning(lcModules).noquote() << "the form class" << className << "cannot be created";
    return form;
}

void OpenModuleForm(const QString &key, const QString &className, int tag)
{
    std::unique_ptr<QDialog> form(CreateModuleForm(key, className));
    if (!form)
        return;
    form->setProperty("Tag", tag);
    form->exec();
}
