/*
 * Runs the points adjustment dialog. Choosing a member in the finder fills the shown values and
 * keeps the id in FMemID. OkClick parses the points, signs them by the checked radio button and
 * passes them to AdjustPoints, then clears the whole form for the next member. FMemID is the only
 * link between choosing a member and saving.
 */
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
    edtSearch = new TMemberFinder(this, "edtSearch", TMemberSearch::Contains, TMemberNotFound::Quiet, 500);
    QGroupBox *search =
        MemberSearchBox(this, QStringLiteral("会员信息查询（输入会员编号、名称、电话按回车键确认查询）"), edtSearch);
    Values = TMemberValues(this, {{QStringLiteral("会员编号："), QStringLiteral("memid"), "lblMemID"},
                                  {QStringLiteral("会员名称："), QStringLiteral("memname"), "lblMemName"},
                                  {QStringLiteral("会员级别："), QStringLiteral("levelname"), "lblLevel"},
                                  {QStringLiteral("联系电话："), QStringLiteral("tel"), "lblTel"},
                                  {QStringLiteral("当前积分"), QStringLiteral("integral"), "lblPoints"}});
    QGroupBox *info = Values.grid().box(QStringLiteral("会员信息"), this);
    auto *kind = new QGroupBox(QStringLiteral("变动类型"), this);
    rbAdd = new QRadioButton(QStringLiteral("增加积分"), kind);
    rbAdd->setObjectName(QStringLiteral("rbAdd"));
    rbAdd->setChecked(true);
    rbSub = new QRadioButton(QStringLiteral("减少积分"), kind);
    rbSub->setObjectName(QStringLiteral("rbSub"));
    auto *kindRow = new QHBoxLayout(kind);
    kindRow->addWidget(rbAdd);
    kindRow->addWidget(rbSub);
    // At most nine characters, so any text that toInt accepts in OkClick fits in an int.
    edtPoints = DigitsEdit(this, "edtPoints", 9);
    edtRemark = Edit(this, "edtRemark", 200);
    auto *entry = new QFormLayout;
    entry->addRow(kind);
    entry->addRow(QStringLiteral("变动积分："), edtPoints);
    entry->addRow(QStringLiteral("备注信息："), edtRemark);
    const TSaveCancel buttons = AddOkCancel(this, [this] { OkClick(); });
    auto *top = new QVBoxLayout(this);
    top->addWidget(search);
    top->addWidget(info);
    top->addLayout(entry);
    top->addLayout(buttons.row);
    // Picking a member keeps its id for OkClick and moves focus straight to the points entry.
    connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        FMemID = rs.text(row, QStringLiteral("memid"));
        Values.fill(rs, row);
        edtPoints->setFocus();
    });
}

void TMemJFChangeFrm::FormShow()
{
    edtSearch->setFocus();
}

void TMemJFChangeFrm::clearAll()
{
    FMemID.clear();
    Values.clear();
    edtSearch->clear();
    edtPoints->clear();
    edtRemark->clear();
    // Resets the direction to add, so the next adjustment does not carry over a subtraction.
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
        // The text is trimmed before parsing, so " 50 " gives 50. A blank, non-numeric, zero or
        // negative entry is refused by the check below.
        const int value = edtPoints->text().trimmed().toInt(&ok);
        // The refusal carries the message and the name of the points field.
        if (!ok || value <= 0)
            throw TRefused(QStringLiteral("请填写变动积分！"), QStringLiteral("edtPoints"));
        // The entry is always positive, and the sign comes from the radio buttons: with rbSub
        // checked, 50 becomes -50.
        AdjustPoints(DBOperator(), CurrentWorkContext(), FMemID, rbSub->isChecked() ? -value : value, edtRemark->text());
        ShowInfo(this, QStringLiteral("积分增减操作完成！"));
        clearAll();
        // The parent's member list is reloaded so it shows the member's new points.
        ReloadMemberList(ParentFrm());
        edtSearch->setFocus();
    });
}
