/*
 * Builds the one-column editor for a storage change type and binds its number, name and direction
 * to a TSChangeRow. FormShow proposes a number for an add, or loads FSChangeID for an edit.
 * BtnSaveClick saves through SaveSChange, turning a refusal into an exception inside GuardSlot. It
 * then reloads the parent list and closes after an edit, or stays open after an add.
 */
#include "pStorageChangeTypeEdit.h"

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

TStorageChangeTypeEditFrm::TStorageChangeTypeEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("库存变动类型编辑"));

    auto *fields = new TEditPanel(1, this);
    Edit_ID = FormUi::Edit(fields, "Edit_ID", SChangeIDMaxLength);
    FormUi::MakeDigitsEdit(Edit_ID, SChangeIDMaxLength);
    // The name becomes the document type of the change documents, which holds 50 characters.
    Edit_Name = FormUi::Edit(fields, "Edit_Name", 50);
    // Both the number and the name are forced to capitals.
    FormUi::MakeUpperCase(Edit_ID);
    FormUi::MakeUpperCase(Edit_Name);
    CB_InOut = new QComboBox(fields);
    CB_InOut->setObjectName(QStringLiteral("CB_InOut"));
    // Out is listed first, so a new type starts as an out change.
    CB_InOut->addItems({SChangeOut, SChangeIn});
    fields->addRow(QStringLiteral("类型编号："), Edit_ID);
    fields->addRow(QStringLiteral("类型名称："), Edit_Name);
    fields->addRow(QStringLiteral("变动类型："), CB_InOut);

    const FormUi::TSaveCancel buttons =
        FormUi::AddSaveCancel(this, "BtnSave", "BtnCancel", [this] { BtnSaveClick(); });
    BtnSave = buttons.save;
    BtnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addWidget(fields);
    top->addLayout(buttons.row);
    setMinimumWidth(320);

    FFields.field(Edit_ID, &TSChangeRow::schangeid)
        .field(Edit_Name, &TSChangeRow::schange)
        .field(CB_InOut, &TSChangeRow::scinout);
}

void TStorageChangeTypeEditFrm::FormShow()
{
    if (TagAs<TEditMode>() == TEditMode::Add) {
        Edit_ID->setText(ProposeSChangeID(DBOperator()));
        FormUi::FocusAll(Edit_ID);
        return;
    }
    Edit_ID->setEnabled(false);
    // The save reads the number back from this box rather than from FSChangeID, so an edit must
    // fill it here; the box stays disabled so the number cannot change.
    Edit_ID->setText(FSChangeID);
    if (const auto type = LoadSChange(DBOperator(), FSChangeID))
        FFields.load(*type);
    Edit_Name->setFocus();
}

void TStorageChangeTypeEditFrm::BtnSaveClick()
{
    const TSChangeRow row = FFields.saved();
    const bool editMode = TagAs<TEditMode>() == TEditMode::Edit;
    // When GuardSlot reports failure, every field keeps what was typed so the user can correct it.
    if (!GuardSlot(this, [&] { ThrowIfRefused(SaveSChange(DBOperator(), row, editMode)); }))
        return;
    // Only the number and name are cleared, and the direction stays as chosen; nothing here
    // proposes a new number, so the next add starts with an empty number box.
    Edit_ID->clear();
    Edit_Name->clear();
    CodeListUi::ReloadParentList(ParentFrm());
    if (editMode) {
        accept();
        return;
    }
    Edit_ID->setFocus();
}
