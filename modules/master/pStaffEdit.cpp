/*
 * Builds the staff dialog's fields and binds each widget to a TStaffRow member through FFields.
 * FormShow either loads the row of FStaffID or proposes a new number. SaveClick reads the row back
 * from the widgets and hands it to SaveStaff; on success it reloads the opener's list. An edit
 * then closes the dialog, while an add clears the fields and proposes the next number so several
 * staff can be entered one after another.
 */
#include "pStaffEdit.h"

#include "FormLayout.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PartnerRules.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pPartnerList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


TStaffEditFrm::TStaffEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("员工信息编辑"));

    edtID = FormUi::Edit(this, "edtID", 30);
    FormUi::MakeDigitsEdit(edtID, 30);
    edtName = FormUi::Edit(this, "edtName", 100);
    edtIDNumber = FormUi::Edit(this, "edtIDNumber", 50);
    edtTel = FormUi::Edit(this, "edtTel", 50);
    edtAddress = FormUi::Edit(this, "edtAddress", 200);
    edtRemark = FormUi::Edit(this, "edtRemark", 500);
    edtTiCheng = new TNumberEdit(this);
    edtTiCheng->setObjectName(QStringLiteral("edtTiCheng"));
    edtTiCheng->setDecimals(4);
    edtTiCheng->setDisplayFormat(QStringLiteral("0.00##"));
    // The rate keeps up to four decimals, and a negative rate cannot be typed.
    edtTiCheng->setAllowNegative(false);
    chkDef = new QCheckBox(QStringLiteral("设为默认"), this);
    chkDef->setObjectName(QStringLiteral("chkDef"));
    chkStop = new QCheckBox(QStringLiteral("停用此员工"), this);
    chkStop->setObjectName(QStringLiteral("chkStop"));

    auto *flags = new QHBoxLayout;
    flags->addWidget(chkDef);
    flags->addWidget(chkStop);
    flags->addStretch();
    QGridLayout *form = FormUi::TFieldGrid()
                            .field(QStringLiteral("员工编号："), edtID)
                            .field(QStringLiteral("员工名称："), edtName)
                            .field(QStringLiteral("证件编号："), edtIDNumber)
                            .field(QStringLiteral("联系电话："), edtTel)
                            .field(QStringLiteral("联系地址："), edtAddress)
                            .field(QStringLiteral("备注信息："), edtRemark)
                            .field(QStringLiteral("提成比例："), edtTiCheng)
                            .field(QString(), flags)
                            .layout();

    const FormUi::TSaveCancel buttons = FormUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    btnSave = buttons.save;
    btnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons.row);
    setMinimumWidth(360);

    // The binder pairs each widget with a row member: load fills the widgets from a row and saved
    // builds a row from them, so a new field needs both a widget above and an entry in this chain.
    FFields.field(edtID, &TStaffRow::StaffID)
        .field(edtName, &TStaffRow::StaffName)
        .field(edtIDNumber, &TStaffRow::IDNumber)
        .field(edtTel, &TStaffRow::Tel)
        .field(edtAddress, &TStaffRow::Address)
        .field(edtRemark, &TStaffRow::Remark)
        .field(edtTiCheng, &TStaffRow::TiCheng)
        .field(chkDef, &TStaffRow::IsDef)
        .field(chkStop, &TStaffRow::IsStop);
}

void TStaffEditFrm::propose()
{
    // Asks the database for a number each time it is called; FormShow calls it for an add and
    // SaveClick after each saved add.
    edtID->setText(ProposeStaffID(DBOperator()));
}

void TStaffEditFrm::FormShow()
{
    GuardSlot(this, [&] {
        if (TagAs<TEditMode>() == TEditMode::Edit) {
            // The number is the key of the row being edited, and SaveClick writes FStaffID into
            // the row anyway, so the box is locked.
            edtID->setEnabled(false);
            // When no row is found for FStaffID the widgets keep what they held.
            if (const std::optional<TStaffRow> row = LoadStaff(DBOperator(), FStaffID))
                FFields.load(*row);
            edtName->setFocus();
        } else {
            // A new staff member is never saved as stopped, so the box is not offered.
            chkStop->setChecked(false);
            chkStop->setEnabled(false);
            propose();
            FormUi::FocusAll(edtID);
        }
    });
}

void TStaffEditFrm::SaveClick()
{
    const bool edit = TagAs<TEditMode>() == TEditMode::Edit;
    TStaffRow row = FFields.saved();
    // In edit mode the key comes from FStaffID rather than the disabled box, so the row saved is
    // the one that was opened.
    if (edit)
        row.StaffID = FStaffID;
    // Enforces in the row what FormShow does by disabling the box: an add always saves IsStop as
    // false, and an edit keeps the box's value.
    row.IsStop = edit && row.IsStop;

    // SaveStaff returns a refusal instead of saving; its message is shown and focus returns to the
    // number, whichever field the refusal concerns.
    if (const std::optional<TRefusal> refused = SaveStaff(DBOperator(), row, edit)) {
        ShowError(this, refused->message);
        FormUi::FocusAll(edtID);
        return;
    }
    // Reloads the list form that opened the dialog so the saved row appears there, then empties
    // every field of this dialog.
    PartnerUi::ReloadOpener(ParentFrm());
    ClearComponents(this);
    if (edit) {
        accept();
        return;
    }
    propose();
    FormUi::FocusAll(edtID);
}
