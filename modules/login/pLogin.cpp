/*
 * A login dialog with a painted banner over the operator number, a read-only name filled in by
 * looking the number up when its editing ends, the password, and two boxes for remembering the
 * number and the password. On showing, the remembered values are filled in. The login button first
 * checks the workstation throttle, then calls CheckLogin and feeds the outcome back to the
 * throttle. On success it logs the login, keeps the identifier, name and isdef value in FLoginID,
 * FLoginName and FIsDefOper, saves what the boxes ask for and accepts.
 */
#include "pLogin.h"

#include "LoginMemory.h"
#include "LoginRules.h"
#include "MsgBox.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class LoginBanner : public QWidget {
public:
    explicit LoginBanner(QWidget *parent) : QWidget(parent) { setFixedHeight(103); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient runs from the top-left corner to the bottom-right corner of the banner.
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
        g.setColorAt(1, QColor(0x6f, 0xb1, 0xe8));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPixelSize(26);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The title is left-aligned 24 pixels from the left edge and centred vertically.
        p.drawText(rect().adjusted(24, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("朗鸥商超管理系统"));
    }
};

} // namespace

TLoginFrm::TLoginFrm(QWidget *parent)
    : TBaseForm(parent)
{
    // A top-level dialog of its own, so that it shows while the main window is still hidden.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("系统登录"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    txtOperID = new QLineEdit(this);
    txtOperID->setObjectName(QStringLiteral("txtOperID"));
    txtOperID->setToolTip(QStringLiteral("输入操作员编号按回车键确认"));
    txtOperName = new QLineEdit(this);
    txtOperName->setObjectName(QStringLiteral("txtOperName"));
    txtOperName->setReadOnly(true);
    txtOperName->setFocusPolicy(Qt::NoFocus);
    QPalette pal = txtOperName->palette();
    // The name field is drawn in the tool tip colours of the current palette.
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    txtOperName->setPalette(pal);
    txtPsw = new QLineEdit(this);
    txtPsw->setObjectName(QStringLiteral("txtPsw"));
    txtPsw->setEchoMode(QLineEdit::Password);
    txtPsw->setProperty("ownEnter", true);
    CheckBox1 = new QCheckBox(QStringLiteral("记住操作员编号"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("记住操作员密码"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = new QPushButton(QStringLiteral("登录"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员编号："), txtOperID);
    form->addRow(QStringLiteral("操作员名称："), txtOperName);
    form->addRow(QStringLiteral("操作员密码："), txtPsw);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox2);
    boxes->addStretch();
    form->addRow(QString(), boxes);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 12, 24, 12);
    body->addLayout(form);
    body->addLayout(buttons);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new LoginBanner(this));
    top->addLayout(body);
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);

    // The name field is left out of the tab chain; it takes no focus anyway.
    setTabOrder(txtOperID, txtPsw);
    setTabOrder(txtPsw, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, Button1);
    setTabOrder(Button1, Button2);

    connect(txtOperID, &QLineEdit::editingFinished, this, &TLoginFrm::lookUpOperator);
    // click() does nothing while Button1 is disabled, so Enter cannot start a second check while
    // one is running.
    connect(txtPsw, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    connect(Button1, &QPushButton::clicked, this, &TLoginFrm::login);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoginFrm::FormShow()
{
    txtOperID->setFocus();
    const TRememberedLogin kept = LoadRememberedLogin();
    if (kept.operID) {
        CheckBox1->setChecked(true);
        txtOperID->setText(*kept.operID);
        // setText does not emit editingFinished, so the name is looked up here directly; the focus
        // then moves on to the first field still to fill.
        lookUpOperator();
        txtPsw->setFocus();
    }
    if (kept.password) {
        CheckBox2->setChecked(true);
        txtPsw->setText(*kept.password);
        Button1->setFocus();
    }
}

void TLoginFrm::lookUpOperator()
{
    // Cleared first, so a failed look-up leaves the name empty, which login treats as an unknown
    // number.
    txtOperName->clear();
    GuardSlot(this, [&] {
        const std::optional<TOperRow> row = FindOperator(DBOperator(), txtOperID->text());
        txtOperName->setText(row ? row->operName : QString());
    });
}

void TLoginFrm::login()
{
    // Locked for the whole check, so a second click cannot log in twice.
    Button1->setEnabled(false);
    // Its destructor enables the button again however the slot ends, including the early returns
    // inside the lambda.
    struct Unlock {
        QPushButton *b;
        ~Unlock() { b->setEnabled(true); }
    } unlock{Button1};

    GuardSlot(this, [&] {
        // Guessing passwords is slowed down: after a run of failures each try waits a little.
        const int wait = LoginThrottle().secondsToWait(LoginClockMs());
        if (wait > 0) {
            ShowWarning(this, QStringLiteral("登录失败次数过多，请等待 %1 秒后再试！").arg(wait));
            txtPsw->setFocus();
            return;
        }
        LoginResult r;
        // When the name shown is blank, the number is logged as unknown and no password is
        // checked; r keeps its default UnknownOperator status.
        if (txtOperName->text().trimmed().isEmpty())
            RecordFailedLogin(DBOperator(), txtOperID->text(), r.status);
        else
            r = CheckLogin(DBOperator(), txtOperID->text(), txtPsw->text());
        if (r.status == LoginStatus::MustWait) {
            // this operator's run of wrong passwords, kept in the database
            ShowWarning(this, QStringLiteral("登录失败次数过多，请等待 %1 秒后再试！").arg(r.waitSeconds));
            txtPsw->setFocus();
            return;
        }
        // MustWait returned above, so only a real comparison or an unknown number moves the
        // throttle: a success resets it, and anything else adds a failure.
        if (r.status == LoginStatus::Ok)
            LoginThrottle().succeeded();
        else
            LoginThrottle().failed(LoginClockMs());
        if (r.status == LoginStatus::UnknownOperator) {
            txtOperName->clear();
            ShowError(this, QStringLiteral("请输入正确的操作员编号！"));
            txtOperID->setFocus();
            return;
        }
        if (r.status == LoginStatus::WrongPassword) {
            ShowError(this, QStringLiteral("操作员密码不正确！"));
            txtPsw->setFocus();
            return;
        }
        WriteSysLog(DBOperator(), r.operID, QStringLiteral("操作员登录系统！"));
        // FLoginID is the typed identifier, trimmed.
        FLoginID = r.operID;
        FLoginName = r.operName;
        FIsDefOper = r.isDef;
        // Failing to keep the password is only a warning; the login still succeeds.
        if (!SaveRememberedLogin(CheckBox1->isChecked(), FLoginID, CheckBox2->isChecked(), txtPsw->text().trimmed()))
            ShowWarning(this, QStringLiteral("本机没有可用的密钥环，无法记住密码，下次登录时请重新输入。"));
        accept();
    });
}
