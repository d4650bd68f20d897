#include "pMemStateMod.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "MemberRules.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MemberUi;

TMemStateModFrm::TMemStateModFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员状态维护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *search = new QGroupBox(QStringLiteral("会员查询（编号、名称、简码、电话）"), this);
    edtSearch = Edit(search, "edtSearch", 100);
    edtSearch->setProperty("ownEnter", true);
    (new QVBoxLayout(search))->addWidget(edtSearch);
    auto *info = new QGroupBox(QStringLiteral("会员信息"), this);
    lblMemID = Value(info, "lblMemID");
    lblMemName = Value(info, "lblMemName");
    lblCardType = Value(info, "lblCardType");
    lblCardID = Value(info, "lblCardID");
    lblTel = Value(info, "lblTel");
    lblState = Value(info, "lblState");
    cbState = Combo(info, "cbState");
    cbState->addItems(MemberStates);
    cbState->setCurrentIndex(-1);
    auto *form = new QFormLayout(info);
    form->addRow(QStringLiteral("会员编号："), lblMemID);
    form->addRow(QStringLiteral("会员名称："), lblMemName);
    form->addRow(QStringLiteral("证件类型："), lblCardType);
    form->addRow(QStringLiteral("证件编号："), lblCardID);
    form->addRow(QStringLiteral("电话号码："), lblTel);
    form->addRow(QStringLiteral("当前状态"), lblState);
    form->addRow(QStringLiteral("更改状态"), cbState);
    btnOK = Button(this, "btnOK", QStringLiteral("确定"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(search);
    top->addWidget(info);
    top->addLayout(buttons);
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { SearchEnter(); });
    ConnectBusy(btnOK, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMemStateModFrm::FormShow()
{
    edtSearch->setFocus();
}

void TMemStateModFrm::SearchEnter()
{
    GuardSlot(this, [&] {
        const QString text = edtSearch->text().trimmed();
        if (text.isEmpty())
            return;
        const RowSet rs = FindMembersWhole(DBOperator(), text);
        if (rs.isEmpty())
            throw TRefused(QStringLiteral("查无此会员信息！"), QStringLiteral("edtSearch"));
        int row = 0;
        if (rs.count() > 1) {
            row = PickMember(edtSearch, rs, 450);
            if (row < 0)
                return;
        }
        FMemID = rs.text(row, QStringLiteral("memid"));
        lblMemID->setText(FMemID);
        lblMemName->setText(rs.text(row, QStringLiteral("memname")));
        lblCardType->setText(rs.text(row, QStringLiteral("cardtype")));
        lblCardID->setText(rs.text(row, QStringLiteral("cardid")));
        lblTel->setText(rs.text(row, QStringLiteral("tel")));
        lblState->setText(rs.text(row, QStringLiteral("state")));
        cbState->setFocus();
    });
}

void TMemStateModFrm::OkClick()
{
    const bool done = GuardSlot(this, [&] {
        ChangeMemberState(DBOperator(), CurrentWorkContext(), FMemID, cbState->currentIndex() < 0 ? QString() : cbState->currentText());
    });
    if (!done)
        return;
    ShowInfo(this, QStringLiteral("更换完成！"));
    accept();
}
