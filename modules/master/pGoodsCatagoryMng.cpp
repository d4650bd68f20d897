/*
 * Shows the goods categories as a tree and lets the operator add, edit, delete and reorder them.
 * LoadData reads the category table, builds the tree through FillCategoryTree, and fills each
 * item's columns and data roles from the record with the same ID. The roles on column 0 are what
 * selection, search, delete and move read back. Delete and move change the tree in place instead
 * of reloading. Add and edit run the modal category dialog with this form as its ParentFrm.
 */
#include "pGoodsCatagoryMng.h"

#include "BusyLock.h"
#include "CategoryRules.h"
#include "DisplayFormat.h"
#include "MsgBox.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pGoodsCategoryEdit.h"
#include "pKernel.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
void DescribeNode(QTreeWidgetItem *item, const TCategoryRecord &r)
{
    // The column texts are for display. The same values also go on column 0 under their own roles,
    // the minimum count as a number, so code that reads an item never parses the shown text.
    item->setText(0, r.Name);
    item->setText(1, r.ID);
    item->setText(2, r.Unit);
    item->setText(3, FormatNumber(QStringLiteral("#0.0#"), r.MinCount));
    item->setData(0, CategoryIdRole, r.ID);
    item->setData(0, CategoryNameRole, r.Name);
    item->setData(0, CategoryUnitRole, r.Unit);
    item->setData(0, CategoryMinCountRole, r.MinCount);
    item->setData(0, CategoryParentRole, r.ParentID);
}

void DescribeBranch(QTreeWidgetItem *item, const QHash<QString, TCategoryRecord> &byID)
{
    // The item's ID role, set when the tree was built, picks the record. An ID missing from byID
    // gives QHash's default record and blank columns.
    DescribeNode(item, byID.value(item->data(0, CategoryIdRole).toString()));
    for (int i = 0; i < item->childCount(); ++i)
        DescribeBranch(item->child(i), byID);
}

// The children of `parent` (top level when null) in the order shown.
QList<QTreeWidgetItem *> Siblings(QTreeWidget *tree, QTreeWidgetItem *parent)
{
    QList<QTreeWidgetItem *> items;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        items << (parent ? parent->child(i) : tree->topLevelItem(i));
    return items;
}

// Records the expanded flag of item and of every item below it, keyed by item pointer, so the
// flags can be set back after the branch is taken out and put back in.
void SaveExpanded(QTreeWidgetItem *item, QHash<QTreeWidgetItem *, bool> &state)
{
    state.insert(item, item->isExpanded());
    for (int i = 0; i < item->childCount(); ++i)
        SaveExpanded(item->child(i), state);
}

QTreeWidgetItem *FindNode(QTreeWidgetItem *item, const QString &id)
{
    // Depth first, each item before its children: the first match wins.
    if (item->data(0, CategoryIdRole).toString() == id)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem *found = FindNode(item->child(i), id))
            return found;
    }
    return nullptr;
}
} // namespace

TGoodsCatagoryMngFrm::TGoodsCatagoryMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("商品类别管理"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActAdd = AddToolCommand(ToolBar1, {QStringLiteral("添加"), "ActAdd", {CommandId::MasterAdd}, {}, true}, [this] { AddClick(); });
    ActEdit = AddToolCommand(ToolBar1, {QStringLiteral("修改"), "ActEdit", {CommandId::MasterEdit}, {}, true}, [this] { EditClick(); });
    ActDelete = AddToolCommand(ToolBar1, {QStringLiteral("删除"), "ActDelete", {CommandId::MasterDelete}, {}, true}, [this] { DeleteClick(); });
    ToolBar1->addSeparator();
    // Expand, collapse and close need no rights; they are wired to the tree and the dialog at the
    // end of the constructor.
    ActExpand = AddToolCommand(ToolBar1, {QStringLiteral("全部展开"), "ActExpand"});
    ActCollapse = AddToolCommand(ToolBar1, {QStringLiteral("全部收缩"), "ActCollapse"});
    // Moving a category rewrites the display order of the goods categories: a change like "修改".
    ActUp = AddToolCommand(ToolBar1, {QStringLiteral("向上移动"), "ActUp", {CommandId::MasterEdit}, {}, true}, [this] { MoveUpClick(); });
    ActDown =
        AddToolCommand(ToolBar1, {QStringLiteral("向下移动"), "ActDown", {CommandId::MasterEdit}, {}, true}, [this] { MoveDownClick(); });
    ToolBar1->addSeparator();
    ActClose = AddToolCommand(ToolBar1, {QStringLiteral("关闭窗口"), "actClose"});

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setColumnCount(4);
    TreeView1->setHeaderLabels({QStringLiteral("类别名称"), QStringLiteral("类别编号"), QStringLiteral("默认单位"),
                                QStringLiteral("最低库存")});
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setAllColumnsShowFocus(true);
    TreeView1->setUniformRowHeights(true);
    // Styling the items' borders takes their painting out of the platform style: the selected
    // row then needs its colours said as well, or its text is drawn white on white.
    TreeView1->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; "
                                            "border-bottom: 1px solid #d8d8d8; }"
                                            "QTreeView::item:selected { background: palette(highlight); "
                                            "color: palette(highlighted-text); }"));
    // Column 0 holds the indented names and gets the most room; the heading of the minimum stock
    // is right-aligned.
    TreeView1->header()->resizeSection(0, 220);
    TreeView1->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);

    // This placeholder shows until the first LoadData writes the count through showCount.
    StatusLabel = new QLabel(QStringLiteral("共有0条记录"), this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setFrameShape(QFrame::StyledPanel);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(ToolBar1);
    top->addWidget(TreeView1, 1);
    top->addWidget(StatusLabel);
    resize(640, 480);

    connect(ActExpand, &QAction::triggered, TreeView1, &QTreeView::expandAll);
    connect(ActCollapse, &QAction::triggered, TreeView1, &QTreeView::collapseAll);
    // Closing rejects the dialog.
    connect(ActClose, &QAction::triggered, this, &QDialog::reject);
}

void TGoodsCatagoryMngFrm::FormShow()
{
    ApplyOperRights(this);
    // LoadData is guarded here because this runs in a show event: a failing query is reported
    // instead of escaping it.
    GuardSlot(this, [&] {
        LoadData();
    });
    TreeView1->setFocus();
}

void TGoodsCatagoryMngFrm::LoadData(const QString &qstr)
{
    // qstr is not used; the whole table is always read.
    Q_UNUSED(qstr);
    // The current ID is kept before clear() deletes every item, so the same category can be
    // selected again afterwards.
    const QString selected = selectedNode() ? selectedNode()->data(0, CategoryIdRole).toString() : QString();
    TDBOperator &db = DBOperator();
    const QList<TCategoryRecord> records = LoadCategoryTable(db);
    // The other screens of this library pick categories from the same rows.
    LoadCategoryRows(db);

    // rows carries only the ID, name and parent ID that FillCategoryTree needs. byID keeps each
    // whole record for describing the items.
    TCategoryRows rows;
    QHash<QString, TCategoryRecord> byID;
    for (const TCategoryRecord &r : records) {
        rows.append({r.ID, r.Name, r.ParentID});
        byID.insert(r.ID, r);
    }
    TreeView1->clear();
    // Building starts from parent ID "0" with no parent item. DescribeBranch then fills in every
    // item the build produced, following each branch down.
    FillCategoryTree(QStringLiteral("0"), nullptr, TreeView1, rows);
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        DescribeBranch(TreeView1->topLevelItem(i), byID);
    TreeView1->expandAll();
    // FCount counts the records read. DeleteClick lowers it by one per delete, with no reload.
    FCount = int(records.size());
    showCount();
    // A category that is gone leaves no current item.
    if (!selected.isEmpty())
        selectCategory(selected);
}

void TGoodsCatagoryMngFrm::showCount()
{
    StatusLabel->setText(FormatNumber(QStringLiteral("共有记录：0条"), FCount));
}

QString TGoodsCatagoryMngFrm::countText() const
{
    return StatusLabel->text();
}

QTreeWidgetItem *TGoodsCatagoryMngFrm::selectedNode() const
{
    return TreeView1->currentItem();
}

bool TGoodsCatagoryMngFrm::selectCategory(const QString &categoryID)
{
    // Searches each top-level branch in order. When no item has the ID it returns false and leaves
    // the current item as it is.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem *found = FindNode(TreeView1->topLevelItem(i), categoryID)) {
            TreeView1->setCurrentItem(found);
            return true;
        }
    }
    return false;
}

void TGoodsCatagoryMngFrm::openEditor(TEditMode mode)
{
    // The dialog lives on the stack and is gone when exec() returns. It gets no category number,
    // only the mode and this form as ParentFrm.
    TGoodsCategoryEditFrm dlg(this);
    dlg.setTag(mode);
    dlg.setParentFrm(this);
    dlg.exec();
}

void TGoodsCatagoryMngFrm::AddClick()
{
    openEditor(TEditMode::Add);
}

void TGoodsCatagoryMngFrm::EditClick()
{
    // Editing needs a selected category; adding does not.
    if (!selectedNode())
        return;
    openEditor(TEditMode::Edit);
}

void TGoodsCatagoryMngFrm::DeleteClick()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    const QString id = node->data(0, CategoryIdRole).toString();
    TDBOperator &db = DBOperator();
    const std::optional<TRefusal> refused =
        node->childCount() > 0 ? std::optional<TRefusal>(TRefusal{CategoryHasChildrenText, {}}) : CheckCategoryDelete(db, id);
    if (refused) {
        ShowRefusal(this, *refused);
        return;
    }
    if (!AskYesNo(this, QStringLiteral("确定删除此记录吗？")))
        return;
    DeleteCategory(db, id);
    // Deleting the item takes it out of the tree, so the rest of the tree keeps its expanded state
    // and order without a reload.
    delete node;
    --FCount;
    showCount();
}

void TGoodsCatagoryMngFrm::move(int step)
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent();
    // The whole sibling list goes to MoveCategory by ID, with the node's index and the step. When
    // it returns false, the tree is left unchanged.
    const QList<QTreeWidgetItem *> siblings = Siblings(TreeView1, parent);
    const int index = int(siblings.indexOf(node));
    QStringList ids;
    for (QTreeWidgetItem *s : siblings)
        ids << s->data(0, CategoryIdRole).toString();
    if (!MoveCategory(DBOperator(), ids, index, step))
        return;

    // Moved in place, not reloaded: the branches keep their expanded state.
    QHash<QTreeWidgetItem *, bool> expanded;
    SaveExpanded(node, expanded);
    // A positive step moves up. With siblings A, B, C and C selected (index 2), step 1 gives
    // target 1: C is taken out, leaving A, B, then inserted at 1, giving A, C, B. With A selected
    // (index 0), step -1 gives target 1: B, C becomes B, A, C.
    const int target = step > 0 ? index - 1 : index + 1;
    QTreeWidgetItem *taken = parent ? parent->takeChild(index) : TreeView1->takeTopLevelItem(index);
    if (parent)
        parent->insertChild(target, taken);
    else
        TreeView1->insertTopLevelItem(target, taken);
    // Taking the item out and putting it back loses the view's expanded flags for the branch, so
    // the saved ones are set again.
    for (auto it = expanded.cbegin(); it != expanded.cend(); ++it)
        it.key()->setExpanded(it.value());
    // The moved item is made current again, so the selection follows it.
    TreeView1->setCurrentItem(taken);
}

void TGoodsCatagoryMngFrm::MoveUpClick()
{
    move(1);
}

void TGoodsCatagoryMngFrm::MoveDownClick()
{
    move(-1);
}
