/*
 * Adds or edits one member category, with its id proposed from the chosen parent. The parent list
 * comes from `LoadCategoryChoices`, led by an empty "no parent" item. Each parent change runs
 * `propose`, which fills the read-only id field. `SaveClick` either updates the category under
 * `FOldID` or adds a new one after duplicate checks. It then refreshes the parent form and
 * rebuilds the parent list, keeping the selection. When editing, the stored old id, parent and
 * name move to the saved values, so a second save in the same dialog acts on the updated row.
 */
#include "pMemCategoryEdit.h"

#include "BusyLock.h"
#include "MemSetupRules.h"
#include "MemberRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemCategoryEditFrm::TMemCategoryEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员类别编辑"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    cbParent = Combo(this, "cbParent");
    // This flat button serves as the label of the parent row. Clicking it selects the empty item
    // at index 0, and through `currentIndexChanged` that proposes a top-level id.
    btnClearParent = Button(this, "btnClearParent", QStringLiteral("所属类别："));
    btnClearParent->setFlat(true);
    QFont bold = btnClearParent->font();
    bold.setBold(true);
    btnClearParent->setFont(bold);
    btnClearParent->setToolTip(QStringLiteral("点击清除所属类别"));
    edtID = DigitsEdit(this, "edtID", 30);
    // The id cannot be typed; only `propose` and `FormShow` set it.
    edtID->setReadOnly(true);
    edtName = Edit(this, "edtName", 100);
    auto *form = new QFormLayout;
    form->addRow(btnClearParent, cbParent);
    form->addRow(QStringLiteral("类别编号："), edtID);
    form->addRow(QStringLiteral("类别名称："), edtName);
    // Enter moves from the name to "保存", and Enter there saves, as in the other editors.
    const TSaveCancel buttons = AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    btnSave = buttons.save;
    btnCancel = buttons.cancel;
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons.row);
    connect(btnClearParent, &QPushButton::clicked, this, [this] {
        cbParent->setCurrentIndex(0);
    });
    // Every parent change, including clearing it, asks for a new id.
    connect(cbParent, &QComboBox::currentIndexChanged, this, [this] { propose(); });
}

void TMemCategoryEditFrm::loadParents()
{
    // The blocker keeps clearing and refilling the list from firing `propose` for each change.
    const QSignalBlocker block(cbParent);
    const RowSet cats = LoadCategoryChoices(DBOperator());
    cbParent->clear();
    // This empty item stands for "no parent" and carries an empty id.
    cbParent->addItem(QString(), QString());
    for (int i = 0; i < cats.count(); ++i) {
        const QString id = cats.text(i, QStringLiteral("mcategoryid"));
        cbParent->addItem(id + QStringLiteral("  ") + cats.text(i, QStringLiteral("mcategory")), id);
    }
}

void TMemCategoryEditFrm::FormShow()
{
    loadParents();
    {
        // The blocker keeps this selection from proposing an id. `FormShow` then sets the id
        // itself: `FOldID` when editing, or one proposal when adding.
        const QSignalBlocker block(cbParent);
        SelectID(cbParent, FParentID);
    }
    if (Tag() == 1) {
        edtID->setEnabled(false);
        edtID->setText(FOldID);
        edtName->setText(FName);
    } else {
        propose();
    }
    edtName->setFocus();
}

void TMemCategoryEditFrm::propose()
{
    GuardSlot(this, [&] {
        const QString parent = CurrentID(cbParent);
        // In edit mode the id follows a new parent, and stays when the parent is the old one.
        if (Tag() == 1 && parent == FParentID) {
            edtID->setText(FOldID);
            return;
        }
        edtID->setText(ProposeMemCategoryID(DBOperator(), parent));
    });
}

void TMemCategoryEditFrm::SaveClick()
{
    bool stopped = false;
    const bool saved = GuardSlot(this, [&] {
        TDBOperator &db = DBOperator();
        const QString parent = CurrentID(cbParent);
        if (edtName->text().trimmed().isEmpty())
            throw TRefused(QStringLiteral("请填写类别名称！"), QStringLiteral("edtName"));
        if (Tag() == 1) {
            UpdateMemCategory(db, FOldID, edtID->text(), edtName->text(), parent);
            // The stored values now match what was saved, so a later save updates this row, and
            // `propose` compares against the new parent.
            FOldID = edtID->text().trimmed();
            FParentID = parent;
            FName = edtName->text().trimmed();
            return;
        }
        // A duplicate id is refused outright. A duplicate name only asks, and answering No stops
        // without adding.
        if (MemCategoryIDExists(db, edtID->text()))
            throw TRefused(QStringLiteral("该类别编号已经存在，请更换类别编号！"), QStringLiteral("edtID"));
        if (MemCategoryNameExists(db, edtName->text())
            && !AskYesNo(this, QStringLiteral("该类别已经存在，是否添加该类别！"), false)) {
            stopped = true;
            return;
        }
        AddMemCategory(db, edtID->text(), edtName->text(), parent);
    });
    if (!saved || stopped)
        return;
    if (ParentFrm() && ParentFrm()->metaObject()->indexOfMethod("LoadData()") >= 0)
        QMetaObject::invokeMethod(ParentFrm(), "LoadData", Qt::DirectConnection);
    // Read before `loadParents` clears the combo, so the same parent can be selected again
    // afterwards.
    const QString parent = CurrentID(cbParent);
    loadParents();
    {
        const QSignalBlocker block(cbParent);
        SelectID(cbParent, parent);
    }
    // Add mode clears the name and proposes the next id under the same parent; edit mode keeps the
    // fields as saved.
    if (Tag() == 0) {
        edtName->clear();
        propose();
    }
    edtName->setFocus();
}
