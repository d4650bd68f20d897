#include "pModuleForms.h"

#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"

#include <QDialog>
#include <memory>

QDialog *CreateModuleForm(const QString &key, const QString &className, QWidget *parent)
{
    TModuleTable &mt = ModuleTable();
    auto setIntf = reinterpret_cast<SetInterfaceFn>(mt.Resolve(key, "SetInterface"));
    if (!setIntf)
        return nullptr;
    ISysInterface *intf = HostState().SysIntf;
    setIntf(&intf);
    auto getClass = reinterpret_cast<MyGetClassFn>(mt.Resolve(key, "MyGetClass"));
    if (!getClass)
        return nullptr;
    const QMetaObject *mo = getClass(reinterpret_cast<const char16_t *>(className.utf16()));
    if (!mo)
        return nullptr;
    return CreateForm(mo, parent);
}

void OpenModuleForm(const QString &key, const QString &className, int tag)
{
    std::unique_ptr<QDialog> form(CreateModuleForm(key, className));
    if (!form)
        return;
    form->setProperty("Tag", tag);
    form->exec();
}
