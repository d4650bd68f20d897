/*
 * Builds the card-to-card transfer dialog from two identical sides made by makeSide, and moves
 * stored value between the cards those sides show. Pressing Enter in a side's box, or picking a
 * card with its "..." button, runs lookup. lookup clears the side, resolves the box text with
 * LookupCardMember, and records the card's id in memID and the exact text that found it in looked.
 * OkClick looks a side up again whenever its box text no longer equals looked. It then passes the
 * two recorded ids, never the box text, to TransferBalance. Afterwards it refreshes both sides,
 * clears the amount and reloads the parent form's member list.
 */
#include "pMemTransfer.h"

#include "BusyLock.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSelMem.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemTransferFrm::TMemTransferFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员转账"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *outBox = new QGroupBox(QStringLiteral("转出会员信息"), this);
    // The object names "edtOut" and "edtIn" also serve as refusal targets: OkClick names them, and
    // lookup passes the box's objectName with its refusal.
    FOut = makeSide(outBox, "edtOut", "Out");
    auto *inBox = new QGroupBox(QStringLiteral("转入会员信息"), this);
    FIn = makeSide(inBox, "edtIn", "In");
    edtMoney = new TMoneyEdit(this);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    // The amount editor takes no negative value, so a transfer only moves money from the Out card
    // to the In card.
    edtMoney->setAllowNegative(false);
    btnOK = Button(this, "btnOK", QStringLiteral("确定"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *sides = new QHBoxLayout;
    sides->addWidget(outBox);
    sides->addWidget(inBox);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("转账金额："), this));
    bottom->addWidget(edtMoney);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(sides);
    top->addLayout(bottom);

    // Focus moves on only when a card was found, so after a failed entry the cursor stays in the
    // box that failed.
    connect(FOut.edit, &QLineEdit::returnPressed, this, [this] {
        if (LookupOut())
            FIn.edit->setFocus();
    });
    connect(FIn.edit, &QLineEdit::returnPressed, this, [this] {
        if (LookupIn())
            edtMoney->setFocus();
    });
    connect(FOut.pick, &QPushButton::clicked, this, [this] { pick(FOut); });
    connect(FIn.pick, &QPushButton::clicked, this, [this] { pick(FIn); });
    ConnectBusy(btnOK, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMemTransferFrm::Side TMemTransferFrm::makeSide(QWidget *box, const char *editName, const char *prefix)
{
    Side s;
    s.edit = Edit(box, editName, 50);
    s.edit->setProperty("ownEnter", true);
    const QByteArray p(prefix);
    // The widget names come from the prefix. With "Out" they are "btnPickOut", "lblOutName",
    // "lblOutCardType", "lblOutCardID" and "lblOutBalance".
    s.pick = Button(box, ("btnPick" + p).constData(), QStringLiteral("..."));
    s.pick->setMaximumWidth(30);
    s.name = Value(box, ("lbl" + p + "Name").constData());
    s.cardType = Value(box, ("lbl" + p + "CardType").constData());
    s.cardID = Value(box, ("lbl" + p + "CardID").constData());
    s.balance = Value(box, ("lbl" + p + "Balance").constData());
    auto *row = new QHBoxLayout;
    row->addWidget(s.edit, 1);
    row->addWidget(s.pick);
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("会员编号："), row);
    form->addRow(QStringLiteral("会员名称："), s.name);
    form->addRow(QStringLiteral("证件类型："), s.cardType);
    form->addRow(QStringLiteral("证件编号："), s.cardID);
    form->addRow(QStringLiteral("卡内余额："), s.balance);
    return s;
}

// Clearing memID and looked along with the labels makes the side count as unresolved, so OkClick
// will look it up again.
void TMemTransferFrm::clearSide(Side &s)
{
    s.memID.clear();
    s.looked.clear();
    for (QLabel *l : {s.name, s.cardType, s.cardID, s.balance})
        l->clear();
}

// The side is cleared before anything else, so both an empty box and a refused lookup leave no
// card on that side. An empty or blank box returns false with no message. A refusal is shown
// against this box's object name. On success, looked stores the untrimmed text, which OkClick
// compares character for character.
bool TMemTransferFrm::lookup(Side &s)
{
    clearSide(s);
    if (s.edit->text().trimmed().isEmpty())
        return false;
    const TOutcome<TCardMember> m = LookupCardMember(DBOperator(), s.edit->text());
    if (!m) {
        ShowRefusal(this, TRefusal{m.refusal().message, s.edit->objectName()});
        return false;
    }
    s.memID = m->MemID;
    s.looked = s.edit->text();
    s.name->setText(m->MemName);
    s.cardType->setText(m->CardType);
    s.cardID->setText(m->CardID);
    s.balance->setText(m->Balance.toCurrencyText());
    return true;
}

bool TMemTransferFrm::LookupOut()
{
    bool ok = false;
    // ok is set only if lookup returns normally; if it throws, GuardSlot takes the exception and
    // ok stays false.
    GuardSlot(this, [&] { ok = lookup(FOut); });
    return ok;
}

bool TMemTransferFrm::LookupIn()
{
    bool ok = false;
    GuardSlot(this, [&] { ok = lookup(FIn); });
    return ok;
}

// Shows the member picker. Cancelling it, or accepting with no id, leaves the side as it was.
// Otherwise the id goes into the box and is looked up, so memID and looked match the box again.
void TMemTransferFrm::pick(Side &s)
{
    TSelMemFrm f(this);
    if (f.exec() != QDialog::Accepted || f.MemID().isEmpty())
        return;
    s.edit->setText(f.MemID());
    GuardSlot(this, [&] { lookup(s); });
}

void TMemTransferFrm::OkClick()
{
    GuardSlot(this, [&] {
        // The blank-box checks come first and throw a refusal that names the box, so the operator
        // is sent to the side that is missing.
        if (FOut.edit->text().trimmed().isEmpty())
            throw TRefused(QStringLiteral("请选择转出会员！"), QStringLiteral("edtOut"));
        if (FIn.edit->text().trimmed().isEmpty())
            throw TRefused(QStringLiteral("请选择转入会员！"), QStringLiteral("edtIn"));
        // A box edited after its card was shown is looked up again: the transfer moves money
        // between the cards on the screen, or not at all.
        if (FOut.memID.isEmpty() || FOut.looked != FOut.edit->text())
            if (!lookup(FOut))
                return;
        if (FIn.memID.isEmpty() || FIn.looked != FIn.edit->text())
            if (!lookup(FIn))
                return;
        // The amount is read only after both sides are resolved; a lookup that fails here returns
        // before any money moves.
        const Money amount = edtMoney->value();
        TransferBalance(DBOperator(), CurrentWorkContext(), FOut.memID, FIn.memID, amount);
        ShowInfo(this, QStringLiteral("操作完成！"));
        // Looking both sides up again shows their new balances and resets looked to the current
        // box text.
        lookup(FOut);
        lookup(FIn);
        // The amount goes back to an empty Money value after the transfer is done.
        edtMoney->setValue(Money());
        ReloadMemberList(ParentFrm());
    });
}
