#include "pModuleForms.h"

#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"

#include <QDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <dlfcn.h>
#include <memory>

namespace {

// A command that finds no library, export or class does nothing for the operator; the reason
// goes to this category, so a misspelt key or class name shows at once in the program's output.
// Every library has its own ("vona.modules.TradeDesk"), as every library has its own kernel.
const QLoggingCategory &lcModules()
{
    static const QByteArray name = [] {
        QByteArray library = "vona";
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void *>(&lcModules), &info) && info.dli_fname)
            library = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName().toUtf8();
        return QByteArray("vona.modules.") + library;
    }();
    static const QLoggingCategory category(name.constData());
    return category;
}

} // namespace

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
