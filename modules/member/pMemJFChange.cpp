#include "pMemJFChange.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "FormLayout.h"
#include "MemberFinder.h"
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
#include <QRadioButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemJFChangeFrm::TMemJFChangeFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员积分增减"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *search = new QGroupBox(QStringLiteral("会员信息查询（输入会员编号、名称、电话按回车键确认查询）"), this);
    edtSearch = new TMemberFinder(search, "edtSearch", TMemberSearch::Contains, TMemberNotFound::Quiet, 500);
    (new QVBoxLayout(search))->addWidget(edtSearch);
    auto *info = new QGroupBox(QStringLiteral("会员信息"), this);
    lblMemID = Value(info, "lblMemID");
    lblMemName = Value(info, "lblMemName");
    lblLevel = Value(info, "lblLevel");
    lblTel = Value(info, "lblTel");
    lblPoints = Value(info, "lblPoints");
    auto *form = new QFormLayout(info);
    form->addRow(QStringLiteral("会员编号："), lblMemID);
    form->addRow(QStringLiteral("会员名称："), lblMemName);
    form->addRow(QStringLiteral("会员级别："), lblLevel);
    form->addRow(QStringLiteral("联系电话："), lblTel);
    form->addRow(QStringLiteral("当前积分"), lblPoints);
    auto *kind = new QGroupBox(QStringLiteral("变动类型"), this);
    rbAdd = new QRadioButton(QStringLiteral("增加积分"), kind);
    rbAdd->setObjectName(QStringLiteral("rbAdd"));
    rbAdd->setChecked(true);
    rbSub = new QRadioButton(QStringLiteral("减少积分"), kind);
    rbSub->setObjectName(QStringLiteral("rbSub"));
    auto *kindRow = new QHBoxLayout(kind);
    kindRow->addWidget(rbAdd);
    kindRow->addWidget(rbSub);
    edtPoints = DigitsEdit(this, "edtPoints", 9);
    edtRemark = Edit(this, "edtRemark", 200);
    auto *entry = new QFormLayout;
    entry->addRow(kind);
    entry->addRow(QStringLiteral("变动积分："), edtPoints);
    entry->addRow(QStringLiteral("备注信息："), edtRemark);
    btnOK = Button(this, "btnOK", QStringLiteral("确定"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(search);
    top->addWidget(info);
    top->addLayout(entry);
    top->addLayout(buttons);
    connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        FMemID = rs.text(row, QStringLiteral("memid"));
        lblMemID->setText(FMemID);
        lblMemName->setText(rs.text(row, QStringLiteral("memname")));
        lblLevel->setText(rs.text(row, QStringLiteral("levelname")));
        lblTel->setText(rs.text(row, QStringLiteral("tel")));
        lblPoints->setText(QString::number(rs.value(row, QStringLiteral("integral")).toLongLong()));
        edtPoints->setFocus();
    });
    ConnectBusy(btnOK, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMemJFChangeFrm::FormShow()
{
    edtSearch->setFocus();
}

void TMemJFChangeFrm::clearAll()
{
    FMemID.clear();
    for (QLabel *l : {lblMemID, lblMemName, lblLevel, lblTel, lblPoints})
        l->clear();
    edtSearch->clear();
    edtPoints->clear();
    edtRemark->clear();
    rbAdd->setChecked(true);
}

void TMemJFChangeFrm::SearchEnter()
{
    edtSearch->search();
}

void TMemJFChangeFrm::OkClick()
{
    GuardSlot(this, [&] {
        bool ok = false;
        const int value = edtPoints->text().trimmed().toInt(&ok);
        if (!ok || value <= 0)
            throw TRefused(QStringLiteral("请填写变动积分！"), QStringLiteral("edtPoints"));
        AdjustPoints(DBOperator(), CurrentWorkContext(), FMemID, rbSub->isChecked() ? -value : value, edtRemark->text());
        ShowInfo(this, QStringLiteral("积分增减操作完成！"));
        clearAll();
        ReloadMemberList(ParentFrm());
        edtSearch->setFocus();
    });
}
