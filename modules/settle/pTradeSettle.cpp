/*
 * A settlement dialog for a goods document. It shows the document amount, discount, tendered
 * money, payment mode, the amount being entered, the change and the list of payments. All the
 * arithmetic lives in a TSettleSession: each slot passes its entry to the session, and showSession
 * and showChange repaint the boxes from it. FShowing stops the signals those repaints raise from
 * feeding values back. FormShow loads the modes and any spend-over rule, switching to an outbox
 * when the server stops answering. save checks the session, gathers the input and stores it online
 * or queues it offline; afterSave then reports to the caller, prints and opens the drawer.
 */
#include "pTradeSettle.h"

#include "OutboxRules.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "Report.h"
#include "pCommandIds.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pCommandUI.h"
#include "pReckonyh.h"
#include "pRights.h"
#include "pSysConfCls.h"
#include "pVonaEvents.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

// The idle title tells the operator how to leave. save swaps in SavingCaption, and a scope guard
// restores this one on every return.
const QString TTradeSettleFrm::IdleCaption = QStringLiteral("结帐(按“ESC”键取消当前结帐窗口)");
const QString TTradeSettleFrm::SavingCaption = QStringLiteral("正在结帐，请稍等.........");
const QString TTradeSettleFrm::ArrearsHintText =
    QStringLiteral("未付清的单据要欠款结帐，须在“系统设置 → 结算与会员”中勾选“允许欠款结算（少收款）”。");

namespace {

TTradeSettleFrm::TReceiptPrinter &receiptPrinter()
{
    // One printer hook is shared by every dialog. It is created on first use; while it is empty,
    // printReceipt lets the report print itself.
    static TTradeSettleFrm::TReceiptPrinter printer;
    return printer;
}

TMoneyEdit *moneyBox(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new TMoneyEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    // Read-only boxes also take no focus, so Tab and focusNextChild skip them and land on the
    // entry box or the buttons.
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    QFont f = e->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    e->setFont(f);
    e->setMinimumWidth(170);
    return e;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

} // namespace

void TTradeSettleFrm::SetReceiptPrinter(TReceiptPrinter printer)
{
    // This replaces the hook for all dialogs. printReceipt reads it at print time, so a dialog
    // that is already open uses the new hook too.
    receiptPrinter() = std::move(printer);
}

TTradeSettleFrm::TTradeSettleFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(IdleCaption);

    // The build steps run in the window's top-to-bottom order. wireKeys comes last because it
    // orders and connects widgets that those steps create.
    auto *top = new QVBoxLayout(this);
    top->addLayout(buildKindRow());
    top->addLayout(buildAmounts());
    top->addWidget(buildRemark());
    top->addLayout(buildChecks());
    top->addWidget(buildArrearsHint());
    top->addLayout(buildKeyHints());
    top->addLayout(buildButtons());
    wireKeys();
}

// The document kind, large, on top.
QHBoxLayout *TTradeSettleFrm::buildKindRow()
{
    auto *typeRow = new QHBoxLayout;
    // This text stays until setReckonType sets the kind's name; a number that is not a known kind
    // keeps it.
    edtTransType = new QLineEdit(QStringLiteral("采购付款"), this);
    edtTransType->setObjectName(QStringLiteral("edtTransType"));
    edtTransType->setReadOnly(true);
    edtTransType->setFocusPolicy(Qt::NoFocus);
    QFont typeFont = edtTransType->font();
    typeFont.setPointSizeF(typeFont.pointSizeF() * 1.4);
    typeFont.setBold(true);
    edtTransType->setFont(typeFont);
    typeRow->addWidget(caption(QStringLiteral("单据类型："), this));
    typeRow->addWidget(edtTransType, 1);
    return typeRow;
}

// Amounts and mode on the left, payment list on the right.
QHBoxLayout *TTradeSettleFrm::buildAmounts()
{
    aceTransMoney = moneyBox(this, "aceTransMoney", true);
    ATCurrencyEdit1 = moneyBox(this, "ATCurrencyEdit1", true);
    acePaiedMoney = moneyBox(this, "acePaiedMoney", true);
    DBL_PAY = new QComboBox(this);
    DBL_PAY->setObjectName(QStringLiteral("DBL_PAY"));
    DBL_PAY->setFont(aceTransMoney->font());
    acePayMoney = moneyBox(this, "acePayMoney", false);
    // Payment amounts are entered unsigned; the document's sign is applied only when the document
    // is stored.
    acePayMoney->setAllowNegative(false);
    // Enter adds the amount to the payment list instead of moving on.
    acePayMoney->setProperty("ownEnter", true);
    aceChangeMoney = moneyBox(this, "aceChangeMoney", true);
    lblChange = caption(QStringLiteral("找    零："), this);
    lblChange->setObjectName(QStringLiteral("lblChange"));

    auto *amounts = new QGridLayout;
    int row = 0;
    auto addRow = [&](QLabel *label, QWidget *field) {
        amounts->addWidget(label, row, 0, Qt::AlignRight);
        amounts->addWidget(field, row, 1);
        ++row;
    };
    addRow(caption(QStringLiteral("单据金额："), this), aceTransMoney);
    addRow(caption(QStringLiteral("优惠金额："), this), ATCurrencyEdit1);
    addRow(caption(QStringLiteral("实付金额："), this), acePaiedMoney);
    addRow(caption(QStringLiteral("结帐方式："), this), DBL_PAY);
    addRow(caption(QStringLiteral("支付金额："), this), acePayMoney);
    addRow(lblChange, aceChangeMoney);

    DBGridEh_PayList = new TDataGrid(this);
    DBGridEh_PayList->setObjectName(QStringLiteral("DBGridEh_PayList"));
    DBGridEh_PayList->setColumns({
        TGridColumn(QStringLiteral("CheckOutName"), QStringLiteral("支付方式")).footerLabel(QStringLiteral("合计：")).withWidth(130),
        TGridColumn(QStringLiteral("CheckOutMoney"), QStringLiteral("金额"), QStringLiteral("￥0.00")).money().sum().withWidth(110),
    });
    DBGridEh_PayList->model()->setObjectName(QStringLiteral("MemTableEh1"));
    // These field names match the ones printReceipt hands to the report as frxDBDataset2, so the
    // receipt's payment band reads the same columns.
    DBGridEh_PayList->model()->setFields({QStringLiteral("CheckOutID"), QStringLiteral("CheckOutName"),
                                          QStringLiteral("CheckOutMoney"), QStringLiteral("remark")});
    // The list is for display only: rows come and go through the session. Because it takes no
    // focus, Tab runs from the mode box straight to the entry box.
    DBGridEh_PayList->setReadOnly(true);
    DBGridEh_PayList->setRowSelect(true);
    DBGridEh_PayList->setSortable(false);
    DBGridEh_PayList->setFilterByF3(false);
    DBGridEh_PayList->setFocusPolicy(Qt::NoFocus);
    DBGridEh_PayList->view()->setFocusPolicy(Qt::NoFocus);
    DBGridEh_PayList->setMinimumWidth(260);

    auto *middle = new QHBoxLayout;
    middle->addLayout(amounts);
    middle->addWidget(DBGridEh_PayList, 1);
    return middle;
}

// The remark, shown for counter documents only.
QWidget *TTradeSettleFrm::buildRemark()
{
    pnlRemark = new QWidget(this);
    pnlRemark->setObjectName(QStringLiteral("pnlRemark"));
    txtRMK = new QLineEdit(pnlRemark);
    txtRMK->setObjectName(QStringLiteral("txtRMK"));
    txtRMK->setMaxLength(200);
    auto *remarkRow = new QHBoxLayout(pnlRemark);
    remarkRow->setContentsMargins(0, 0, 0, 0);
    remarkRow->addWidget(caption(QStringLiteral("单据备注："), pnlRemark));
    remarkRow->addWidget(txtRMK, 1);
    return pnlRemark;
}

QHBoxLayout *TTradeSettleFrm::buildChecks()
{
    chkArrears = new QCheckBox(QStringLiteral("此单据欠款 [F5]"), this);
    chkArrears->setObjectName(QStringLiteral("chkArrears"));
    // Both boxes start disabled. showChange enables them from the session's rules after loadModes
    // has built the session.
    chkArrears->setEnabled(false);
    chkToFill = new QCheckBox(QStringLiteral("找零转存预付 [F6]"), this);
    chkToFill->setObjectName(QStringLiteral("chkToFill"));
    chkToFill->setEnabled(false);
    chkPrint = new QCheckBox(QStringLiteral("打印单据 [F7]"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkArrears);
    checks->addWidget(chkToFill);
    checks->addWidget(chkPrint);
    checks->addStretch();
    return checks;
}

// Why "此单据欠款" cannot be ticked, and for an operator who may change the settings, the
// switch that allows it.
QWidget *TTradeSettleFrm::buildArrearsHint()
{
    pnlArrearsHint = new QWidget(this);
    pnlArrearsHint->setObjectName(QStringLiteral("pnlArrearsHint"));
    lblArrearsHint = new QLabel(ArrearsHintText, pnlArrearsHint);
    lblArrearsHint->setObjectName(QStringLiteral("lblArrearsHint"));
    lblArrearsHint->setWordWrap(true);
    lblArrearsHint->setStyleSheet(QStringLiteral("color: #a05a00;"));
    btnAllowArrears = new QPushButton(QStringLiteral("允许欠款结算"), pnlArrearsHint);
    btnAllowArrears->setObjectName(QStringLiteral("btnAllowArrears"));
    // Not auto-default, so Enter elsewhere in the dialog never presses it by accident.
    btnAllowArrears->setAutoDefault(false);
    auto *row = new QHBoxLayout(pnlArrearsHint);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(lblArrearsHint, 1);
    row->addWidget(btnAllowArrears);
    // Hidden until showChange finds that only the store's setting stands in the way of leaving
    // part of the document owed.
    pnlArrearsHint->setVisible(false);
    return pnlArrearsHint;
}

QHBoxLayout *TTradeSettleFrm::buildKeyHints()
{
    auto *hints = new QHBoxLayout;
    for (const QString &h : {QStringLiteral("F2：选择结帐方式"), QStringLiteral("F3：支付金额"), QStringLiteral("F12：结帐优惠"),
                             QStringLiteral("F4：备注信息"), QStringLiteral("F8：重置支付信息")}) {
        auto *l = new QLabel(h, this);
        l->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
        hints->addWidget(l);
    }
    hints->addStretch();
    return hints;
}

QHBoxLayout *TTradeSettleFrm::buildButtons()
{
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    return buttons;
}

void TTradeSettleFrm::wireKeys()
{
    // Enter on a paid-up document goes on to "确定".
    setTabOrder(DBL_PAY, acePayMoney);
    setTabOrder(acePayMoney, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, txtRMK);
    setTabOrder(txtRMK, chkArrears);
    setTabOrder(chkArrears, chkToFill);
    setTabOrder(chkToFill, chkPrint);

    // Each of these slots returns early while FShowing is set, so repainting a box from the
    // session is never taken as an operator entry.
    connect(DBL_PAY, &QComboBox::currentIndexChanged, this, &TTradeSettleFrm::modeChosen);
    connect(acePayMoney, &TMoneyEdit::valueChanged, this, &TTradeSettleFrm::payMoneyEdited);
    connect(chkArrears, &QCheckBox::toggled, this, &TTradeSettleFrm::arrearsToggled);
    connect(chkToFill, &QCheckBox::toggled, this, &TTradeSettleFrm::depositToggled);
    // save is wired through ConnectBusy on btnOK. saving() tests Busy::IsBusy on the same button,
    // so both must stay on the same widget.
    ConnectBusy(btnOK, [this] { save(); });
    connect(btnCancel, &QPushButton::clicked, this, &TTradeSettleFrm::reject);
    connect(btnAllowArrears, &QPushButton::clicked, this, &TTradeSettleFrm::allowArrears);
}

TTradeSettleFrm::~TTradeSettleFrm() = default;

// ---- Properties -----------------------------------------------------------------------

void TTradeSettleFrm::setReckonType(int number)
{
    // The number is stored even when it is out of range, so that the save can refuse it. The type
    // box keeps its previous text in that case.
    const SettleKind kind = static_cast<SettleKind>(number);
    FReckonType = kind;
    if (IsValidSettleKind(kind))
        edtTransType->setText(SettleTypeText(kind));
    QPalette p = edtTransType->palette();
    // Return kinds are painted red. Other kinds take the dialog's own text colour, which also
    // undoes red left by an earlier call.
    p.setColor(QPalette::Text, IsReturnKind(kind) ? QColor(Qt::red) : palette().color(QPalette::Text));
    edtTransType->setPalette(p);
}

void TTradeSettleFrm::setBillMoney(const Money &m)
{
    FBillMoney = m;
    // FShowing keeps the entry box's valueChanged from reaching a session that loadModes has not
    // yet built.
    FShowing = true;
    aceTransMoney->setValue(m);
    acePayMoney->setValue(m);
    FShowing = false;
}

QString TTradeSettleFrm::TransRemark() const
{
    return txtRMK->text();
}

void TTradeSettleFrm::setTransRemark(const QString &remark)
{
    txtRMK->setText(remark);
}

// ---- Showing --------------------------------------------------------------------------

void TTradeSettleFrm::FormShow()
{
    // The dialog is centred on the calling form's window, else on its parent's window, else on the
    // available area of its screen.
    if (auto *over = qobject_cast<QWidget *>(ParentFrm()) ? qobject_cast<QWidget *>(ParentFrm()) : parentWidget()) {
        const QRect r = over->window()->frameGeometry();
        move(r.center() - rect().center());
    } else if (const QScreen *s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }

    // Settings are reread here because loadModes copies them into the session and this function
    // reads PosReckonPrint below.
    SysConf().LoadSet();
    loadModes();
    pnlRemark->setVisible(IsCounterKind(FReckonType));
    if (IsCounterKind(FReckonType))
        chkPrint->setChecked(SysConf().PosReckonPrint());
    if (!FSession.SpendOverRemark().isEmpty())
        txtRMK->setText(FSession.SpendOverRemark());
    showSession();
    focusPayMoney();
}

void TTradeSettleFrm::loadModes()
{
    QList<TPayMode> modes;
    QString defaultMode;
    std::optional<TSpendOver> spendOver;
    // The reads sit in a lambda so they can run a second time, against the outbox, after the first
    // attempt fails.
    const auto load = [&] {
        modes = OfferedModes(readDb(), FReckonType);
        defaultMode = DefaultModeID(readDb());
        if (IsCounterKind(FReckonType))
            spendOver = FindSpendOver(readDb(), QDate::currentDate(), FBillMoney, FbDefMem != 0);
    };
    GuardSlot(this, [&] {
        try {
            load();
        } catch (const DbError &) {
            // The server went away since the counter last asked: the sale goes to the outbox.
            if (FOffline || FOutboxConnection.isEmpty() || ServerAnswers(DBOperator()))
                throw;
            // Once FOffline is set, readDb returns the outbox, so the retry reads there. A second
            // failure is not caught here and reaches GuardSlot.
            FOffline = true;
            load();
        }
    });
    // FbDefMem is an int; any non-zero value counts as the walk-in customer.
    FSession = TSettleSession(FReckonType, FBillMoney, FBalance, FbDefMem != 0, SettleSettingsFrom(SysConf()), modes,
                              defaultMode);
    FSession.Start(spendOver);

    // Filling the box raises currentIndexChanged. FShowing keeps those indexes out of the session;
    // showSession selects the session's mode afterwards.
    FShowing = true;
    DBL_PAY->clear();
    for (const TPayMode &m : modes)
        DBL_PAY->addItem(m.Name, m.ID);
    FShowing = false;
}

void TTradeSettleFrm::showSession()
{
    FShowing = true;
    aceTransMoney->setValue(FSession.BillMoney());
    ATCurrencyEdit1->setValue(FSession.Discount());
    acePaiedMoney->setValue(FSession.Tendered());
    acePayMoney->setValue(FSession.PayMoney());
    // findData gives -1 for an id the box lacks, which leaves nothing selected.
    DBL_PAY->setCurrentIndex(DBL_PAY->findData(FSession.ModeID()));
    FShowing = false;
    showPayments();
    showChange();
}

void TTradeSettleFrm::showPayments()
{
    TGridModel *m = DBGridEh_PayList->model();
    // The rows are rebuilt from the session on each repaint, so the grid never holds a payment the
    // session does not have.
    m->clearRows();
    for (const TSettlePayment &p : FSession.Payments())
        m->appendRow({{QStringLiteral("CheckOutID"), p.CheckOutID},
                      {QStringLiteral("CheckOutName"), p.CheckOutName},
                      {QStringLiteral("CheckOutMoney"), QVariant::fromValue(p.Amount)},
                      {QStringLiteral("remark"), p.Remark}});
}

void TTradeSettleFrm::showChange()
{
    // A negative value here is the amount still owed.
    aceChangeMoney->setValue(FSession.Change());
    chkArrears->setEnabled(FSession.ArrearsEnabled());
    const bool forbidden = FSession.ArrearsForbiddenBySetting();
    pnlArrearsHint->setVisible(forbidden);
    // The shortcut button shows only to an operator who holds the settings right; allowArrears
    // checks that right again before it changes anything.
    btnAllowArrears->setVisible(forbidden && OperatorHasRight(CommandId::SystemSettings));
    chkToFill->setEnabled(FSession.DepositEnabled());
    lblChange->setText(FSession.ChangeLabel());
}

void TTradeSettleFrm::focusPayMoney()
{
    acePayMoney->setFocus();
    acePayMoney->selectAll();
}

// ---- Entries --------------------------------------------------------------------------

void TTradeSettleFrm::modeChosen(int index)
{
    if (FShowing)
        return;
    const QString msg = FSession.SelectMode(DBL_PAY->itemData(index).toString());
    if (!msg.isEmpty()) {
        ShowError(this, msg);
        // A refused choice is undone under FShowing, so selecting the previous mode again does not
        // come back here as a new choice.
        FShowing = true;
        DBL_PAY->setCurrentIndex(DBL_PAY->findData(FSession.ModeID()));
        FShowing = false;
        return;
    }
    focusPayMoney();
}

void TTradeSettleFrm::payMoneyEdited(const Money &m)
{
    if (FShowing)
        return;
    // Each edit goes to the session so the change box updates as the operator types. Nothing joins
    // the payment list until Enter.
    FSession.SetPayMoney(m);
    showChange();
}

bool TTradeSettleFrm::enterPayment()
{
    // The session takes the box's current value just before Enter, whatever edits reached it.
    FSession.SetPayMoney(acePayMoney->value());
    const TSettleSession::Outcome o = FSession.Enter();
    if (!o.Message.isEmpty()) {
        ShowError(this, o.Message);
        // FocusMode asks for the mode box, for when the refusal concerns the chosen mode rather
        // than the amount.
        if (o.FocusMode)
            DBL_PAY->setFocus();
        else
            focusPayMoney();
        return false;
    }
    showSession();
    if (o.FocusNext)
        focusNextChild();
    else
        focusPayMoney();
    return true;
}

void TTradeSettleFrm::toggleIfUsable(QCheckBox *box)
{
    // F5 and F6 come through here, so a key never toggles a box that is disabled or hidden. F7's
    // print box is toggled directly.
    if (box->isEnabled() && box->isVisible())
        box->toggle();
}

void TTradeSettleFrm::arrearsToggled(bool on)
{
    if (FShowing)
        return;
    if (!FSession.SetArrears(on)) {
        // A refused tick is undone with the box's signals blocked, so this slot does not run again
        // for the correction.
        const QSignalBlocker block(chkArrears);
        chkArrears->setChecked(FSession.Arrears());
    }
}

void TTradeSettleFrm::depositToggled(bool on)
{
    if (FShowing)
        return;
    if (!FSession.SetDeposit(on)) {
        const QSignalBlocker block(chkToFill);
        chkToFill->setChecked(FSession.Deposit());
    }
    // The label is refreshed even after a refusal, so it always matches the box's final state.
    lblChange->setText(FSession.ChangeLabel());
}

void TTradeSettleFrm::allowArrears()
{
    // The right is checked again because this slot acts on its own; the button is only one way to
    // reach it.
    if (!CheckOperRight(this, CommandId::SystemSettings))
        return;
    if (!AskYesNo(this, QStringLiteral("开启后，所有未付清的单据都可以欠款结帐。确定开启“允许欠款结算（少收款）”吗？"))) {
        focusPayMoney();
        return;
    }
    TSysConfCls &c = SysConf();
    c.setAllowArrearsReckon(true);
    if (!c.SaveSet()) {
        // The error text is taken before LoadSet, which rereads the settings and discards the
        // unsaved switch from the shared configuration.
        const QString why = c.ErrorString();
        c.LoadSet();
        ShowError(this, QStringLiteral("系统设置保存失败：%1").arg(why));
        return;
    }
    try {
        // By this point the setting is already stored, so a failing log write is swallowed rather
        // than reported as a failure of the switch.
        WriteSysLog(HostState().CurOperID, QStringLiteral("修改系统设置：允许欠款结算（少收款）"));
    } catch (const DbError &) {
        // the setting is saved; a log line that cannot be stored does not undo that
    }
    if (QWidget *main = VonaMainWindow()) {
        TVonaEvent changed(VonaSettingsChangedEvent);
        QCoreApplication::sendEvent(main, &changed);
    }
    // The session keeps its own copy of the settings from loadModes, so the switch has to be made
    // there as well.
    FSession.SetAllowArrears(true);
    showChange();
    focusPayMoney();
}

void TTradeSettleFrm::askDiscount()
{
    // The discount window opens with the current discount. If the window is cancelled, the session
    // is left unchanged.
    Money discount = FSession.Discount();
    if (Treckonyhfrm::ShowYHFrm(discount, this) != 1)
        return;
    const QString msg = FSession.SetDiscount(discount);
    if (!msg.isEmpty())
        ShowError(this, msg);
    // The boxes are repainted even after a refusal, so they show whatever the session kept.
    showSession();
    focusPayMoney();
}

void TTradeSettleFrm::resetPayment()
{
    FSession.Reset();
    showSession();
}

// ---- Keys -----------------------------------------------------------------------------

bool TTradeSettleFrm::handleKey(int key)
{
    switch (key) {
    case Qt::Key_F2:
        DBL_PAY->setFocus();
        DBL_PAY->showPopup();
        return true;
    case Qt::Key_F3:
        focusPayMoney();
        return true;
    case Qt::Key_F4:
        // The remark row exists only for counter kinds; for other kinds F4 is consumed and does
        // nothing.
        if (txtRMK->isVisible())
            txtRMK->setFocus();
        return true;
    case Qt::Key_F5:
        toggleIfUsable(chkArrears);
        return true;
    case Qt::Key_F6:
        toggleIfUsable(chkToFill);
        return true;
    case Qt::Key_F7:
        chkPrint->toggle();
        return true;
    case Qt::Key_F8:
        resetPayment();
        return true;
    case Qt::Key_F12:
        askDiscount();
        return true;
    default:
        return false;
    }
}

bool TTradeSettleFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The form sees its keys before its controls; message boxes and the discount window
    // opened over it keep their own.
    auto *w = qobject_cast<QWidget *>(watched);
    // Only key presses on widgets of this window are taken. A message box or the discount window
    // opened over it has a different window(), so it keeps its own keys. Nothing is taken during a
    // save.
    if (event->type() == QEvent::KeyPress && w && w->window() == this && !saving()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Ctrl and Alt combinations pass through, so the controls' own shortcuts keep working.
        if (!(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && handleKey(ke->key()))
            return true;
        if (watched == acePayMoney && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            // Paid up, or the rest left owed: the same Enter settles.
            if (enterPayment() && FSession.Complete())
                btnOK->click();
            // Enter in the entry box is consumed whether or not the payment was accepted, so the
            // box never handles it itself.
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TTradeSettleFrm::keyPressEvent(QKeyEvent *event)
{
    // Keys sent to the form itself, not to a child, get the same function keys, under the same
    // save and modifier checks.
    if (!saving() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && handleKey(event->key()))
        return;
    TBaseForm::keyPressEvent(event);
}

bool TTradeSettleFrm::saving() const
{
    return Busy::IsBusy(btnOK);
}

void TTradeSettleFrm::reject()
{
    // Escape and the cancel button do nothing while a save runs; otherwise the dialog ends with 2.
    if (saving())
        return;
    done(2);
}

void TTradeSettleFrm::closeEvent(QCloseEvent *event)
{
    if (saving()) {
        // The close button is ignored during a save too, so the dialog cannot disappear between
        // storing and afterSave.
        event->ignore();
        return;
    }
    TBaseForm::closeEvent(event);
}

// ---- Save -----------------------------------------------------------------------------

TSettleInput TTradeSettleFrm::gatherInput() const
{
    TSettleInput in;
    // The caller's Tag carries the sign: 1 for forward documents, -1 for returns.
    in.Sign = Tag();
    in.BillNo = FBillNo.trimmed();
    in.StorageID = FStorageID;
    in.CSID = FCSID;
    in.StaffID = FStaffID;
    // When the caller set no date, the time of saving is used.
    in.TransDate = FTransDate.trimmed().isEmpty() ? NowText() : FTransDate;
    in.Remark = txtRMK->text();
    in.Birthday = FiBirthday != 0;
    // ReadSettleLines throws TSettleError on a line table it cannot read. gatherInput runs inside
    // save's GuardSlot, which reports the error.
    in.Lines = ReadSettleLines(FMemTableEh, FReckonType);
    // FillInput comes last, so the payments, discount, tendered money and both boxes come from the
    // session as it stands after PrepareSave.
    FSession.FillInput(in);
    return in;
}

void TTradeSettleFrm::save()
{
    // The cancel button is held busy for the whole of save, alongside the busy OK button, so
    // neither can end the dialog midway.
    const BusyLock cancelLock(btnCancel);
    setWindowTitle(SavingCaption);
    const auto caption = qScopeGuard([this] { setWindowTitle(IdleCaption); });

    // A pending amount is entered first, as Enter would do. If the session refuses it, the message
    // has already been shown and the save stops.
    if (!acePayMoney->value().isZero() && !enterPayment())
        return;
    // PrepareSave refuses a payment that is not complete, for example one that leaves money owed
    // while the arrears box is unticked.
    const QString refusal = FSession.PrepareSave();
    if (!refusal.isEmpty()) {
        ShowError(this, refusal);
        focusPayMoney();
        return;
    }

    TSettleInput in;
    TSettleResult r;
    // On a failure nothing was stored; the payments stay so that the operator can retry or cancel.
    if (!GuardSlot(this, [&] {
            in = gatherInput();
            r = storeSale(in);
        })) {
        focusPayMoney();
        return;
    }
    // afterSave runs only after the document is stored or queued. done(1) then tells the caller it
    // succeeded.
    afterSave(in, r);
    done(1);
}

TDBOperator &TTradeSettleFrm::readDb()
{
    // The outbox is used only when the dialog has gone offline and the caller named an outbox
    // connection; otherwise the shared connection is used.
    if (!FOffline || FOutboxConnection.isEmpty())
        return DBOperator();
    // The connection name is set on every call, so the outbox follows a name the caller may have
    // set after the dialog was created.
    FOutbox.setConnectionName(FOutboxConnection);
    return FOutbox;
}

// Online the sale goes to the server. A counter that has an outbox does not lose the sale in
// hand when the server goes away during the save: it is queued and the counter turns offline.
TSettleResult TTradeSettleFrm::storeSale(const TSettleInput &in)
{
    if (FOffline && !FOutboxConnection.isEmpty())
        return QueueOfflineSale(readDb(), in, CurrentWorkContext());
    try {
        return SaveSettlement(DBOperator(), in);
    } catch (const TSettleError &e) {
        // Only a plain database failure is queued, and only when there is an outbox and the server
        // no longer answers. Refusals, code clashes, busy data and failures while the server
        // answers are rethrown to save.
        if (e.failure() != TSettleFailure::Database || FOutboxConnection.isEmpty() || ServerAnswers(DBOperator()))
            throw;
    }
    // From here on, the dialog stays offline, so later reads such as the receipt's go to the
    // outbox.
    FOffline = true;
    return QueueOfflineSale(readDb(), in, CurrentWorkContext());
}

void TTradeSettleFrm::afterSave(const TSettleInput &in, const TSettleResult &r)
{
    // The stored code, the balance after the sale and the points are written back to the fields,
    // where the caller reads them once the dialog closes.
    FBillNo = r.BillNo;
    FBalance = r.BalanceAfter;
    FPoints = r.Points;
    const int s = in.Sign;

    // For sales, the amounts go to the caller's named method with the sign applied; a return of
    // 50.00 with Sign -1 passes -50.00. A missing method only logs a warning.
    if (IsSaleKind(FReckonType) && FSetLastTransInfo) {
        if (!QMetaObject::invokeMethod(FSetLastTransInfo, FSetLastTransInfoMethod.toLatin1().constData(),
                                       Qt::DirectConnection, Q_ARG(double, (in.BillMoney * s).toDouble()),
                                       Q_ARG(double, (in.Discount * s).toDouble()),
                                       Q_ARG(double, (r.Tendered * s).toDouble()), Q_ARG(double, (r.Change * s).toDouble())))
            qWarning("TTradeSettleFrm: %s(double,double,double,double) not found on the caller",
                     qPrintable(FSetLastTransInfoMethod));
    }

    if (IsCounterKind(FReckonType)) {
        // The drawer opens for money in cash; with a printer driven directly the pulse goes
        // ahead of the receipt, else on its own.
        bool drawer = SysConf().UseMoneyBox() && SysConf().PosReckonBox() && PaidInCash(in);
        // A directly driven printer puts the drawer pulse into the receipt bytes only when
        // MoneyBoxFile is empty. Otherwise the drawer is opened separately below.
        if (chkPrint->isChecked() && RawReceiptPrinter(SysConf())) {
            printReceiptDirect(in, r, drawer && SysConf().MoneyBoxFile().trimmed().isEmpty());
            drawer = drawer && !SysConf().MoneyBoxFile().trimmed().isEmpty();
        } else if (chkPrint->isChecked()) {
            printReceipt(in, r);
        }
        if (drawer) {
            if (const auto why = OpenCashDrawer(SysConf()))
                ShowWarning(this, QStringLiteral("单据已保存，钱箱没有打开：%1").arg(*why));
        }
    } else if (FCheckPrint) {
        // For kinds that are not counter kinds, printing is left to the caller, which receives the
        // state of the print box.
        if (!QMetaObject::invokeMethod(FCheckPrint, FCheckPrintMethod.toLatin1().constData(), Qt::DirectConnection,
                                       Q_ARG(bool, chkPrint->isChecked())))
            qWarning("TTradeSettleFrm: %s(bool) not found on the caller", qPrintable(FCheckPrintMethod));
    }
}

TSettleReceiptContext TTradeSettleFrm::receiptContext() const
{
    TSettleReceiptContext ctx;
    ctx.PrintStyle = FiPrintStyle;
    ctx.CurIntegral = FCurIntegral;
    ctx.MemName = FMemName;
    ctx.OperName = HostState().CurOperName;
    ctx.SmallTitle = SysConf().PosSmallTitle();
    ctx.SmallFooter = SysConf().PosSmallFooter();
    ctx.PrintOperName = SysConf().PrintDspOperName();
    return ctx;
}

void TTradeSettleFrm::printReceiptDirect(const TSettleInput &in, const TSettleResult &r, bool openDrawer)
{
    try {
        const TSettleReceiptContext ctx = receiptContext();
        TSettleInput paid = in;
        // The receipt's payment lines are taken from the session's list.
        paid.Payments = FSession.Payments();
        const TReceipt receipt = SettleReceipt(readDb(), paid, r, ctx);
        QByteArray bytes;
        // the drawer opens once, with the first copy
        for (int copy = 0; copy < std::max(1, SysConf().PosPrintCount()); ++copy)
            bytes += EscPosReceipt(receipt, SysConf().PosPrinterColumns(), openDrawer && copy == 0);
        // SendRaw returns a reason on failure. The document is already stored, so only a warning
        // is shown.
        if (const auto why = SendRaw(*RawReceiptPrinter(SysConf()), bytes))
            ShowWarning(this, QStringLiteral("单据已保存，小票没有打印：%1").arg(*why));
    } catch (const std::exception &e) {
        // Any standard exception while building or sending the receipt becomes a warning, because
        // the document is stored by now.
        ShowWarning(this, QStringLiteral("单据已保存，小票没有打印：%1").arg(QString::fromStdString(e.what())));
    }
}

void TTradeSettleFrm::printReceipt(const TSettleInput &in, const TSettleResult &r)
{
    // The document is stored by now: a receipt that cannot be made is reported, not undone.
    try {
        TReport report(AppPath());
        // A non-zero print style selects the sales document template "saleio"; zero selects the
        // roll receipt "pos58".
        const bool saleio = FiPrintStyle != 0;
        report.LoadFromFile(saleio ? QStringLiteral("saleio") : QStringLiteral("pos58"));
        // Without a caller's line table, the report gets no line dataset and prints its other
        // bands only.
        if (FMemTableEh)
            report.AddDataSet(QStringLiteral("frxDB_List"), FMemTableEh);
        QList<QVariantList> paid;
        for (const TSettlePayment &p : FSession.Payments())
            paid.append({p.CheckOutID, p.CheckOutName, QVariant::fromValue(p.Amount), p.Remark});
        report.AddDataSet(QStringLiteral("frxDBDataset2"),
                          {QStringLiteral("CheckOutID"), QStringLiteral("CheckOutName"), QStringLiteral("CheckOutMoney"),
                           QStringLiteral("remark")},
                          paid);

        const TSettleReceiptContext ctx = receiptContext();
        const QVariantMap values = SettleReceiptValues(readDb(), in, r, ctx);
        for (auto it = values.begin(); it != values.end(); ++it)
            report.SetVariable(it.key(), it.value());
        report.SetCompanyInfo(CompanyInfoRows(readDb()));

        // The sales document template prints with its own settings; the roll receipt on the
        // counter's printer, as many copies as set, without asking.
        const QString printer = saleio ? QString() : SysConf().PrinterName();
        const int copies = saleio ? 1 : std::max(1, SysConf().PosPrintCount());
        // A hook, when one is set, prints in place of the report's own Print. Both return whether
        // anything was printed.
        const bool printed =
            receiptPrinter() ? receiptPrinter()(report, printer, copies) : report.Print(printer, copies, false, this);
        if (!printed)
            ShowWarning(this, QStringLiteral("单据已保存，但小票没有打印出来，请检查打印机！"));
    } catch (const std::exception &e) {
        ShowWarning(this, QStringLiteral("单据已保存，小票没有打印：%1").arg(QString::fromStdString(e.what())));
    }
}
