#include "pOtherSZPEdit.h"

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

TOtherSZPEditFrm::TOtherSZPEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("其它收入支出类型编辑"));

    auto *fields = new TEditPanel(1, this);
    Edit_ID = new QLineEdit(fields);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    CodeListUi::MakeDigitsEdit(Edit_ID, 30);
    Edit_Name = new QLineEdit(fields);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    Edit_Name->setMaxLength(100);
    CB_InOut = new QComboBox(fields);
    CB_InOut->setObjectName(QStringLiteral("CB_InOut"));
    CB_InOut->addItems({CostIncome, CostExpense});
    Edit_Remark = new QLineEdit(fields);
    Edit_Remark->setObjectName(QStringLiteral("Edit_Remark"));
    Edit_Remark->setMaxLength(500);
    for (QLineEdit *e : {Edit_ID, Edit_Name, Edit_Remark})
        CodeListUi::MakeUpperCaseEdit(e);
    fields->addRow(QStringLiteral("类型编号："), Edit_ID);
    fields->addRow(QStringLiteral("类型名称："), Edit_Name);
    fields->addRow(QStringLiteral("收入支出："), CB_InOut);
    fields->addRow(QStringLiteral("说明信息："), Edit_Remark);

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
    setMinimumWidth(360);

    ConnectBusy(BtnSave, [this] { BtnSaveClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TOtherSZPEditFrm::FormShow()
{
    if (Tag() == 0) {
        Edit_ID->setText(ProposeCostTypeID(DBOperator()));
    } else {
        Edit_ID->setEnabled(false);
        Edit_ID->setText(FCID);
        if (const auto item = LoadCostType(DBOperator(), FCID)) {
            Edit_ID->setText(item->id);
            Edit_Name->setText(item->inouttype);
            const int kind = CB_InOut->findText(item->inout);
            CB_InOut->setCurrentIndex(kind >= 0 ? kind : 0);
            Edit_Remark->setText(item->remark);
        }
    }
    Edit_Name->setFocus();
}

void TOtherSZPEditFrm::BtnSaveClick()
{
    const TCostTypeRow row{Edit_ID->text(), Edit_Name->text(), CB_InOut->currentText(), Edit_Remark->text()};
    const bool editMode = Tag() == 1;
    const TCodeListCheck c = SaveCostType(DBOperator(), row, editMode);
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
    if (editMode) {
        ShowInfo(this, QStringLiteral("操作完成！"));
        CodeListUi::ReloadParentList(ParentFrm());
        accept();
        return;
    }
    for (QLineEdit *e : {Edit_ID, Edit_Name, Edit_Remark})
        e->clear();
    Edit_ID->setFocus();
    CodeListUi::ReloadParentList(ParentFrm());
}
