/*
 * Runs the member recharge dialog. Choosing a member in the finder fills the shown values and
 * balance and keeps the id in FMemID. Every change to the amount recomputes the gift from FScheme,
 * which FormShow loads. OkClick sends the member, payment mode, amount and remark to Recharge,
 * prints a receipt if asked, then resets the form for the next member. FMemID and FScheme are the
 * state shared by these handlers, and FMemID stays empty until a member is chosen.
 */
#include "pMemFill.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "FormLayout.h"
#include "MemberFinder.h"
#include "MemberUi.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "Report.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemFillFrm::TMemFillFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员充值"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtSearch = new TMemberFinder(this, "edtSearch", TMemberSearch::Contains, TMemberNotFound::Quiet, 500);
    QFont big = edtSearch->font();
    // The search text is enlarged by six points, and the same font is reused for the balance label
    // below.
    big.setPointSize(big.pointSize() + 6);
    edtSearch->setFont(big);
    QGroupBox *search =
        MemberSearchBox(this, QStringLiteral("会员信息查询（输入会员编号、名称、电话按回车键确认查询）"), edtSearch);
    Values = TMemberValues(this, {{QStringLiteral("会员编号："), QStringLiteral("memid"), "lblMemID"},
                                  {QStringLiteral("会员名称："), QStringLiteral("memname"), "lblMemName"},
                                  {QStringLiteral("会员级别："), QStringLiteral("levelname"), "lblLevel"},
                                  {QStringLiteral("联系电话："), QStringLiteral("tel"), "lblTel"}});
    QGroupBox *info = Values.grid().box(QStringLiteral("会员信息"), this);

    auto *money = new QGroupBox(this);
    lblBalance = Value(money, "lblBalance");
    lblBalance->setFont(big);
    lblScheme = Value(money, "lblScheme");
    lblScheme->setWordWrap(true);
    cbMode = Combo(money, "cbMode");
    edtMoney = new TMoneyEdit(money);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    edtMoney->setAllowNegative(false);
    lblGift = Value(money, "lblGift");
    edtRemark = Edit(money, "edtRemark", 200);
    auto *moneyForm = new QFormLayout(money);
    moneyForm->addRow(QStringLiteral("当前账户余额"), lblBalance);
    moneyForm->addRow(QStringLiteral("充值优惠信息"), lblScheme);
    moneyForm->addRow(QStringLiteral("付款方式："), cbMode);
    moneyForm->addRow(QStringLiteral("充值金额："), edtMoney);
    moneyForm->addRow(QStringLiteral("赠送金额："), lblGift);
    moneyForm->addRow(QStringLiteral("备注信息："), edtRemark);

    chkPrint = new QCheckBox(QStringLiteral("打印充值小票"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    const TSaveCancel buttons = AddOkCancel(this, [this] { OkClick(); }, chkPrint);

    auto *top = new QVBoxLayout(this);
    top->addWidget(search);
    auto *middle = new QHBoxLayout;
    middle->addWidget(info);
    middle->addWidget(money, 1);
    top->addLayout(middle);
    top->addLayout(buttons.row);
    resize(640, 360);

    // Picking a member keeps its id for OkClick and fills the values and the balance. The search
    // box then shows the member's name. Focus moves to the amount with its text selected, so
    // typing replaces it.
    connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        FMemID = rs.text(row, QStringLiteral("memid"));
        Values.fill(rs, row);
        lblBalance->setText(Money::fromVariant(rs.value(row, QStringLiteral("balance"))).toCurrencyText());
        edtSearch->setText(rs.text(row, QStringLiteral("memname")));
        edtMoney->setFocus();
        edtMoney->selectAll();
    });
    // The gift label follows every amount change and uses the scheme held in FScheme, which is
    // empty until FormShow has loaded one.
    connect(edtMoney, &TMoneyEdit::valueChanged, this,
            [this](const Money &m) { lblGift->setText(RechargeGift(m, FScheme).toCurrencyText()); });
    // Starts with zero amounts so the balance and gift labels show currency text for zero rather
    // than blank.
    clearMember();
}

void TMemFillFrm::FormShow()
{
    TDBOperator &db = DBOperator();
    FillCombo(cbMode, LoadFillModes(db), QStringLiteral("checkoutID"), QStringLiteral("checkoutname"));
    // Selects the first payment mode when any were loaded, so a recharge has a mode without the
    // user picking one.
    if (cbMode->count() > 0)
        cbMode->setCurrentIndex(0);
    // The scheme is looked up for today's date each time the form is shown. Its remark, or "无"
    // when there is none, is shown as the offer text.
    FScheme = ActiveScheme(db, QDate::currentDate());
    lblScheme->setText(FScheme ? FScheme->yhremark : QStringLiteral("无"));
    edtSearch->setFocus();
}

void TMemFillFrm::clearMember()
{
    FMemID.clear();
    Values.clear();
    // The search text is not touched here; OkClick clears it separately after a recharge.
    lblBalance->setText(Money().toCurrencyText());
    lblGift->setText(Money().toCurrencyText());
    edtMoney->setValue(Money());
    edtRemark->clear();
}

void TMemFillFrm::SearchEnter()
{
    edtSearch->search();
}

void TMemFillFrm::OkClick()
{
    // A throw from Recharge skips the print, the message and the reset, so the chosen member and
    // the amount stay on screen for another try.
    GuardSlot(this, [&] {
        TRechargeInput in;
        in.MemID = FMemID;
        in.CheckoutID = CurrentID(cbMode);
        in.Amount = edtMoney->value();
        in.Remark = edtRemark->text();
        const TRechargeResult r = Recharge(DBOperator(), CurrentWorkContext(), in);
        // By the time printReceipt runs, the recharge call has already returned, and a failed
        // print only raises a warning.
        if (chkPrint->isChecked())
            printReceipt(r.FillCode, in.Amount, r.Gift, r.BalanceAfter);
        // Each figure is written with two decimals. For example, an amount of 100, a gift of 20
        // and a balance of 150 read 100.00, 20.00 and 150.00.
        ShowInfo(this, QStringLiteral("充值完成，本次充值金额：%1元,赠送金额：%2元,当前余额：%3元！")
                           .arg(in.Amount.toFixed(2), r.Gift.toFixed(2), r.BalanceAfter.toFixed(2)));
        clearMember();
        edtSearch->clear();
        // The parent's member list is reloaded so it shows the member after the change.
        ReloadMemberList(ParentFrm());
        edtSearch->setFocus();
    });
}

// Fills the "memfill" report with the result and with the form's current state. It must run before
// clearMember, because it reads FMemID, the member name label and the chosen payment mode.
void TMemFillFrm::printReceipt(const QString &code, Money amount, Money gift, Money balance)
{
    TReport report;
    report.LoadFromFile(QStringLiteral("memfill"));
    report.SetCompanyInfo(LoadCompanyRow(DBOperator()));
    report.SetVariable(QStringLiteral("充值单号"), code);
    report.SetVariable(QStringLiteral("充值日期"), NowText());
    report.SetVariable(QStringLiteral("操作员"), HostState().CurOperName);
    report.SetVariable(QStringLiteral("会员编号"), FMemID);
    report.SetVariable(QStringLiteral("会员名称"), Values.label("lblMemName")->text());
    report.SetVariable(QStringLiteral("付款方式"), cbMode->currentText());
    report.SetVariable(QStringLiteral("充值金额"), QVariant::fromValue(amount));
    report.SetVariable(QStringLiteral("赠送金额"), QVariant::fromValue(gift));
    report.SetVariable(QStringLiteral("卡内余额"), QVariant::fromValue(balance));
    if (!report.Print())
        ShowWarning(this, QStringLiteral("充值已保存，但小票没有打印出来，请检查打印机！"));
}
