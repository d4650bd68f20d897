/*
 * Adds or edits one income or expense type. FFields binds the four inputs to TCostTypeRow fields.
 * FormShow either proposes a new ID (add) or loads the row for CID (edit). BtnSaveClick reads the
 * row back through saved() and passes it to SaveCostType. After a successful save, the opener's
 * list is reloaded. Edit then closes the dialog, while add stays open, cleared for the next entry.
 */
#include "pOtherSZPEdit.h"

#include "CodeListRules.h"
#include "FormLayout.h"
#include "MsgBox.h"
#include "Panels.h"
#include "pCodeListMng.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TOtherSZPEditFrm::TOtherSZPEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("其它收入支出类型编辑"));

    auto *fields = new TEditPanel(1, this);
    Edit_ID = FormUi::Edit(fields, "Edit_ID", 30);
    // The ID takes digits only, up to 30 characters. The uppercase rule below applies to it as
    // well.
    FormUi::MakeDigitsEdit(Edit_ID, 30);
    Edit_Name = FormUi::Edit(fields, "Edit_Name", 100);
    CB_InOut = new QComboBox(fields);
    CB_InOut->setObjectName(QStringLiteral("CB_InOut"));
    CB_InOut->addItems({CostIncome, CostExpense});
    Edit_Remark = FormUi::Edit(fields, "Edit_Remark", 500);
    for (QLineEdit *e : {Edit_ID, Edit_Name, Edit_Remark})
        FormUi::MakeUpperCase(e);
    fields->addRow(QStringLiteral("类型编号："), Edit_ID);
    fields->addRow(QStringLiteral("类型名称："), Edit_Name);
    fields->addRow(QStringLiteral("收入支出："), CB_InOut);
    fields->addRow(QStringLiteral("说明信息："), Edit_Remark);

    const FormUi::TSaveCancel buttons =
        FormUi::AddSaveCancel(this, "BtnSave", "BtnCancel", [this] { BtnSaveClick(); });
    BtnSave = buttons.save;
    BtnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addWidget(fields);
    top->addLayout(buttons.row);
    setMinimumWidth(360);

    // This binding is what load and saved() use in both directions. Edit_Name maps to the
    // inouttype field.
    FFields.field(Edit_ID, &TCostTypeRow::id)
        .field(Edit_Name, &TCostTypeRow::inouttype)
        .field(CB_InOut, &TCostTypeRow::inout)
        .field(Edit_Remark, &TCostTypeRow::remark);
}

void TOtherSZPEditFrm::FormShow()
{
    if (TagAs<TEditMode>() == TEditMode::Add) {
        Edit_ID->setText(ProposeCostTypeID(DBOperator()));
    } else {
        // In edit mode the ID is the key of the row being changed, so it is locked and filled from
        // CID.
        Edit_ID->setEnabled(false);
        Edit_ID->setText(FCID);
        // When no row loads for CID, only the ID is shown and the other fields keep their
        // defaults.
        if (const auto item = LoadCostType(DBOperator(), FCID))
            FFields.load(*item);
    }
    Edit_Name->setFocus();
}

void TOtherSZPEditFrm::BtnSaveClick()
{
    const TCostTypeRow row = FFields.saved();
    const bool editMode = TagAs<TEditMode>() == TEditMode::Edit;
    // On failure the dialog stays open with the entries untouched, so the operator can correct
    // them.
    if (!GuardSlot(this, [&] { ThrowIfRefused(SaveCostType(DBOperator(), row, editMode)); }))
        return;
    if (editMode) {
        ShowInfo(this, QStringLiteral("操作完成！"));
        CodeListUi::ReloadParentList(ParentFrm());
        accept();
        return;
    }
    // CB_InOut is not reset, so the next type entered keeps the same income or expense choice. No
    // new ID is proposed here.
    for (QLineEdit *e : {Edit_ID, Edit_Name, Edit_Remark})
        e->clear();
    Edit_ID->setFocus();
    CodeListUi::ReloadParentList(ParentFrm());
}
