/*
 * A dialog for adding or editing one goods category. Its parent picker is a combo box whose popup
 * is a tree view over a standard item model holding every category. A pick, or a click on the
 * parent caption to clear it, leads to parentChosen, which proposes a number under the new parent;
 * an edited category that goes back to its old parent gets its old number again. FormShow fills
 * the picker, then in edit mode loads the category from the manager's selected node, or from the
 * database by GCID when there is none. SaveClick checks the input and then updates or inserts it.
 * It then reloads the manager and selects the saved category there. In add mode it also puts the
 * new category into the picker and proposes the next number.
 */
#include "pGoodsCategoryEdit.h"

#include "BusyLock.h"
#include "CategoryRules.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pGoodsCatagoryMng.h"
#include "pKernel.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {
// Depth-first search of item's descendants for the first one whose CategoryIdRole equals id; item
// itself is never compared. Returns null when no descendant matches.
QStandardItem *FindItem(QStandardItem *item, const QString &id)
{
    for (int i = 0; i < item->rowCount(); ++i) {
        QStandardItem *child = item->child(i);
        if (child->data(CategoryIdRole).toString() == id)
            return child;
        if (QStandardItem *found = FindItem(child, id))
            return found;
    }
    return nullptr;
}
} // namespace

TGoodsCategoryEditFrm::TGoodsCategoryEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("商品类别编辑"));

    lblParent = new QLabel(QStringLiteral("所属类别："), this);
    lblParent->setObjectName(QStringLiteral("lblParent"));
    lblParent->setToolTip(QStringLiteral("点击清除所属类别"));
    lblParent->setCursor(Qt::PointingHandCursor);
    // The filter catches presses on the caption, so clicking it clears the parent choice (see
    // eventFilter).
    lblParent->installEventFilter(this);

    // A drop-down whose list is the category tree: any node can be chosen, not only top-level ones.
    cbParent = new QComboBox(this);
    cbParent->setObjectName(QStringLiteral("cbParent"));
    // The model and the tree view are children of cbParent, so they are deleted with it.
    FParentModel = new QStandardItemModel(cbParent);
    FParentView = new QTreeView(cbParent);
    FParentView->setHeaderHidden(true);
    // The view cannot collapse nodes: fillPicker expands every node, so any nested category stays
    // reachable in the popup.
    FParentView->setItemsExpandable(false);
    FParentView->setUniformRowHeights(true);
    cbParent->setModel(FParentModel);
    cbParent->setView(FParentView);
    // Index -1 means no choice, which this dialog treats as the top level.
    cbParent->setCurrentIndex(-1);
    cbParent->setMinimumWidth(220);
    cbParent->setMaxVisibleItems(16);

    edtID = new QLineEdit(this);
    edtID->setObjectName(QStringLiteral("edtID"));
    // The number is only ever proposed: read-only, out of the focus chain, and limited to digits
    // by the validator.
    edtID->setReadOnly(true);
    edtID->setFocusPolicy(Qt::NoFocus);
    edtID->setMaxLength(30);
    edtID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtID));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(100);
    edtUnit = new QLineEdit(this);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    edtUnit->setMaxLength(20);
    edtMinCount = new TNumberEdit(this);
    edtMinCount->setObjectName(QStringLiteral("edtMinCount"));
    edtMinCount->setDecimals(2);

    auto *form = new QFormLayout;
    form->addRow(lblParent, cbParent);
    form->addRow(QStringLiteral("类别编号："), edtID);
    form->addRow(QStringLiteral("类别名称："), edtName);
    form->addRow(QStringLiteral("默认单位："), edtUnit);
    form->addRow(QStringLiteral("最低库存："), edtMinCount);

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    setMinimumWidth(340);

    // activated fires only on a user's pick, not on the setCurrentIndex calls below, so picks made
    // in code do not run parentChosen twice.
    connect(cbParent, &QComboBox::activated, this, [this] {
        GuardSlot(this, [&] {
            parentChosen();
        });
    });
    ConnectBusy(btnSave, [this] { SaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Binds the editors to TCategoryInput members: FormShow loads them and SaveClick reads them
    // back. ParentID is not bound; it always comes from the picker.
    FFields.field(edtName, &TCategoryInput::Name)
        .field(edtID, &TCategoryInput::ID)
        .field(edtUnit, &TCategoryInput::Unit)
        .field(edtMinCount, &TCategoryInput::MinCount);
}

bool TGoodsCategoryEditFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblParent && event->type() == QEvent::MouseButtonPress) {
        GuardSlot(this, [&] {
            ChooseParent(QString());
        });
        // Returning true consumes the press after the parent has been cleared.
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TGoodsCategoryEditFrm::fillPicker()
{
    // The category rows are reloaded before the model is cleared and rebuilt from the top-level
    // number "0" downwards.
    LoadCategoryRows(DBOperator());
    FParentModel->clear();
    FillCategoryTreeCombo(QStringLiteral("0"), FParentModel->invisibleRootItem());
    FParentView->expandAll();
    // Clearing the model leaves no valid choice; -1 makes the top level the explicit starting
    // choice.
    cbParent->setCurrentIndex(-1);
}

QStandardItem *TGoodsCategoryEditFrm::pickerItem(const QString &categoryID) const
{
    // An empty number stands for the top level, which has no item in the model.
    return categoryID.isEmpty() ? nullptr : FindItem(FParentModel->invisibleRootItem(), categoryID);
}

void TGoodsCategoryEditFrm::selectPickerIndex(const QModelIndex &index)
{
    if (!index.isValid()) {
        cbParent->setCurrentIndex(-1);
        return;
    }
    // The combo box counts rows under its root: point the root at the node's parent to pick
    // the node, then give the list its whole tree back.
    cbParent->setRootModelIndex(index.parent());
    cbParent->setCurrentIndex(index.row());
    // Resetting the root gives the popup the whole tree again. Setting the view's current index
    // makes the popup open on the chosen node.
    cbParent->setRootModelIndex(QModelIndex());
    FParentView->setCurrentIndex(index);
}

QString TGoodsCategoryEditFrm::ChosenParent() const
{
    // With index -1 the data is an invalid QVariant, so the result is an empty string, the top
    // level.
    return cbParent->currentData(CategoryIdRole).toString();
}

bool TGoodsCategoryEditFrm::ChooseParent(const QString &categoryID)
{
    QStandardItem *item = pickerItem(categoryID);
    // An unknown number changes nothing and returns false. An empty number always succeeds and
    // clears the choice.
    if (!categoryID.isEmpty() && !item)
        return false;
    selectPickerIndex(item ? item->index() : QModelIndex());
    // The number then follows the new parent, exactly as after a user's pick.
    parentChosen();
    return true;
}

void TGoodsCategoryEditFrm::parentChosen()
{
    // Going back to the parent it has keeps an edited category's number.
    if (TagAs<TEditMode>() == TEditMode::Edit && ChosenParent() == FOldParent) {
        edtID->setText(FGCID);
        return;
    }
    // Add mode, or an edit moved to another parent, gets a fresh proposal.
    propose();
}

void TGoodsCategoryEditFrm::propose()
{
    // The proposal is asked from the database each time, under the chosen parent or the top level
    // when none is chosen.
    edtID->setText(ProposeCategoryID(DBOperator(), ChosenParent()));
}

void TGoodsCategoryEditFrm::FormShow()
{
    GuardSlot(this, [&] {
        fillPicker();
        if (TagAs<TEditMode>() == TEditMode::Edit) {
            edtID->setEnabled(false);
            TCategoryRecord r;
            // The manager's selected node is preferred. Its data roles supply the record without a
            // database read.
            auto *mng = qobject_cast<TGoodsCatagoryMngFrm *>(ParentFrm());
            if (QTreeWidgetItem *node = mng ? mng->selectedNode() : nullptr) {
                r.ID = node->data(0, CategoryIdRole).toString();
                r.Name = node->data(0, CategoryNameRole).toString();
                r.Unit = node->data(0, CategoryUnitRole).toString();
                r.MinCount = node->data(0, CategoryMinCountRole).toDouble();
                // Top-level nodes have no parent item, so their ParentID stays empty.
                r.ParentID = node->parent() ? node->parent()->data(0, CategoryIdRole).toString() : QString();
            } else if (!FGCID.isEmpty()) {
                // Fallback when there is no manager node. A stored ParentID of "0" marks the top
                // level and is cleared to match the picker's empty convention.
                r = LoadCategory(DBOperator(), FGCID);
                if (r.ParentID == QLatin1String("0"))
                    r.ParentID.clear();
            }
            // A parent that is not in the picker leaves the top level chosen.
            if (QStandardItem *item = pickerItem(r.ParentID))
                selectPickerIndex(item->index());
            // Read back from the picker, FOldParent equals what ChosenParent returns if the user
            // goes back. It is empty when the parent was not found.
            FOldParent = ChosenParent();
            // FGCID becomes the record's number, the key that UpdateCategory uses and that
            // parentChosen restores.
            FGCID = r.ID;
            FFields.load(TCategoryInput{r.ID, r.Name, r.Unit, r.MinCount, r.ParentID});
        } else {
            // Add mode: fillPicker left no choice, so the first proposal is a top-level number.
            propose();
        }
    });
    // Focus moves to the name even when the loading inside the guard failed.
    edtName->setFocus();
}

void TGoodsCategoryEditFrm::SaveClick()
{
    const bool edit = TagAs<TEditMode>() == TEditMode::Edit;
    TDBOperator &db = DBOperator();
    TCategoryInput input = FFields.saved();
    input.ID = input.ID.trimmed();
    input.ParentID = ChosenParent();

    // The original number is passed only in edit mode; add mode passes an empty string.
    if (const std::optional<TRefusal> refused = CheckCategoryInput(db, input, edit ? FGCID : QString())) {
        ShowRefusal(this, *refused);
        if (refused->field == CategoryParentField) {
            // The choice is undone: back to the parent it has (edit) or to the top level (add).
            if (edit) {
                QStandardItem *old = pickerItem(FOldParent);
                selectPickerIndex(old ? old->index() : QModelIndex());
                edtID->setText(FGCID);
            } else {
                selectPickerIndex(QModelIndex());
                propose();
            }
        } else if (!edit) {
            // The number cannot be typed: another workstation took it, so offer the next one.
            propose();
        }
        return;
    }

    // Kept so the manager can reselect the category after its tree is rebuilt.
    QString savedID = input.ID;
    if (edit) {
        // Updated by its old number; input may carry a new number and parent.
        UpdateCategory(db, FGCID, input);
    } else {
        // A duplicate name is only a warning. Answering no returns to the name without saving.
        if (CategoryNameExists(db, input.Name.trimmed())
            && !AskYesNo(this, QStringLiteral("该类别已经存在，是否添加该类别！"))) {
            edtName->setFocus();
            return;
        }
        InsertCategory(db, input);
        // The new category can be chosen as a parent right away.
        auto *item = new QStandardItem(input.Name.trimmed());
        item->setData(savedID, CategoryIdRole);
        item->setEditable(false);
        QStandardItem *parentItem = pickerItem(input.ParentID);
        (parentItem ? parentItem : FParentModel->invisibleRootItem())->appendRow(item);
        // A combo box without a choice takes the first row added to it: stay at the top level.
        if (!parentItem)
            cbParent->setCurrentIndex(-1);
        // Keeps the picker fully expanded after the new row.
        FParentView->expandAll();
    }

    if (auto *mng = qobject_cast<TGoodsCatagoryMngFrm *>(ParentFrm())) {
        // Rebuilds the manager's tree, then selects the saved number. A false result from
        // selectCategory is ignored.
        mng->LoadData();
        mng->selectCategory(savedID);
    }
    ClearComponents(this);
    if (edit) {
        accept();
        return;
    }
    // The parent choice survives the clearing, so the next number is proposed under the same
    // parent.
    propose();
    edtName->setFocus();
}
