/*
 * Shows one member's points history: three labels above a grid whose footer counts the rows and
 * totals the points. Only setMemID loads rows. The name and phone setters just fill labels, so a
 * caller sets all three to fill the header.
 */
#include "pMemIntegralLog.h"

#include "DataGrid.h"
#include "MemCardRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemIntegralLogFrm::TMemIntegralLogFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员积分变动跟踪"));
    lblMemID = Value(this, "lblMemID");
    lblMemName = Value(this, "lblMemName");
    lblTel = Value(this, "lblTel");
    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // The footer counts rows on the change type column and sums the points column.
    DBGrid->setColumns({TGridColumn(QStringLiteral("mcDate"), QStringLiteral("变动日期")).footerLabel(QStringLiteral("合计")),
                        TGridColumn(QStringLiteral("changetype"), QStringLiteral("变动类型")).count(),
                        TGridColumn(QStringLiteral("mcIntegral"), QStringLiteral("变动积分")).number().sum(QStringLiteral("0")),
                        TGridColumn(QStringLiteral("mcTranscode"), QStringLiteral("单号")),
                        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))});
    DBGrid->setFooterVisible(true);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("会员编号："), this));
    head->addWidget(lblMemID);
    head->addWidget(new QLabel(QStringLiteral("会员名称："), this));
    head->addWidget(lblMemName);
    head->addWidget(new QLabel(QStringLiteral("联系电话："), this));
    head->addWidget(lblTel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(head);
    top->addWidget(DBGrid, 1);
    resize(720, 440);
}

void TMemIntegralLogFrm::setMemID(const QString &id)
{
    // The id and its label are set before the load, so they show the new id even when the load
    // inside GuardSlot fails.
    FMemID = id;
    lblMemID->setText(id);
    // Every call reloads from the database, even when the id is the same as before.
    GuardSlot(this, [&] { DBGrid->setRowSet(LoadPointsLog(DBOperator(), id)); });
}

void TMemIntegralLogFrm::setMemName(const QString &name)
{
    FMemName = name;
    lblMemName->setText(name);
}

void TMemIntegralLogFrm::setMemTel(const QString &tel)
{
    FMemTel = tel;
    lblTel->setText(tel);
}
