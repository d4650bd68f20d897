#include "pMemChangeCard.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MemberUi;

TMemChangeCardFrm::TMemChangeCardFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员换卡"));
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
    auto *infoForm = new QFormLayout(info);
    infoForm->addRow(QStringLiteral("会员编号："), lblMemID);
    infoForm->addRow(QStringLiteral("会员名称："), lblMemName);
    infoForm->addRow(QStringLiteral("证件类型："), lblCardType);
    infoForm->addRow(QStringLiteral("证件编号："), lblCardID);
    infoForm->addRow(QStringLiteral("电话号码："), lblTel);

    auto *card = new QGroupBox(QStringLiteral("新卡信息"), this);
    edtNewID = DigitsEdit(card, "edtNewID", 30);
    edtPswAgain = Edit(card, "edtPswAgain", 50);
    edtPswAgain->setEchoMode(QLineEdit::Password);
    edtPsw = Edit(card, "edtPsw", 50);
    edtPsw->setEchoMode(QLineEdit::Password);
    auto *cardForm = new QFormLayout(card);
    cardForm->addRow(QStringLiteral("新卡卡号："), edtNewID);
    cardForm->addRow(QStringLiteral("新卡密码："), edtPsw);
    cardForm->addRow(QStringLiteral("密码确认："), edtPswAgain);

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

    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { SearchEnter(); });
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
    GuardSlot(this, [&] {
        const QString text = edtSearch->text().trimmed();
        if (text.isEmpty())
            return;
        const RowSet rs = FindMembers(DBOperator(), text);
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
        edtSearch->clear();
        edtNewID->setFocus();
    });
}

void TMemChangeCardFrm::OkClick()
{
    GuardSlot(this, [&] {
        ChangeCard(DBOperator(), CurrentWorkContext(), FMemID, edtNewID->text(), edtPsw->text(), edtPswAgain->text());
        ShowInfo(this, QStringLiteral("会员换卡完成！"));
        clearMember();
        ReloadMemberList(ParentFrm());
        edtSearch->setFocus();
    });
}
