/*
 * Takes payment amounts against all open documents of one chosen partner and passes their total to
 * PaySpread. Choosing a partner loads its open total into FUnpaid and resets FTendered to zero.
 * Each amount committed from the pay field is added to FTendered. refresh redraws the read-only
 * fields from those two values plus the amount still pending in the pay field. Confirm checks the
 * partner, the staff and the amount in that order, commits any pending amount through EnterAmount,
 * then builds a TSpreadInput. The event filter maps F2, F3 and F5 to focus moves and turns Enter
 * into the next step for the field it is pressed in.
 */
#include "pMultiPayMoeny.h"

#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "TransQueryRules.h"
#include "MsgBox.h"
#include "OtherIORules.h"
#include "PayRules.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pWorkContext.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMultiPayMoenyFrm::TMultiPayMoenyFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("付款单"));
    // Read-only amount fields are also taken out of focus, so Tab and the shortcuts move only
    // between editable controls.
    auto money = [this](const char *name, bool readOnly) {
        auto *e = new TMoneyEdit(this);
        e->setObjectName(QLatin1StringView(name));
        if (readOnly) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    DBL_Partner = new TLookupCombo(this);
    DBL_Partner->setObjectName(QStringLiteral("DBL_Partner"));
    DBL_Partner->lineEdit()->setProperty("ownEnter", true);
    ceUnpaid = money("ceUnpaid", true);
    // Unpaid can be negative when the open total is, and change is negative while less than the
    // open total has been tendered.
    ceUnpaid->setAllowNegative(true);
    // The picker starts at the current date and time, but Confirm uses only its date part.
    dtpDate = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dtpDate->setCalendarPopup(true);
    DBL_Mode = new QComboBox(this);
    DBL_Mode->setObjectName(QStringLiteral("DBL_Mode"));
    ceTendered = money("ceTendered", true);
    ceDiscount = money("ceDiscount", true);
    cePay = money("cePay", false);
    cePay->setProperty("ownEnter", true);
    ceChange = money("ceChange", true);
    ceChange->setAllowNegative(true);
    DBL_Staff = new TLookupCombo(this);
    DBL_Staff->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("经办人"));
    DBL_Staff->setObjectName(QStringLiteral("DBL_Staff"));
    DBL_Staff->setProperty("ownEnter", true);
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    edtRemark->setMaxLength(200);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("请输入查询内容（编号、名称）："), this), 0, 0, 1, 2);
    g->addWidget(DBL_Partner, 1, 0, 1, 4);
    int row = 2;
    // Places a label and its widget side by side in the current row. row is captured by reference,
    // so each ++row below moves the next pair down.
    auto add = [&](const QString &label, QWidget *w, int col) {
        g->addWidget(new QLabel(label, this), row, col);
        g->addWidget(w, row, col + 1);
    };
    add(QStringLiteral("未付金额："), ceUnpaid, 0);
    add(QStringLiteral("日    期："), dtpDate, 2);
    ++row;
    add(QStringLiteral("结帐方式："), DBL_Mode, 0);
    add(QStringLiteral("实付金额："), ceTendered, 2);
    ++row;
    add(QStringLiteral("支付金额："), cePay, 0);
    add(QStringLiteral("优惠金额："), ceDiscount, 2);
    ++row;
    add(QStringLiteral("找    零："), ceChange, 0);
    add(QStringLiteral("经 办 人："), DBL_Staff, 2);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("备注信息："), this), row, 0);
    g->addWidget(edtRemark, row, 1, 1, 3);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("F2、选择结帐方式　F3、支付金额　F5、经办人"), this));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &TMultiPayMoenyFrm::reject);
    // Picking a partner reloads its open total; Enter on the partner box triggers the same reload
    // through the event filter.
    connect(DBL_Partner, &QComboBox::currentIndexChanged, this, [this] { partnerChanged(); });
    connect(DBL_Mode, &QComboBox::activated, this, [this] { cePay->setFocus(); });
    // Typing in the pay field updates the change display immediately.
    connect(cePay, &TMoneyEdit::valueChanged, this, [this] { refresh(); });
}

void TMultiPayMoenyFrm::FormShow()
{
    // Tag 1 means sales with members and any other tag means purchases from suppliers; the
    // captions below follow the same rule.
    const TTransFamily f = Tag() == 1 ? TTransFamily::Sale : TTransFamily::Purchase;
    TDBOperator &db = DBOperator();
    DBL_Partner->setColumnCaptions(Tag() == 1 ? QStringLiteral("会员编号") : QStringLiteral("供货商编号"),
                                   Tag() == 1 ? QStringLiteral("会员名称") : QStringLiteral("供货商"));
    DBL_Partner->setRows(KeyNamePairs(PayPartners(db, f), QStringLiteral("csid"), QStringLiteral("csname")));
    // An empty key leaves no partner chosen, so Confirm refuses until one is picked.
    DBL_Partner->setCurrentKey(QString());
    for (const TPayModeRow &m : PayModes(db, f))
        DBL_Mode->addItem(m.CheckOutName, m.CheckOutID);
    DBL_Staff->setRows(KeyNamePairs(ActiveStaff(db), QStringLiteral("StaffID"), QStringLiteral("StaffName")));
    DBL_Staff->setCurrentKey(DefaultStaffID(db));
    dtpDate->setDateTime(QDateTime::currentDateTime());
    // With both totals still at their default, this starts every amount field at zero.
    refresh();
    DBL_Partner->setFocus();
}

QString TMultiPayMoenyFrm::partnerID() const
{
    return DBL_Partner->currentKey();
}

void TMultiPayMoenyFrm::SelectPartner(const QString &id)
{
    DBL_Partner->setCurrentKey(id);
}

void TMultiPayMoenyFrm::partnerChanged()
{
    GuardSlot(this, [this] {
        const QString id = partnerID();
        // With no partner the open total is zero; otherwise it is read from the database for this
        // family.
        FUnpaid = id.isEmpty() ? Money()
                               : PartnerOpenTotal(DBOperator(), Tag() == 1 ? TTransFamily::Sale : TTransFamily::Purchase, id);
        // Switching partner discards any amounts already tendered for the previous one.
        FTendered = Money();
        // Blocking cePay stops valueChanged from calling refresh while the pre-fill is set;
        // refresh is then called once explicitly.
        const QSignalBlocker b(cePay);
        // Pre-fills the pay field with what is owed, never a negative amount. Example: an open
        // total of 300 puts 300 here and change shows 0; a total of -20 puts 0 here and change
        // shows 20.
        cePay->setValue(FUnpaid > Money() ? FUnpaid : Money());
        refresh();
    });
}

void TMultiPayMoenyFrm::refresh()
{
    ceUnpaid->setValue(FUnpaid);
    ceTendered->setValue(FTendered);
    ceDiscount->setValue(Money());
    // Change is tendered plus pending minus owed. Example: owed 300, with 200 tendered so far and
    // 50 typed, gives -50, still short.
    ceChange->setValue(FTendered + cePay->value() - FUnpaid);
}

void TMultiPayMoenyFrm::EnterAmount()
{
    const Money a = cePay->value();
    // A zero entry commits nothing and passes focus to the staff box.
    if (a.isZero()) {
        DBL_Staff->setFocus();
        return;
    }
    // CheckPayAmount returns a message when the amount itself is rejected; the running total may
    // also not exceed MaxPayAmount. In either case nothing is added and focus returns to the pay
    // field.
    if (const auto bad = CheckPayAmount(a); bad || a + FTendered > MaxPayAmount) {
        ShowError(this, bad ? *bad : QStringLiteral("金额太大，请检查输入！"));
        cePay->setFocus();
        return;
    }
    // Amounts accumulate. Example: with 100 tendered, entering 50 makes 150, and the field is
    // cleared for the next entry.
    FTendered += a;
    // The blocker stops the clear from triggering refresh early; refresh below redraws once with
    // the new FTendered.
    const QSignalBlocker b(cePay);
    cePay->setValue(Money());
    refresh();
}

bool TMultiPayMoenyFrm::Confirm()
{
    // Checks run in a fixed order. Each failure puts focus on the field to fix and returns false,
    // so the dialog stays open.
    if (partnerID().isEmpty()) {
        ShowError(this, QStringLiteral("请填写查询内容！"));
        DBL_Partner->setFocus();
        return false;
    }
    if (DBL_Staff->currentKey().isEmpty()) {
        ShowError(this, QStringLiteral("请选择经手人！"));
        DBL_Staff->setFocus();
        return false;
    }
    // A typed but uncommitted amount is committed first. If EnterAmount rejected it, the field
    // still holds the amount and its error has already been shown.
    if (!cePay->value().isZero()) {
        EnterAmount();
        if (!cePay->value().isZero())
            return false;
    }
    // Without any tendered amount there is nothing to spread.
    if (FTendered.isZero()) {
        ShowError(this, QStringLiteral("请填写金额！！"));
        cePay->setFocus();
        return false;
    }
    TSpreadInput in;
    in.Family = Tag() == 1 ? TTransFamily::Sale : TTransFamily::Purchase;
    in.PartnerID = partnerID();
    in.PartnerName = DBL_Partner->currentText();
    in.ModeID = DBL_Mode->currentData().toString();
    in.Tendered = FTendered;
    in.StaffID = DBL_Staff->currentKey();
    in.Remark = edtRemark->text();
    // The date comes from the picker, but the time is taken at confirmation, so the picker's time
    // part is not used.
    in.When = QDateTime(dtpDate->date(), QTime::currentTime());
    // The result is GuardSlot's, so a failed PaySpread keeps the dialog open.
    return GuardSlot(this, [&] { PaySpread(DBOperator(), CurrentWorkContext(), in); });
}

bool TMultiPayMoenyFrm::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Only key presses on widgets inside this form are handled; events for other windows go
    // straight to the base filter.
    if (event->type() == QEvent::KeyPress && w && w->window() == this) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // F2, F3 and F5 act as shortcuts only when neither Ctrl nor Alt is held.
        if (!(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            switch (ke->key()) {
            case Qt::Key_F2:
                DBL_Mode->setFocus();
                DBL_Mode->showPopup();
                return true;
            case Qt::Key_F3:
                cePay->setFocus();
                return true;
            case Qt::Key_F5:
                DBL_Staff->setFocus();
                return true;
            default:
                break;
            }
        }
        // Enter in the pay field commits the amount and is consumed there.
        if (enter && watched == cePay) {
            EnterAmount();
            return true;
        }
        if (enter && (watched == DBL_Partner || watched == DBL_Partner->lineEdit())) {
            // Blank text opens the list, and text that matches no partner key shows an error. A
            // match reloads the partner's total and moves on to the pay field. That reload also
            // clears any amounts already tendered.
            if (DBL_Partner->currentText().trimmed().isEmpty()) {
                DBL_Partner->showPopup();
            } else if (partnerID().isEmpty()) {
                ShowError(this, QStringLiteral("该信息不存在！"));
            } else {
                partnerChanged();
                cePay->setFocus();
            }
            return true;
        }
        if (enter && (watched == DBL_Staff || watched == DBL_Staff->lineEdit())) {
            // Blank staff text opens the list; otherwise focus moves to the OK button.
            if (DBL_Staff->currentText().trimmed().isEmpty())
                DBL_Staff->showPopup();
            else
                btnOK->setFocus();
            return true;
        }
    }
    // Everything not handled above goes to the base filter.
    return TBaseForm::eventFilter(watched, event);
}
