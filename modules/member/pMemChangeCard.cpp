#include "pMemChangeCard.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "FormLayout.h"
#include "MemberFinder.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;

TMemChangeCardFrm::TMemChangeCardFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员换卡"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *search = new QGroupBox(QStringLiteral("会员查询（编号、名称、简码、电话）"), this);
    edtSearch = new TMemberFinder(search, "edtSearch", TMemberSearch::Contains, TMemberNotFound::Refuse);
    (new QVBoxLayout(search))->addWidget(edtSearch);

    lblMemID = Value(this, "lblMemID");
    lblMemName = Value(this, "lblMemName");
    lblCardType = Value(this, "lblCardType");
    lblCardID = Value(this, "lblCardID");
    lblTel = Value(this, "lblTel");
    QGroupBox *info = TFieldGrid()
                          .field(QStringLiteral("会员编号："), lblMemID)
                          .field(QStringLiteral("会员名称："), lblMemName)
                          .field(QStringLiteral("证件类型："), lblCardType)
                          .field(QStringLiteral("证件编号："), lblCardID)
                          .field(QStringLiteral("电话号码："), lblTel)
                          .box(QStringLiteral("会员信息"), this);

    edtNewID = DigitsEdit(this, "edtNewID", 30);
    edtPswAgain = Edit(this, "edtPswAgain", 50);
    edtPswAgain->setEchoMode(QLineEdit::Password);
    edtPsw = Edit(this, "edtPsw", 50);
    edtPsw->setEchoMode(QLineEdit::Password);
    QGroupBox *card = TFieldGrid()
                          .field(QStringLiteral("新卡卡号："), edtNewID)
                          .field(QStringLiteral("新卡密码："), edtPsw)
                          .field(QStringLiteral("密码确认："), edtPswAgain)
                          .box(QStringLiteral("新卡信息"), this);

    btnOK = Button(this, "btnOK", QStringLiteral("确定"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(search);
    top->addWidget(info);
    top->addWidget(card);
    top->addLayout(buttons);

    connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        FMemID = rs.text(row, QStringLiteral("memid"));
        lblMemID->setText(FMemID);
        lblMemName->setText(rs.text(row, QStringLiteral("memname")));
        lblCardType->setText(rs.text(row, QStringLiteral("cardtype")));
        lblCardID->setText(rs.text(row, QStringLiteral("cardid")));
        lblTel->setText(rs.text(row, QStringLiteral("tel")));
        edtSearch->clear();
        edtNewID->setFocus();
    });
    ConnectBusy(btnOK, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMemChangeCardFrm::FormShow()
{
    edtSearch->setFocus();
}

void TMemChangeCardFrm::clearMember()
{
    FMemID.clear();
    for (QLabel *l : {lblMemID, lblMemName, lblCardType, lblCardID, lblTel})
        l->clear();
    edtNewID->clear();
    edtPsw->clear();
    edtPswAgain->clear();
}

void TMemChangeCardFrm::SearchEnter()
{
    edtSearch->search();
}

void TMemChangeCardFrm::OkClick()
{
    GuardSlot(this, [&] {
        ChangeCard(DBOperator(), CurrentWorkContext(), FMemID, edtNewID->text(), edtPsw->text(), edtPswAgain->text());
        ShowInfo(this, QStringLiteral("会员换卡完成！"));
        clearMember();
        MemberUi::ReloadMemberList(ParentFrm());
        edtSearch->setFocus();
    });
}
