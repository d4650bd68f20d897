/*
 * A dialog in which the logged-in operator changes their password. The constructor builds two
 * read-only fields for the operator's number and name, three hidden-echo fields for the old
 * password, the new one and its confirmation, and OK and Cancel buttons. FormShow fills the number
 * from HostState and the name from OperName, which the opener must set before showing. save passes
 * the number and the three passwords to ChangePassword and turns the returned status into a
 * message. Only a Done status closes the dialog with accept.
 */
#include "pModPsw.h"

#include "LoginRules.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}
// The operator number and name are display-only: read-only, and with NoFocus so tabbing goes
// straight past them to the password fields.
QLineEdit *infoEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

TModPswFrm::TModPswFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("密码修改"));

    auto *group = new QGroupBox(QStringLiteral("密码修改"), this);
    LumLabeledEdit5 = infoEdit(group, "LumLabeledEdit5");
    LumLabeledEdit1 = infoEdit(group, "LumLabeledEdit1");
    LumLabeledEdit2 = passwordEdit(group, "LumLabeledEdit2");
    LumLabeledEdit3 = passwordEdit(group, "LumLabeledEdit3");
    LumLabeledEdit4 = passwordEdit(group, "LumLabeledEdit4");
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("操作员编号："), LumLabeledEdit5);
    fields->addRow(QStringLiteral("操作员名称："), LumLabeledEdit1);
    fields->addRow(QStringLiteral("旧  密  码："), LumLabeledEdit2);
    fields->addRow(QStringLiteral("新  密  码："), LumLabeledEdit3);
    fields->addRow(QStringLiteral("新密码确认："), LumLabeledEdit4);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, so the user cannot resize it; the
    // minimum width below keeps the form from being too narrow.
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(320);

    connect(Button1, &QPushButton::clicked, this, &TModPswFrm::save);
    // Cancel closes without saving; OK goes through save, which closes only when the change is
    // done.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TModPswFrm::FormShow()
{
    LumLabeledEdit5->setText(HostState().CurOperID);
    LumLabeledEdit1->setText(FOperName);
    LumLabeledEdit2->setFocus();
}

void TModPswFrm::save()
{
    PswChangeStatus st;
    int wait = 0;
    // When GuardSlot returns false the lambda did not finish, so st holds no outcome and nothing
    // is shown.
    if (!GuardSlot(this, [&] {
        // ChangePassword fills wait through the pointer, and the MustWait branch below passes it
        // to PasswordWaitMessage.
        st = ChangePassword(DBOperator(), LumLabeledEdit5->text(), LumLabeledEdit2->text(),
                            LumLabeledEdit3->text(), LumLabeledEdit4->text(), &wait);
    }))
        return;
    switch (st) {
    // After every refusal the dialog stays open and focus goes to the field to retype: the old
    // password for MustWait and a wrong password, the new password for a mismatch.
    case PswChangeStatus::MustWait:
        ShowWarning(this, PasswordWaitMessage(wait));
        LumLabeledEdit2->setFocus();
        return;
    case PswChangeStatus::WrongOldPassword:
        ShowError(this, QStringLiteral("对不起，旧密码不正确！"));
        LumLabeledEdit2->setFocus();
        return;
    case PswChangeStatus::NotConfirmed:
        ShowError(this, QStringLiteral("对不起，新密码不一致！"));
        LumLabeledEdit3->setFocus();
        return;
    case PswChangeStatus::Done:
        ShowInfo(this, QStringLiteral("密码修改完成！"));
        accept();
        return;
    }
}
