/*
 * Lists recharge discount schemes in a grid, filtered by cbFilter as current, expired or all.
 * Every reload goes through loadRows, which puts the scheme selected before the reload back under
 * the cursor. Add and edit open TYHEditFrm, with tag 0 or 1 and this form as parent frame. Delete
 * asks first, deletes by yhid and then reloads the current-records view. LoadData wraps loadRows
 * in GuardSlot; FormShow calls loadRows directly.
 */
#include "pMemYHFS.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "MemSetupRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pYHEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemYHFSFrm::TMemYHFSFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("充值优惠管理"));
    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // The count text on the yhremark column and the visible footer give a record count. startmoney
    // is shown in money format.
    DBGrid->setColumns({TGridColumn(QStringLiteral("yhid"), QStringLiteral("优惠单号")),
                        TGridColumn(QStringLiteral("begindate"), QStringLiteral("开始时间")),
                        TGridColumn(QStringLiteral("enddate"), QStringLiteral("结束时间")),
                        TGridColumn(QStringLiteral("yhremark"), QStringLiteral("充值说明")).count(QStringLiteral("共有记录：0条")),
                        TGridColumn(QStringLiteral("startmoney"), QStringLiteral("起步金额"), QStringLiteral("0.00")).money(),
                        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))});
    DBGrid->setFooterVisible(true);
    cbFilter = Combo(this, "cbFilter");
    cbFilter->addItems({QStringLiteral("正常记录"), QStringLiteral("失效记录"), QStringLiteral("所有记录")});
    btnAdd = Button(this, "btnAdd", QStringLiteral("添加"));
    btnEdit = Button(this, "btnEdit", QStringLiteral("修改"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("删除"));
    btnClose = Button(this, "btnClose", QStringLiteral("返回系统"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("过滤："), this));
    buttons->addWidget(cbFilter);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(buttons);
    top->addWidget(DBGrid, 1);
    resize(820, 420);
    // The activated index 0, 1 or 2 is passed straight through as the filter value LoadData
    // expects.
    connect(cbFilter, &QComboBox::activated, this, [this](int i) { LoadData(i); });
    ConnectBusy(btnAdd, [this] { AddClick(); });
    ConnectBusy(btnEdit, [this] { EditClick(); });
    ConnectBusy(btnDelete, [this] { DeleteClick(); });
    connect(DBGrid, &TDataGrid::rowDoubleClicked, this, [this] { EditClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs the window modally and returns its exec result.
int TMemYHFSFrm::ShowForm(QWidget *parent)
{
    TMemYHFSFrm f(parent);
    return f.exec();
}

void TMemYHFSFrm::FormShow()
{
    loadRows(0); // a failure is said by the show guard, and the window closes
    DBGrid->setFocus();
}

void TMemYHFSFrm::LoadData(int filter)
{
    GuardSlot(this, [&] { loadRows(filter); }); // the list keeps what it showed, and says why
}

// The yhid of the selected row is saved before the row set is replaced. After the reload it is
// looked up again, so switching from "正常记录" to "所有记录" keeps the same scheme selected if it still
// appears.
void TMemYHFSFrm::loadRows(int filter)
{
    const int row = DBGrid->currentRow();
    const QString keep = row < 0 ? QString() : DBGrid->model()->text(row, QStringLiteral("yhid"));
    // Setting the combo here keeps it in step when LoadData is called directly, for example with 0
    // after a delete.
    cbFilter->setCurrentIndex(filter);
    // Today's date goes into the query along with the filter, so the date a list is read on can
    // change which rows it shows.
    DBGrid->setRowSet(LoadSchemes(DBOperator(), SchemeFilter(filter), QDate::currentDate()));
    const int again = DBGrid->model()->findRow(QStringLiteral("yhid"), keep);
    if (again >= 0)
        DBGrid->setCurrentRow(again);
}

void TMemYHFSFrm::AddClick()
{
    TYHEditFrm f(this);
    f.setTag(0);
    f.setParentFrm(this);
    f.exec();
}

void TMemYHFSFrm::EditClick()
{
    // Nothing happens when no row is selected; a double-click takes this same path.
    const int row = DBGrid->currentRow();
    if (row < 0)
        return;
    TYHEditFrm f(this);
    f.setTag(1);
    f.setParentFrm(this);
    f.setYHID(DBGrid->model()->text(row, QStringLiteral("yhid")));
    f.exec();
}

void TMemYHFSFrm::DeleteClick()
{
    const int row = DBGrid->currentRow();
    if (row < 0)
        return;
    if (!AskYesNo(this, QStringLiteral("确定删除此优惠方式吗？"), false))
        return;
    GuardSlot(this, [&] {
        DeleteScheme(DBOperator(), DBGrid->model()->text(row, QStringLiteral("yhid")));
        // Reloads with filter 0 whatever filter was showing, and loadRows moves the combo back to
        // "正常记录".
        LoadData(0);
    });
}
