/*
 * Shows the member categories as a tree and opens the editor for adding and editing. `LoadData`
 * rebuilds the tree with `LoadCategoryRows` and `FillCategoryTree`, copies each id from
 * `CategoryIdRole` into the second column and reselects the node that was current. Add and Edit
 * open `TMemCategoryEditFrm` modally with this form as its parent form, and the editor calls
 * `LoadData` after each save. Delete first asks `MemCategoryDeleteRefusal`, then confirms with the
 * user before removing the category.
 */
#include "pMemCategoryMng.h"

#include "BusyLock.h"
#include "MemSetupRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pMemCategoryEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemCategoryMngFrm::TMemCategoryMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员类别管理"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setColumnCount(2);
    TreeView1->setHeaderLabels({QStringLiteral("类别名称"), QStringLiteral("类别编号")});
    btnAdd = Button(this, "btnAdd", QStringLiteral("添加"));
    btnEdit = Button(this, "btnEdit", QStringLiteral("修改"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("删除"));
    btnClose = Button(this, "btnClose", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(TreeView1, 1);
    top->addLayout(buttons);
    resize(460, 480);
    ConnectBusy(btnAdd, [this] { AddClick(); });
    ConnectBusy(btnEdit, [this] { EditClick(); });
    ConnectBusy(btnDelete, [this] { DeleteClick(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { EditClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TMemCategoryMngFrm::FormShow()
{
    LoadData();
    TreeView1->setFocus();
}

void TMemCategoryMngFrm::LoadData()
{
    GuardSlot(this, [&] {
        // Saved before `clear()`, so the same node is selected again after a reload, for example
        // after the editor calls back.
        const QString keep = selectedID();
        TreeView1->clear();
        LoadCategoryRows(DBOperator(), TCategoryKind::Member);
        FillCategoryTree(QStringLiteral("0"), nullptr, TreeView1);
        TreeView1->expandAll();
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
            (*it)->setText(1, (*it)->data(0, CategoryIdRole).toString());
            if ((*it)->text(1) == keep)
                TreeView1->setCurrentItem(*it);
        }
    });
}

QString TMemCategoryMngFrm::selectedID() const
{
    const QTreeWidgetItem *item = TreeView1->currentItem();
    return item ? item->data(0, CategoryIdRole).toString() : QString();
}

void TMemCategoryMngFrm::AddClick()
{
    TMemCategoryEditFrm f(this);
    f.setTag(0);
    // Through the parent form the editor can call `LoadData` after each save, so the tree updates
    // while the dialog is open.
    f.setParentFrm(this);
    const QTreeWidgetItem *item = TreeView1->currentItem();
    // The selected node becomes the proposed parent. With nothing selected the new category starts
    // at the top level.
    if (item)
        f.setParentID(item->data(0, CategoryIdRole).toString());
    f.exec();
}

void TMemCategoryMngFrm::EditClick()
{
    const QTreeWidgetItem *item = TreeView1->currentItem();
    if (!item)
        return;
    TMemCategoryEditFrm f(this);
    f.setTag(1);
    f.setParentFrm(this);
    f.setCategoryID(item->data(0, CategoryIdRole).toString());
    f.setCategoryName(item->text(0));
    // Top-level items have no parent item, so they pass an empty parent id.
    f.setParentID(item->parent() ? item->parent()->data(0, CategoryIdRole).toString() : QString());
    f.exec();
}

void TMemCategoryMngFrm::DeleteClick()
{
    const QString id = selectedID();
    // With nothing selected, Delete does nothing.
    if (id.isEmpty())
        return;
    GuardSlot(this, [&] {
        // A refusal is shown as an error and the user is never asked to confirm.
        if (auto refused = MemCategoryDeleteRefusal(DBOperator(), id)) {
            ShowError(this, refused->message);
            return;
        }
        if (!AskYesNo(this, QStringLiteral("确定删除此记录吗？")))
            return;
        DeleteMemCategory(DBOperator(), id);
        // Only the tree item is removed, not the whole tree reloaded. Deleting a `QTreeWidgetItem`
        // also deletes its children.
        delete TreeView1->currentItem();
    });
}
