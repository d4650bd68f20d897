#include "pStorageChangeTypeEdit.h"

#include "BusyLock.h"
#include "CodeListRules.h"
#include "MsgBox.h"
#include "Panels.h"
#include "pCodeListMng.h"
#include "pDBOperator.h"
#include "pKernel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TStorageChangeTypeEditFrm::TStorageChangeTypeEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("库存变动类型编辑"));

    auto *fields = new TEditPanel(1, this);
    Edit_ID = new QLineEdit(fields);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    CodeListUi::MakeDigitsEdit(Edit_ID, SChangeIDMaxLength);
    Edit_Name = new QLineEdit(fields);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    // The name becomes the document type of the change documents, which holds 50 characters.
    Edit_Name->setMaxLength(50);
    CodeListUi::MakeUpperCaseEdit(Edit_ID);
    CodeListUi::MakeUpperCaseEdit(Edit_Name);
    CB_InOut = new QComboBox(fields);
    CB_InOut->setObjectName(QStringLiteral("CB_InOut"));
    CB_InOut->addItems({SChangeOut, SChangeIn});
    fields->addRow(QStringLiteral("类型编号："), Edit_ID);
    fields->addRow(QStringLiteral("类型名称："), Edit_Name);
    fields->addRow(QStringLiteral("变动类型："), CB_InOut);

    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);

    auto *top = new QVBoxLayout(this);
    top->addWidget(fields);
    top->addLayout(buttons);
    setMinimumWidth(320);

    ConnectBusy(BtnSave, [this] { BtnSaveClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TStorageChangeTypeEditFrm::FormShow()
{
    if (Tag() == 0) {
        Edit_ID->setText(ProposeSChangeID(DBOperator()));
        Edit_ID->setFocus();
        Edit_ID->selectAll();
        return;
    }
    Edit_ID->setEnabled(false);
    Edit_ID->setText(FSChangeID);
    if (const auto type = LoadSChange(DBOperator(), FSChangeID)) {
        Edit_ID->setText(type->schangeid);
        Edit_Name->setText(type->schange);
        const int kind = CB_InOut->findText(type->scinout);
        CB_InOut->setCurrentIndex(kind >= 0 ? kind : 0);
    }
    Edit_Name->setFocus();
}

void TStorageChangeTypeEditFrm::BtnSaveClick()
{
    const TSChangeRow row{Edit_ID->text(), Edit_Name->text(), CB_InOut->currentText()};
    const bool editMode = Tag() == 1;
    const TCodeListCheck c = SaveSChange(DBOperator(), row, editMode);
    if (!c.ok()) {
        ShowError(this, c.message);
        if (c.field == TCodeListField::Number && Edit_ID->isEnabled())
            Edit_ID->setFocus();
        else if (c.field == TCodeListField::Name)
            Edit_Name->setFocus();
        else if (c.field == TCodeListField::Kind)
            CB_InOut->setFocus();
        return;
    }
    Edit_ID->clear();
    Edit_Name->clear();
    CodeListUi::ReloadParentList(ParentFrm());
    if (editMode) {
        accept();
        return;
    }
    Edit_ID->setFocus();
}
