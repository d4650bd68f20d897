/*
 * Manages member levels in a grid dialog. LoadData fills the grid from LoadMemLevels. Add and edit
 * open TEditLevelFrm with this form as its parent frame. Delete asks MemLevelDeleteRefusal first,
 * then asks the user to confirm, deletes and reloads. LoadData is Q_INVOKABLE, so it can also be
 * called by name through the meta-object system.
 */
#include "pMemLevelSet.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "MemSetupRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pEditLevel.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemLevelSetFrm::TMemLevelSetFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员级别设置"));
    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // The levelid column is hidden but stays in the model, because every row lookup below reads
    // it.
    DBGrid->setColumns({TGridColumn(QStringLiteral("levelname"), QStringLiteral("级别名称")).count(QStringLiteral("共有记录：0条")),
                        TGridColumn(QStringLiteral("mrebate"), QStringLiteral("折扣"), QStringLiteral("0.00")).number(),
                        TGridColumn(QStringLiteral("updatepoint"), QStringLiteral("升级积分")),
                        TGridColumn(QStringLiteral("levelid"), QStringLiteral("ID号")).hidden()});
    DBGrid->setFooterVisible(true);
    btnAdd = Button(this, "btnAdd", QStringLiteral("添加"));
    btnEdit = Button(this, "btnEdit", QStringLiteral("修改"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("删除"));
    btnClose = Button(this, "btnClose", QStringLiteral("返回系统"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(DBGrid, 1);
    top->addLayout(buttons);
    resize(520, 400);
    ConnectBusy(btnAdd, [this] { AddClick(); });
    ConnectBusy(btnEdit, [this] { EditClick(); });
    ConnectBusy(btnDelete, [this] { DeleteClick(); });
    // A double click on a row does the same as the edit button.
    connect(DBGrid, &TDataGrid::rowDoubleClicked, this, [this] { EditClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

int TMemLevelSetFrm::ShowForm(QWidget *parent)
{
    // Runs the form modally on the stack and returns exec's result; the form is destroyed when
    // this returns.
    TMemLevelSetFrm f(parent);
    return f.exec();
}

void TMemLevelSetFrm::FormShow()
{
    LoadData();
    DBGrid->setFocus();
}

void TMemLevelSetFrm::LoadData()
{
    GuardSlot(this, [&] {
        // Remembers the current row's levelid before reloading so the cursor comes back to the
        // same level. With no current row the id is empty. When the level is gone, as after a
        // delete, findRow gives a negative row and the cursor is left where the grid puts it.
        const int row = DBGrid->currentRow();
        const QString keep = row < 0 ? QString() : DBGrid->model()->text(row, QStringLiteral("levelid"));
        DBGrid->setRowSet(LoadMemLevels(DBOperator()));
        const int again = DBGrid->model()->findRow(QStringLiteral("levelid"), keep);
        if (again >= 0)
            DBGrid->setCurrentRow(again);
    });
}

void TMemLevelSetFrm::AddClick()
{
    TEditLevelFrm f(this);
    // AddClick passes tag 0 and no level id, while EditClick passes 1 together with the current
    // row's id.
    f.setTag(0);
    f.setParentFrm(this);
    f.exec();
}

void TMemLevelSetFrm::EditClick()
{
    const int row = DBGrid->currentRow();
    // With no selected row, edit and delete do nothing.
    if (row < 0)
        return;
    TEditLevelFrm f(this);
    f.setTag(1);
    f.setParentFrm(this);
    f.setLevelId(DBGrid->model()->text(row, QStringLiteral("levelid")));
    f.exec();
}

void TMemLevelSetFrm::DeleteClick()
{
    const int row = DBGrid->currentRow();
    if (row < 0)
        return;
    const QString id = DBGrid->model()->text(row, QStringLiteral("levelid"));
    GuardSlot(this, [&] {
        // The refusal check runs before the confirmation, so the user is never asked to confirm a
        // deletion the rules would refuse.
        if (auto refused = MemLevelDeleteRefusal(DBOperator(), id)) {
            ShowError(this, refused->message);
            return;
        }
        if (!AskYesNo(this, QStringLiteral("确定要删除此级别吗？"), false))
            return;
        DeleteMemLevel(DBOperator(), id);
        LoadData();
    });
}
