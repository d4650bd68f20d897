/*
 * Builds the supplier dialog in two groups, binds every edit and the default box to a
 * TSupplierRow, and derives the simple code from the name as it is typed. FormShow loads FSupID
 * for an edit or proposes a number for an add, and ends with focus on the name. SaveClick saves
 * through SaveSupplier, and a refusal is shown with focus on the field it names. Success clears
 * the form and reloads the opener, then either closes after an edit or proposes a number again
 * after an add.
 */
#include "pSupplierEdit.h"

#include "FormLayout.h"
#include "IMCode.h"
#include "MsgBox.h"
#include "PartnerRules.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pPartnerList.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


TSupplierEditFrm::TSupplierEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("供货商资料编辑"));

    auto *basic = new QGroupBox(QStringLiteral("基本信息"), this);
    edtName = FormUi::Edit(basic, "edtName", 100);
    edtID = FormUi::Edit(basic, "edtID", 30);
    // The number box takes digits only, up to 30 of them.
    FormUi::MakeDigitsEdit(edtID, 30);
    edtSimpleCode = FormUi::Edit(basic, "edtSimpleCode", 100);
    auto *basicForm = new QFormLayout(basic);
    basicForm->addRow(QStringLiteral("名    称："), edtName);
    basicForm->addRow(QStringLiteral("编    号："), edtID);
    basicForm->addRow(QStringLiteral("简    码："), edtSimpleCode);

    auto *detail = new QGroupBox(QStringLiteral("详细信息"), this);
    edtLinker = FormUi::Edit(detail, "edtLinker", 50);
    edtTel = FormUi::Edit(detail, "edtTel", 50);
    edtFax = FormUi::Edit(detail, "edtFax", 50);
    edtAddress = FormUi::Edit(detail, "edtAddress", 200);
    edtEmail = FormUi::Edit(detail, "edtEmail", 100);
    edtBankName = FormUi::Edit(detail, "edtBankName", 100);
    edtBankCode = FormUi::Edit(detail, "edtBankCode", 50);
    edtTaxCode = FormUi::Edit(detail, "edtTaxCode", 50);
    edtRemark = FormUi::Edit(detail, "edtRemark", 500);
    auto *detailForm = new QFormLayout(detail);
    detailForm->addRow(QStringLiteral("联 系 人："), edtLinker);
    detailForm->addRow(QStringLiteral("联系电话："), edtTel);
    detailForm->addRow(QStringLiteral("传    真："), edtFax);
    detailForm->addRow(QStringLiteral("联系地址："), edtAddress);
    detailForm->addRow(QStringLiteral("电子信箱："), edtEmail);
    detailForm->addRow(QStringLiteral("开户银行："), edtBankName);
    detailForm->addRow(QStringLiteral("银行帐号："), edtBankCode);
    detailForm->addRow(QStringLiteral("单位税号："), edtTaxCode);
    detailForm->addRow(QStringLiteral("备注信息："), edtRemark);

    chkDef = new QCheckBox(QStringLiteral("设置为默认供货商"), this);
    chkDef->setObjectName(QStringLiteral("chkDef"));
    // The default box is handed to the button-row helper together with the save action rather than
    // placed in a group.
    const FormUi::TSaveCancel buttons =
        FormUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); }, chkDef);
    btnSave = buttons.save;
    btnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addWidget(basic);
    top->addWidget(detail);
    top->addLayout(buttons.row);
    setMinimumWidth(420);

    // The name comes before the simple code: typing the name proposes a code, and the stored
    // code may have been edited by hand, so the load must not replace it.
    FFields.field(edtName, &TSupplierRow::Supplier)
        .field(edtID, &TSupplierRow::SupplierID)
        .field(edtSimpleCode, &TSupplierRow::SimpleCode)
        .field(edtLinker, &TSupplierRow::Linker)
        .field(edtTel, &TSupplierRow::Tel)
        .field(edtFax, &TSupplierRow::Fax)
        .field(edtAddress, &TSupplierRow::Address)
        .field(edtEmail, &TSupplierRow::Email)
        .field(edtBankName, &TSupplierRow::BankName)
        .field(edtBankCode, &TSupplierRow::BankCode)
        .field(edtTaxCode, &TSupplierRow::TaxCode)
        .field(edtRemark, &TSupplierRow::Remark)
        .field(chkDef, &TSupplierRow::IsDef);

    // Any change to the name, whether typed or set by the binder's load, replaces the simple code
    // with MakeSimpleCode of the new name.
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString &name) { edtSimpleCode->setText(MakeSimpleCode(name)); });
}

void TSupplierEditFrm::FormShow()
{
    TDBOperator &db = DBOperator();
    GuardSlot(this, [&] {
        if (TagAs<TEditMode>() == TEditMode::Edit) {
            // The number is the key of the supplier being edited, and SaveClick writes FSupID into
            // the row anyway.
            edtID->setEnabled(false);
            // If no row is found for FSupID, the widgets keep what they held.
            if (const std::optional<TSupplierRow> row = LoadSupplier(db, FSupID))
                FFields.load(*row);
        } else {
            propose();
        }
    });
    // Focus goes to the name in both modes, after the guarded block.
    edtName->setFocus();
}

void TSupplierEditFrm::propose()
{
    // The proposal carries its own guard because SaveClick calls propose outside any GuardSlot.
    GuardSlot(this, [&] { edtID->setText(ProposeSupplierID(DBOperator())); });
}

void TSupplierEditFrm::SaveClick()
{
    const bool edit = TagAs<TEditMode>() == TEditMode::Edit;
    TSupplierRow row = FFields.saved();
    // In edit mode the key comes from FSupID, not from the disabled box.
    if (edit)
        row.SupplierID = FSupID;

    if (const std::optional<TRefusal> refused = SaveSupplier(DBOperator(), row, edit)) {
        ShowError(this, refused->message);
        // A refusal on the Supplier field focuses the name; any other field, or none, lands on the
        // number.
        FormUi::FocusAll(refused->field == QStringLiteral("Supplier") ? edtName : edtID);
        return;
    }
    // Here the fields are cleared before the opener reloads, the reverse order of the staff and
    // storage dialogs.
    ClearComponents(this);
    PartnerUi::ReloadOpener(ParentFrm());
    if (edit) {
        accept();
        return;
    }
    // The next supplier gets its own number proposal, as the first one did.
    propose();
    edtName->setFocus();
}
