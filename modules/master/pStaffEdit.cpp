#include "pStaffEdit.h"

#include "EditorLayout.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PartnerRules.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pPartnerList.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using EditorUi::TextEdit;

TStaffEditFrm::TStaffEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    EditorUi::SetupEditorWindow(this, QStringLiteral("员工信息编辑"));

    edtID = TextEdit(this, "edtID", 30);
    EditorUi::MakeDigitsEdit(edtID, 30);
    edtName = TextEdit(this, "edtName", 100);
    edtIDNumber = TextEdit(this, "edtIDNumber", 50);
    edtTel = TextEdit(this, "edtTel", 50);
    edtAddress = TextEdit(this, "edtAddress", 200);
    edtRemark = TextEdit(this, "edtRemark", 500);
    edtTiCheng = new TNumberEdit(this);
    edtTiCheng->setObjectName(QStringLiteral("edtTiCheng"));
    edtTiCheng->setDecimals(4);
    edtTiCheng->setDisplayFormat(QStringLiteral("0.00##"));
    edtTiCheng->setAllowNegative(false);
    chkDef = new QCheckBox(QStringLiteral("设为默认"), this);
    chkDef->setObjectName(QStringLiteral("chkDef"));
    chkStop = new QCheckBox(QStringLiteral("停用此员工"), this);
    chkStop->setObjectName(QStringLiteral("chkStop"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("员工编号："), edtID);
    form->addRow(QStringLiteral("员工名称："), edtName);
    form->addRow(QStringLiteral("证件编号："), edtIDNumber);
    form->addRow(QStringLiteral("联系电话："), edtTel);
    form->addRow(QStringLiteral("联系地址："), edtAddress);
    form->addRow(QStringLiteral("备注信息："), edtRemark);
    form->addRow(QStringLiteral("提成比例："), edtTiCheng);
    auto *flags = new QHBoxLayout;
    flags->addWidget(chkDef);
    flags->addWidget(chkStop);
    flags->addStretch();
    form->addRow(QString(), flags);

    const EditorUi::TSaveCancel buttons = EditorUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    btnSave = buttons.save;
    btnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons.row);
    setMinimumWidth(360);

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
    edtID->setText(ProposeStaffID(DBOperator()));
}

void TStaffEditFrm::FormShow()
{
    GuardSlot(this, [&] {
        if (TagAs<TEditMode>() == TEditMode::Edit) {
            edtID->setEnabled(false);
            if (const std::optional<TStaffRow> row = LoadStaff(DBOperator(), FStaffID))
                FFields.load(*row);
            edtName->setFocus();
        } else {
            // A new staff member is never saved as stopped, so the box is not offered.
            chkStop->setChecked(false);
            chkStop->setEnabled(false);
            propose();
            EditorUi::FocusAll(edtID);
        }
    });
}

void TStaffEditFrm::SaveClick()
{
    const bool edit = TagAs<TEditMode>() == TEditMode::Edit;
    TStaffRow row = FFields.saved();
    if (edit)
        row.StaffID = FStaffID;
    row.IsStop = edit && row.IsStop;

    if (const std::optional<TRefusal> refused = SaveStaff(DBOperator(), row, edit)) {
        ShowError(this, refused->message);
        EditorUi::FocusAll(edtID);
        return;
    }
    PartnerUi::ReloadOpener(ParentFrm());
    ClearComponents(this);
    if (edit) {
        accept();
        return;
    }
    propose();
    EditorUi::FocusAll(edtID);
}
