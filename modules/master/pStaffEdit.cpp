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
}

void TStaffEditFrm::propose()
{
    edtID->setText(ProposeStaffID(DBOperator()));
}

void TStaffEditFrm::FormShow()
{
    GuardSlot(this, [&] {
        if (Tag() == 1) {
            edtID->setEnabled(false);
            if (const std::optional<TStaffRow> row = LoadStaff(DBOperator(), FStaffID)) {
                edtID->setText(row->StaffID);
                edtName->setText(row->StaffName);
                edtIDNumber->setText(row->IDNumber);
                edtTel->setText(row->Tel);
                edtAddress->setText(row->Address);
                edtRemark->setText(row->Remark);
                edtTiCheng->setValue(row->TiCheng);
                chkDef->setChecked(row->IsDef);
                chkStop->setChecked(row->IsStop);
            }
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
    const bool edit = Tag() == 1;
    TStaffRow row;
    row.StaffID = edit ? FStaffID : edtID->text();
    row.StaffName = edtName->text();
    row.IDNumber = edtIDNumber->text();
    row.Tel = edtTel->text();
    row.Address = edtAddress->text();
    row.Remark = edtRemark->text();
    row.TiCheng = edtTiCheng->value();
    row.IsDef = chkDef->isChecked();
    row.IsStop = edit && chkStop->isChecked();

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
