/*
 * Runs the login form of the "系统登录" library at start-up and again on re-login, and copies the
 * logged-in operator, their rights and the login time into HostState.
 */
#include "pHostLogin.h"

#include "FormRegistry.h"
#include "MsgBox.h"
#include "pCommon.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pSplash.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <memory>

namespace {

const QString LoginKey = QStringLiteral("系统登录");

// SetInterface then MyGetClass("TLoginFrm") on the login library; null when anything is missing.
const QMetaObject *loginClass(bool *exportsMissing)
{
    // exportsMissing tells a library without the two exports apart from one whose MyGetClass finds
    // no TLoginFrm; only the second case makes LoginHandOff show a warning.
    TModuleTable &mt = ModuleTable();
    auto setIntf = reinterpret_cast<SetInterfaceFn>(mt.Resolve(LoginKey, "SetInterface"));
    auto getClass = reinterpret_cast<MyGetClassFn>(mt.Resolve(LoginKey, "MyGetClass"));
    *exportsMissing = !setIntf || !getClass;
    if (*exportsMissing)
        return nullptr;
    ISysInterface *intf = HostState().SysIntf;
    // SetInterface runs before MyGetClass, so the login library holds the host interface before
    // any of its forms is made.
    setIntf(&intf);
    return getClass(u"TLoginFrm");
}

void takeLogin(QDialog *form)
{
    THostState &hs = HostState();
    hs.CurOperID = form->property("LoginID").toString();
    hs.CurOperName = form->property("LoginName").toString();
    const std::optional<QStringList> rights = LoadOperRights(hs.CurOperID);
    // RightsLoaded is false when the rights could not be read, and the operator then holds an
    // empty rights list.
    hs.RightsLoaded = rights.has_value();
    hs.OperRights = rights.value_or(QStringList());
    // OperatorHandover later reads this time as the start of the shift.
    hs.LoginTime = QDateTime::currentDateTime();
}

} // namespace

bool LoginHandOff(TAnimationSplashForm *splash)
{
    splash->SetText(QStringLiteral("正在打开系统登录......"));
    bool missing = false;
    const QMetaObject *mo = loginClass(&missing);
    if (!mo) {
        splash->CloseSplash(0);
        if (!missing)
            ShowWarning(nullptr, QStringLiteral("无法找到登录模块！"));
        return false;
    }
    splash->CloseSplash(5);
    std::unique_ptr<QDialog> form(CreateForm(mo, nullptr));
    if (!form)
        return false;
    if (form->exec() != QDialog::Accepted)
        return false;
    takeLogin(form.get());
    return true;
}

void ReloginSequence(QWidget *mainWindow)
{
    // Every counter window, whether top-level or inside the main window, is closed before the
    // login, so none stays open under the next operator.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->metaObject()->className() == QByteArrayLiteral("TPosSaleFrm"))
            w->close();
    for (QWidget *w : mainWindow->findChildren<QWidget *>())
        if (w->metaObject()->className() == QByteArrayLiteral("TPosSaleFrm"))
            w->close();
    if (!ModuleTable().contains(LoginKey))
        return;
    mainWindow->hide();
    bool missing = false;
    const QMetaObject *mo = loginClass(&missing);
    if (!mo) {
        mainWindow->show();
        return;
    }
    std::unique_ptr<QDialog> form(CreateForm(mo, nullptr));
    // A cancelled login leaves the previous operator's state untouched.
    if (form && form->exec() == QDialog::Accepted)
        takeLogin(form.get());
    mainWindow->show();
}
