/*
 * Builds the storage dialog from capital-only edits plus a default box, all bound to a
 * TStorageRow. FormShow loads FStorageID for an edit or proposes a number for an add. SaveClick
 * saves through SaveStorage and then reloads the opener. A refusal names the field it concerns:
 * focus goes to the name box when that field is Storage, otherwise to the number.
 */
#include "pStorageEdit.h"

#include "FormLayout.h"
#include "MsgBox.h"
#include "PartnerRules.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pPartnerList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Storage texts are kept in capitals.
QLineEdit *upperEdit(QWidget *parent, const char *name, int maxLength)
{
    QLineEdit *e = FormUi::Edit(parent, name, maxLength);
    FormUi::MakeUpperCase(e);
    return e;
}
} // namespace

TStorageEditFrm::TStorageEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("仓库信息编辑"));

    // The number box is both capital-only and digits-only; upper-casing leaves digits unchanged.
    edtID = upperEdit(this, "edtID", 30);
    FormUi::MakeDigitsEdit(edtID, 30);
    edtName = upperEdit(this, "edtName", 100);
    edtLinker = upperEdit(this, "edtLinker", 50);
    edtTel = upperEdit(this, "edtTel", 50);
    edtAddress = upperEdit(this, "edtAddress", 200);
    edtRemark = upperEdit(this, "edtRemark", 500);
    chkDef = new QCheckBox(QStringLiteral("设为默认仓库"), this);
    chkDef->setObjectName(QStringLiteral("chkDef"));

    QGridLayout *form = FormUi::TFieldGrid()
                            .field(QStringLiteral("仓库编号："), edtID)
                            .field(QStringLiteral("仓库名称："), edtName)
                            .field(QStringLiteral("负 责 人："), edtLinker)
                            .field(QStringLiteral("联系电话："), edtTel)
                            .field(QStringLiteral("联系地址："), edtAddress)
                            .field(QStringLiteral("备注信息："), edtRemark)
                            .field(QString(), chkDef)
                            .layout();

    const FormUi::TSaveCancel buttons = FormUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    btnSave = buttons.save;
    btnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons.row);
    setMinimumWidth(360);

    // Each bound widget maps to one TStorageRow member, and load and saved use the same pairs in
    // both directions.
    FFields.field(edtID, &TStorageRow::StorageID)
        .field(edtName, &TStorageRow::Storage)
        .field(edtLinker, &TStorageRow::Linker)
        .field(edtTel, &TStorageRow::Tel)
        .field(edtAddress, &TStorageRow::Address)
        .field(edtRemark, &TStorageRow::Remark)
        .field(chkDef, &TStorageRow::IsDef);
}

void TStorageEditFrm::propose()
{
    edtID->setText(ProposeStorageID(DBOperator()));
}

void TStorageEditFrm::FormShow()
{
    GuardSlot(this, [&] {
        if (TagAs<TEditMode>() == TEditMode::Edit) {
            // The number is the key being edited, and SaveClick writes FStorageID into the row
            // anyway.
            edtID->setEnabled(false);
            // If no row is found for FStorageID, the widgets keep what they held.
            if (const std::optional<TStorageRow> row = LoadStorage(DBOperator(), FStorageID))
                FFields.load(*row);
            edtName->setFocus();
        } else {
            propose();
            FormUi::FocusAll(edtID);
        }
    });
}

void TStorageEditFrm::SaveClick()
{
    const bool edit = TagAs<TEditMode>() == TEditMode::Edit;
    TStorageRow row = FFields.saved();
    // In edit mode the key comes from FStorageID, not from the disabled box.
    if (edit)
        row.StorageID = FStorageID;

    if (const std::optional<TRefusal> refused = SaveStorage(DBOperator(), row, edit)) {
        ShowError(this, refused->message);
        // A refusal on the Storage field focuses the name; any other field, or none, lands on the
        // number.
        FormUi::FocusAll(refused->field == QStringLiteral("Storage") ? edtName : edtID);
        return;
    }
    // The opener's list is reloaded first so the saved storage appears there, then the fields are
    // emptied; an add continues with a new proposal.
    PartnerUi::ReloadOpener(ParentFrm());
    ClearComponents(this);
    if (edit) {
        accept();
        return;
    }
    propose();
    FormUi::FocusAll(edtID);
}
