/*
 * Pays or collects the open amount of one document, split over one or several payment modes, with
 * an optional discount and an optional printed ticket. The caller sets the document with
 * SetDocument before the form is shown; FormShow then loads the payment modes for the purchase or
 * sale side, the staff list and the default staff. A TSinglePaySession holds the running figures.
 * Each Enter in the amount box adds a share in the chosen mode, and refresh copies the session's
 * tendered, discount, pay and change amounts and its shares back into the boxes and the grid.
 * Confirm stores the shares through PaySingleDocument and can preview a ticket that FillTicket
 * fills.
 */
#include "pSinglePayMoeny.h"

#include "DataGrid.h"
#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "OtherIORules.h"
#include "Report.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pModuleForms.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The payment ticket: a 57 mm slip printed on the receipt printer.
const char *TicketTemplate = R"(<html><head><meta charset="utf-8">
<meta name="page" content="width: 57mm; height: 120mm; margin: 5mm">
<style>body { font-size: 8pt; } .c { text-align: center; }</style></head><body>
<div class="c">{{标题}}</div>
<div class="c" style="border: 1px dashed black"><u>结    算    单</u></div>
<div>----------帐务信息----------</div>
<div>{{名称}}</div>
<div>单据编号：{{单据编号}}</div>
<div>单据金额：{{单据金额}}</div>
<div>已付金额：{{已付金额}}</div>
<div>未付金额：{{未付金额}}</div>
<div>-------本次支付信息-------</div>
<div>本次支付：{{支付金额}}</div>
<div>优惠金额：{{优惠金额}}</div>
<div>{{找零}}</div>
<div>..............................</div>
<div>打印日期：{{打印日期}}</div>
<div>打印时间：{{打印时间}}</div>
<div>操 作 员：{{操作员}}</div>
<div>..............................</div>
</body></html>)";

// Every money box accepts negatives because a return's open amount can be below zero (see
// EnterAmount). Read-only boxes also drop out of keyboard focus, so Tab skips them.
TMoneyEdit *MoneyBox(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new TMoneyEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setAllowNegative(true);
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

} // namespace

TSinglePayMoneyFrm::TSinglePayMoneyFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("付款单"));
    auto *g = new QGridLayout;
    // The document fields are read-only and unfocusable; only SetDocument writes them.
    auto ro = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    edtCode = ro("edtCode");
    edtCsid = ro("edtCsid");
    edtType = ro("edtType");
    edtName = ro("edtName");
    lblName = new QLabel(QStringLiteral("会员名称："), this);
    ceBill = MoneyBox(this, "ceBill", true);
    ceUnpaid = MoneyBox(this, "ceUnpaid", true);
    DBL_Mode = new QComboBox(this);
    DBL_Mode->setObjectName(QStringLiteral("DBL_Mode"));
    // Tendered and discount are never typed in. They change only through the session, the discount
    // through the F4 window.
    ceTendered = MoneyBox(this, "ceTendered", true);
    ceDiscount = MoneyBox(this, "ceDiscount", true);
    cePay = MoneyBox(this, "cePay", false);
    cePay->setProperty("ownEnter", true);
    ceChange = MoneyBox(this, "ceChange", true);
    DBL_Staff = new TLookupCombo(this);
    DBL_Staff->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("经办人"));
    DBL_Staff->setObjectName(QStringLiteral("DBL_Staff"));
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    edtRemark->setMaxLength(200);
    chkDeposit = new QCheckBox(QStringLiteral("找零转存预付 [F6]"), this);
    chkDeposit->setEnabled(false);
    chkPrint = new QCheckBox(QStringLiteral("打印票据 [F7]"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    int row = 0;
    // An empty label puts the shared lblName in place of a new label, so FormShow can switch that
    // caption between member and supplier.
    auto add = [&](const QString &label, QWidget *w, int col = 0) {
        g->addWidget(label.isEmpty() ? static_cast<QWidget *>(lblName) : new QLabel(label, this), row, col);
        g->addWidget(w, row, col + 1);
    };
    add(QStringLiteral("单据编号："), edtCode);
    add(QStringLiteral("编    号："), edtCsid, 2);
    ++row;
    add(QStringLiteral("单据类型："), edtType);
    add(QString(), edtName, 2);
    ++row;
    add(QStringLiteral("单据金额："), ceBill);
    add(QStringLiteral("未付金额："), ceUnpaid, 2);
    ++row;
    add(QStringLiteral("结帐方式："), DBL_Mode);
    add(QStringLiteral("实付金额："), ceTendered, 2);
    ++row;
    add(QStringLiteral("支付金额："), cePay);
    add(QStringLiteral("优惠金额："), ceDiscount, 2);
    ++row;
    add(QStringLiteral("找    零："), ceChange);
    add(QStringLiteral("经 办 人："), DBL_Staff, 2);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("备注信息："), this), row, 0);
    // The remark spans the three columns to the right of its label.
    g->addWidget(edtRemark, row, 1, 1, 3);

    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({TGridColumn(QStringLiteral("PayMode"), QStringLiteral("支付方式")).footerLabel(QStringLiteral("合计：")),
                           TGridColumn(QStringLiteral("PayMoney"), QStringLiteral("金额"), QStringLiteral("0.00")).money().sum()});
    DBGridEh1->setFocusPolicy(Qt::NoFocus);
    DBGridEh1->setMinimumHeight(110);

    auto *hints = new QLabel(QStringLiteral("F2、选择结帐方式　F3、支付金额　F4、优惠金额　F5、经办人"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkDeposit);
    checks->addWidget(chkPrint);
    checks->addStretch();
    checks->addWidget(btnOK);
    checks->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addWidget(DBGridEh1);
    main->addWidget(hints);
    main->addLayout(checks);

    // The dialog closes only when Confirm stored the payment; on any refusal it stays open with
    // the message shown.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &TSinglePayMoneyFrm::reject);
    // After a payment mode is picked, focus moves to the amount so it can be typed at once.
    connect(DBL_Mode, &QComboBox::activated, this, [this] { cePay->setFocus(); });
    // Each edit updates the session's pending amount and the shown change immediately, before
    // Enter turns the amount into a share.
    connect(cePay, &TMoneyEdit::valueChanged, this, [this](const Money &m) {
        FSession.SetPayMoney(m);
        ceChange->setValue(FSession.Change());
    });
}

void TSinglePayMoneyFrm::SetDocument(const QString &code, const QString &partnerID, const QString &partnerName,
                                     const QString &type, Money billMoney, Money unpaid)
{
    FCode = code;
    FPartnerID = partnerID;
    FType = type;
    edtCode->setText(code);
    edtCsid->setText(partnerID);
    edtType->setText(type);
    edtName->setText(partnerName);
    ceBill->setValue(billMoney);
    ceUnpaid->setValue(unpaid);
    // A fresh session replaces the old one, so shares entered for an earlier document are dropped.
    FSession = TSinglePaySession(billMoney, unpaid);
}

void TSinglePayMoneyFrm::FormShow()
{
    // A document type containing 采购 (purchase) is paid to a supplier. Any other type is treated as
    // the sale side, both for this caption and for the payment mode family below.
    lblName->setText(FType.contains(QStringLiteral("采购")) ? QStringLiteral("供货商：") : QStringLiteral("会员名称："));
    TDBOperator &db = DBOperator();
    for (const TPayModeRow &m : PayModes(db, FType.contains(QStringLiteral("采购")) ? TTransFamily::Purchase : TTransFamily::Sale))
        DBL_Mode->addItem(m.CheckOutName, m.CheckOutID);
    DBL_Staff->setRows(KeyNamePairs(ActiveStaff(db), QStringLiteral("StaffID"), QStringLiteral("StaffName")));
    DBL_Staff->setCurrentKey(DefaultStaffID(db));
    refresh();
    cePay->setFocus();
}

void TSinglePayMoneyFrm::refresh()
{
    ceTendered->setValue(FSession.Tendered());
    ceDiscount->setValue(FSession.Discount());
    {
        // The blocker keeps valueChanged from feeding this value straight back into SetPayMoney
        // while the box is synced from the session.
        const QSignalBlocker b(cePay);
        cePay->setValue(FSession.PayMoney());
    }
    ceChange->setValue(FSession.Change());
    RowSet rs;
    // PMID carries the mode ID in the row set even though the grid shows only the mode name and
    // amount.
    rs.columns = {QStringLiteral("PMID"), QStringLiteral("PayMode"), QStringLiteral("PayMoney")};
    for (const TPayShare &s : FSession.Shares())
        rs.rows.append({s.ModeID, s.ModeName, QVariant::fromValue(s.Amount)});
    DBGridEh1->setRowSet(rs);
}

void TSinglePayMoneyFrm::EnterAmount()
{
    const Money a = cePay->value();
    // The amount reaches the session before the checks below, so a refused amount still stands as
    // the pending value.
    FSession.SetPayMoney(a);
    // A zero amount means no further share, so focus moves on to the staff choice.
    if (a.isZero()) {
        DBL_Staff->setFocus();
        return;
    }
    // A payment goes the way the open amount does: money to a supplier for a purchase, back
    // from it for a return.
    if ((FSession.Unpaid() >= Money()) != (a >= Money()) || a > MaxPayAmount || -a > MaxPayAmount) {
        // When an amount fails both checks, the size message wins over the sign message.
        ShowError(this, a > MaxPayAmount || -a > MaxPayAmount ? QStringLiteral("金额太大，请检查输入！")
                                                              : QStringLiteral("支付金额的正负与未付金额不符！"));
        cePay->setFocus();
        return;
    }
    if (DBL_Mode->currentIndex() < 0) {
        ShowError(this, QStringLiteral("请选择结帐方式！"));
        DBL_Mode->setFocus();
        return;
    }
    // The share is booked under the chosen mode's ID and name, then refresh shows the new totals
    // and grid row.
    FSession.Enter(DBL_Mode->currentData().toString(), DBL_Mode->currentText());
    refresh();
}

bool TSinglePayMoneyFrm::Confirm()
{
    // A staff member is required before anything else is checked.
    if (DBL_Staff->currentKey().isEmpty()) {
        ShowError(this, QStringLiteral("请选择经手人！"));
        DBL_Staff->setFocus();
        return false;
    }
    // An amount typed but not yet entered is entered here, so pressing Enter before 确定 is not
    // needed. A box still non-zero after the call is treated as a refused entry, and saving stops.
    if (!cePay->value().isZero()) {
        EnterAmount();
        if (!cePay->value().isZero())
            return false;
    }
    // With no shares at all, there is nothing to store.
    if (FSession.Tendered().isZero()) {
        ShowError(this, QStringLiteral("请填写金额！！"));
        cePay->setFocus();
        return false;
    }
    TSinglePayInput in;
    in.TransCode = FCode;
    in.Shares = FSession.Shares();
    in.Discount = FSession.Discount();
    in.Tendered = FSession.Tendered();
    in.StaffID = DBL_Staff->currentKey();
    in.Remark = edtRemark->text();
    TPayResult r;
    // If PaySingleDocument fails inside GuardSlot, the form stays open and nothing below runs.
    if (!GuardSlot(this, [&] { r = PaySingleDocument(DBOperator(), CurrentWorkContext(), in); }))
        return false;
    FPayCode = r.PayCode;
    FChangeAtSave = FSession.Change();
    // The ticket is previewed only after the payment is stored, and with the pay code already set.
    if (chkPrint->isChecked()) {
        TReport report;
        FillTicket(report);
        report.ShowPreview(this);
    }
    return true;
}

void TSinglePayMoneyFrm::FillTicket(TReport &report) const
{
    report.SetTemplateText(QString::fromUtf8(TicketTemplate));
    QString title = SysConf().PosSmallTitle();
    const Money change = FSession.Change();
    auto fmt = [](Money m) { return m.toFixed(2); };
    // Each slash in the configured title becomes a line break, so "A/B" prints on two lines.
    report.SetVariable(QStringLiteral("标题"), title.replace(u'/', u'\n'));
    report.SetVariable(QStringLiteral("名称"), lblName->text() + edtName->text());
    report.SetVariable(QStringLiteral("单据编号"), FCode);
    report.SetVariable(QStringLiteral("单据金额"), fmt(FSession.BillMoney()));
    report.SetVariable(QStringLiteral("未付金额"), fmt(FSession.Unpaid()));
    // The amount already paid is derived: with a bill of 500.00 and 200.00 unpaid, the ticket
    // shows 300.00.
    report.SetVariable(QStringLiteral("已付金额"), fmt(FSession.BillMoney() - FSession.Unpaid()));
    // "本次支付" prints the total tendered over all shares, not the last amount typed.
    report.SetVariable(QStringLiteral("支付金额"), fmt(FSession.Tendered()));
    report.SetVariable(QStringLiteral("优惠金额"), fmt(FSession.Discount()));
    report.SetVariable(QStringLiteral("操作员"), CurrentWorkContext().OperID);
    report.SetVariable(QStringLiteral("打印日期"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("打印时间"), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    const bool ret = FType.contains(QStringLiteral("退货"));
    // On a return (type containing 退货), a positive change means money still owed. On any other
    // document, a negative change does. For example, a change of -30.00 on a purchase prints 欠款
    // 30.00, while 30.00 prints 找零 30.00.
    const bool owed = ret ? change > Money() : change < Money();
    report.SetVariable(QStringLiteral("找零"), owed ? QStringLiteral("欠    款：") + fmt(-change)
                                                      : QStringLiteral("找    零：") + fmt(change));
}

void TSinglePayMoneyFrm::askDiscount()
{
    // The settlement's own discount window ("优惠金额"), as the counter's checkout shows it.
    std::unique_ptr<QDialog> dlg(CreateModuleForm(QStringLiteral("结帐"), QStringLiteral("Treckonyhfrm"), this));
    // If the discount window cannot be created or lacks its amount box, F4 does nothing.
    auto *amount = dlg ? dlg->findChild<TMoneyEdit *>(QStringLiteral("aceyh")) : nullptr;
    if (!amount)
        return;
    // The window opens with the current discount, so an unchanged OK keeps it.
    amount->setValue(FSession.Discount());
    // Any result other than accepted (1) leaves the discount as it was.
    if (dlg->exec() != 1)
        return;
    // SetDiscount returns a message when it refuses the value. The message is shown, and the boxes
    // are not refreshed.
    if (const auto bad = FSession.SetDiscount(amount->value())) {
        ShowError(this, *bad);
        return;
    }
    refresh();
    cePay->setFocus();
    // The amount is selected so the next typed digits replace it.
    cePay->selectAll();
}

bool TSinglePayMoneyFrm::handleKey(int key)
{
    // A handled key returns true, and eventFilter then swallows the press.
    switch (key) {
    case Qt::Key_F2:
        DBL_Mode->setFocus();
        DBL_Mode->showPopup();
        return true;
    case Qt::Key_F3:
        cePay->setFocus();
        return true;
    case Qt::Key_F4:
        askDiscount();
        return true;
    case Qt::Key_F5:
        DBL_Staff->setFocus();
        return true;
    case Qt::Key_F7:
        chkPrint->toggle();
        return true;
    default:
        return false;
    }
}

bool TSinglePayMoneyFrm::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Only key presses on widgets inside this form's own window are handled here; everything else
    // goes to the base filter.
    if (event->type() == QEvent::KeyPress && w && w->window() == this) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Function keys pressed with Ctrl or Alt are not taken as shortcuts.
        if (!(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && handleKey(ke->key()))
            return true;
        // Enter in the amount box books the share rather than reaching the dialog's buttons.
        if (watched == cePay && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            EnterAmount();
            return true;
        }
        // The staff combo is matched both as itself and through its line edit, since either can
        // hold focus.
        if ((watched == DBL_Staff || watched == DBL_Staff->lineEdit())
            && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            // An empty staff box opens the full list; otherwise focus moves to 确定.
            if (DBL_Staff->currentText().trimmed().isEmpty())
                DBL_Staff->showPopup(); // blank: the whole list to choose from
            else
                btnOK->setFocus();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}
