#include "pLockSys.h"

#include "LoginRules.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLockSysFrm::TLockSysFrm(QWidget *parent)
    : TBaseForm(parent)
{
    // No close box: the title bar offers no way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("系统锁定"));

    auto *group = new QGroupBox(QStringLiteral("请输入正确的密码解锁"), this);
    FGroup = group;
    LumLabeledEdit5 = new QLineEdit(group);
    LumLabeledEdit5->setObjectName(QStringLiteral("LumLabeledEdit5"));
    LumLabeledEdit5->setReadOnly(true);
    LumLabeledEdit5->setFocusPolicy(Qt::NoFocus);
    LumLabeledEdit1 = new QLineEdit(group);
    LumLabeledEdit1->setObjectName(QStringLiteral("LumLabeledEdit1"));
    LumLabeledEdit1->setReadOnly(true);
    LumLabeledEdit1->setFocusPolicy(Qt::NoFocus);
    LumLabeledEdit2 = new QLineEdit(group);
    LumLabeledEdit2->setObjectName(QStringLiteral("LumLabeledEdit2"));
    LumLabeledEdit2->setEchoMode(QLineEdit::Password);
    // Enter on the password unlocks at once.
    LumLabeledEdit2->setProperty("ownEnter", true);
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("操作员编号："), LumLabeledEdit5);
    fields->addRow(QStringLiteral("操作员名称："), LumLabeledEdit1);
    fields->addRow(QStringLiteral("操作员密码："), LumLabeledEdit2);

    Button1 = new QPushButton(QStringLiteral("解锁"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto *top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
    // The layout fixes the dialog to the size of its content, so it cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(320);

    connect(LumLabeledEdit5, &QLineEdit::textChanged, this, &TLockSysFrm::loadOperator);
    connect(Button1, &QPushButton::clicked, this, &TLockSysFrm::unlock);
    connect(LumLabeledEdit2, &QLineEdit::returnPressed, this, &TLockSysFrm::unlock);
}

void TLockSysFrm::FormShow()
{
    hideOtherWindows();
    FLockedOperID = HostState().CurOperID;
    // setText emits textChanged when the text changes, so loadOperator runs here and FRowMissing
    // is set before it is tested below.
    LumLabeledEdit5->setText(FLockedOperID);
    if (FRowMissing) {
        // The operator's row has gone: open the number for a stand-in instead of a dead end.
        FStandIn = true;
        FGroup->setTitle(QStringLiteral("当前操作员已不存在，请由有操作员管理权限的操作员解锁"));
        LumLabeledEdit5->clear();
        LumLabeledEdit5->setReadOnly(false);
        LumLabeledEdit5->setFocusPolicy(Qt::StrongFocus);
        LumLabeledEdit5->setFocus();
        return;
    }
    LumLabeledEdit2->setFocus();
}

void TLockSysFrm::loadOperator()
{
    // Reset first, so a look-up that does not finish leaves no stale password behind; FRowMissing
    // then keeps its last value.
    FPsw.reset();
    // Without the stored password nothing may unlock; the next try reads it again.
    GuardSlot(this, [&] {
        const std::optional<TOperRow> row = FindOperator(DBOperator(), LumLabeledEdit5->text());
        LumLabeledEdit1->setText(row ? row->operName : QString());
        // An operator whose row has gone cannot unlock with an empty password.
        if (row)
            FPsw = row->psw;
        FRowMissing = !row;
    });
}

void TLockSysFrm::unlock()
{
    if (FStandIn) {
        StandInUnlock r = StandInUnlock::UnknownOperator;
        int wait = 0;
        // When GuardSlot reports failure the slot returns without a message of its own.
        if (!GuardSlot(this, [&] {
                r = CheckStandInUnlock(DBOperator(), LumLabeledEdit5->text(), LumLabeledEdit2->text(), FLockedOperID, &wait);
            }))
            return;
        switch (r) {
        case StandInUnlock::Ok:
            accept();
            return;
        case StandInUnlock::MustWait:
            ShowWarning(this, PasswordWaitMessage(wait));
            LumLabeledEdit2->setFocus();
            return;
        case StandInUnlock::UnknownOperator:
            ShowError(this, QStringLiteral("请输入正确的操作员编号！"));
            LumLabeledEdit5->setFocus();
            LumLabeledEdit5->selectAll();
            return;
        case StandInUnlock::NoRight:
            ShowError(this, QStringLiteral("该操作员没有操作员管理权限，不能代为解锁！"));
            LumLabeledEdit5->setFocus();
            LumLabeledEdit5->selectAll();
            return;
        case StandInUnlock::WrongPassword:
            // WrongPassword falls through to the shared message below the switch.
            break;
        }
        ShowError(this, QStringLiteral("密码不正确，请重新输入！"));
        LumLabeledEdit2->setFocus();
        LumLabeledEdit2->selectAll();
        return;
    }
    // The normal path needs the cached password: one more look-up is tried before giving up,
    // reading the same number the screen opened with.
    if (!FPsw) {
        loadOperator();
        if (!FPsw) {
            ShowError(this, QStringLiteral("找不到当前操作员，无法解锁！"));
            return;
        }
    }
    TPasswordTry t;
    if (!GuardSlot(this, [&] { t = CheckUnlock(DBOperator(), FLockedOperID, *FPsw, LumLabeledEdit2->text()); }))
        return;
    // A Wait verdict compared nothing, so only a warning is shown and the typed text is left in
    // place.
    if (t.Verdict == TPasswordVerdict::Wait) {
        ShowWarning(this, PasswordWaitMessage(t.WaitSeconds));
        LumLabeledEdit2->setFocus();
        return;
    }
    if (t.Verdict == TPasswordVerdict::Wrong) {
        ShowError(this, QStringLiteral("密码不正确，请重新输入！"));
        LumLabeledEdit2->setFocus();
        LumLabeledEdit2->selectAll();
        return;
    }
    accept();
}

// Nothing of the operator's work stays readable behind the lock: the program's other windows
// go away until the screen is unlocked.
void TLockSysFrm::hideOtherWindows()
{
    // Only visible plain windows and dialogs are hidden; popups, tool tips and other window types
    // are left alone. Each hidden window is remembered for showOtherWindows.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        FHidden.append(w);
        w->hide();
    }
}

void TLockSysFrm::showOtherWindows()
{
    // A QPointer becomes null for a window deleted while hidden, and that window is skipped.
    for (const QPointer<QWidget> &w : std::as_const(FHidden))
        if (w)
            w->show();
    FHidden.clear();
}

void TLockSysFrm::done(int result)
{
    // accept() ends up here, so the hidden windows come back before the dialog itself closes.
    showOtherWindows();
    TBaseForm::done(result);
}

void TLockSysFrm::reject()
{
    // Escape and every other way of giving up leave the screen locked.
}

void TLockSysFrm::closeEvent(QCloseEvent *event)
{
    // This replaces QDialog's close handling, which would reject; a close before acceptance is
    // ignored, so the window system cannot dismiss the lock.
    if (result() == QDialog::Accepted)
        event->accept();
    else
        event->ignore();
}
