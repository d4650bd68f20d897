#include "pMemStateMod.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "MemberRules.h"
#include "FormLayout.h"
#include "MemberFinder.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;

TMemStateModFrm::TMemStateModFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员状态维护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *search = new QGroupBox(QStringLiteral("会员查询（编号、名称、简码、电话）"), this);
    edtSearch = new TMemberFinder(search, "edtSearch", TMemberSearch::Whole, TMemberNotFound::Refuse);
    (new QVBoxLayout(search))->addWidget(edtSearch);
    lblMemID = Value(this, "lblMemID");
    lblMemName = Value(this, "lblMemName");
    lblCardType = Value(this, "lblCardType");
    lblCardID = Value(this, "lblCardID");
    lblTel = Value(this, "lblTel");
    lblState = Value(this, "lblState");
    cbState = Combo(this, "cbState");
    cbState->addItems(MemberStates);
    cbState->setCurrentIndex(-1);
    QGroupBox *info = TFieldGrid()
                          .field(QStringLiteral("会员编号："), lblMemID)
                          .field(QStringLiteral("会员名称："), lblMemName)
                          .field(QStringLiteral("证件类型："), lblCardType)
                          .field(QStringLiteral("证件编号："), lblCardID)
                          .field(QStringLiteral("电话号码："), lblTel)
                          .field(QStringLiteral("当前状态"), lblState)
                          .field(QStringLiteral("更改状态"), cbState)
                          .box(QStringLiteral("会员信息"), this);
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
    connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        FMemID = rs.text(row, QStringLiteral("memid"));
        lblMemID->setText(FMemID);
        lblMemName->setText(rs.text(row, QStringLiteral("memname")));
        lblCardType->setText(rs.text(row, QStringLiteral("cardtype")));
        lblCardID->setText(rs.text(row, QStringLiteral("cardid")));
        lblTel->setText(rs.text(row, QStringLiteral("tel")));
        lblState->setText(rs.text(row, QStringLiteral("state")));
        cbState->setFocus();
    });
    ConnectBusy(btnOK, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMemStateModFrm::FormShow()
{
    edtSearch->setFocus();
}

void TMemStateModFrm::SearchEnter()
{
    edtSearch->search();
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
