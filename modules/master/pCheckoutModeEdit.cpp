/*
 * Builds and drives the dialog that adds or edits one payment mode. The constructor lays out the
 * number, name and remark fields, the four range boxes and the stop box. It binds each widget to a
 * member of TCheckoutModeRow through FFields, which moves values both ways: load() fills the
 * widgets on show and saved() reads them back on save. FormShow either proposes a new number or
 * loads the stored mode. BtnSaveClick writes through SaveCheckoutMode and then has the parent list
 * reload.
 */
#include "pCheckoutModeEdit.h"

#include "CodeListRules.h"
#include "FormLayout.h"
#include "MsgBox.h"
#include "Panels.h"
#include "pCodeListMng.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a check box under parent that carries the given object name.
QCheckBox *checkBox(const QString &text, QWidget *parent, const char *name)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1StringView(name));
    return c;
}
} // namespace

TCheckoutModeEditFrm::TCheckoutModeEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("收付款方式编辑"));

    auto *fields = new TEditPanel(1, this);
    Edit_ID = FormUi::Edit(fields, "Edit_ID", 30);
    FormUi::MakeDigitsEdit(Edit_ID, 30);
    Edit_Name = FormUi::Edit(fields, "Edit_Name", 100);
    Edit_Remark = FormUi::Edit(fields, "Edit_Remark", 500);
    fields->addRow(QStringLiteral("编    号："), Edit_ID);
    fields->addRow(QStringLiteral("名    称："), Edit_Name);
    fields->addRow(QStringLiteral("备注信息："), Edit_Remark);

    auto *range = new QGroupBox(QStringLiteral("使用范围"), this);
    CB_Sale = checkBox(QStringLiteral("销售"), range, "CB_Sale");
    CB_Stock = checkBox(QStringLiteral("采购"), range, "CB_Stock");
    CB_IO = checkBox(QStringLiteral("其它收支"), range, "CB_IO");
    CB_Fill = checkBox(QStringLiteral("预付款(会员充值、预付货款)"), range, "CB_Fill");
    auto *rangeLayout = new QVBoxLayout(range);
    auto *firstLine = new QHBoxLayout;
    firstLine->addWidget(CB_Sale);
    firstLine->addWidget(CB_Stock);
    firstLine->addWidget(CB_IO);
    firstLine->addStretch();
    rangeLayout->addLayout(firstLine);
    rangeLayout->addWidget(CB_Fill);

    CB_Stop = checkBox(QStringLiteral("停用此支付方式"), this, "CB_Stop");
    CB_Stop->setVisible(false);

    const FormUi::TSaveCancel buttons =
        FormUi::AddSaveCancel(this, "BtnSave", "BtnCancel", [this] { BtnSaveClick(); }, CB_Stop);
    BtnSave = buttons.save;
    BtnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addWidget(fields);
    top->addWidget(range);
    top->addLayout(buttons.row);
    setMinimumWidth(380);

    // Each pair ties one widget to one member of the row, so a member added to TCheckoutModeRow is
    // neither shown nor saved here until it is bound.
    FFields.field(Edit_ID, &TCheckoutModeRow::checkoutid)
        .field(Edit_Name, &TCheckoutModeRow::checkoutname)
        .field(Edit_Remark, &TCheckoutModeRow::remark)
        .field(CB_Sale, &TCheckoutModeRow::issale)
        .field(CB_Stock, &TCheckoutModeRow::isstock)
        .field(CB_IO, &TCheckoutModeRow::isio)
        .field(CB_Fill, &TCheckoutModeRow::isfill)
        .field(CB_Stop, &TCheckoutModeRow::isstop);
}

void TCheckoutModeEditFrm::FormShow()
{
    // Adding: a fresh number is proposed and selected, so typing replaces it. CB_Stop is checked
    // even though it stays hidden.
    if (TagAs<TEditMode>() == TEditMode::Add) {
        Edit_ID->setText(ProposeCheckoutID(DBOperator()));
        CB_Stop->setChecked(true);
        Edit_ID->setFocus();
        Edit_ID->selectAll();
        return;
    }
    // Editing: the number is the key of the stored row and cannot be changed.
    Edit_ID->setEnabled(false);
    const auto mode = LoadCheckoutMode(DBOperator(), FCheckoutID);
    // When no stored mode has this number, only the number is shown, and the other widgets keep
    // whatever they already hold.
    if (!mode) {
        Edit_ID->setText(FCheckoutID);
        return;
    }
    FFields.load(*mode);
    // A system mode (isdef) keeps its name and cannot be stopped, so both of those widgets are
    // locked and focus goes to the remark, the one text field still open.
    CB_Stop->setVisible(!mode->isdef);
    Edit_Name->setEnabled(!mode->isdef);
    if (mode->isdef)
        Edit_Remark->setFocus();
    else
        Edit_Name->setFocus();
}

void TCheckoutModeEditFrm::clearInput()
{
    for (QLineEdit *e : {Edit_ID, Edit_Name, Edit_Remark})
        e->clear();
    for (QCheckBox *c : {CB_Sale, CB_Stock, CB_IO, CB_Fill, CB_Stop})
        c->setChecked(false);
}

void TCheckoutModeEditFrm::BtnSaveClick()
{
    // The row is read from the bound widgets; the stop state is also passed separately as the last
    // argument of the save.
    const TCheckoutModeRow row = FFields.saved();
    const bool editMode = TagAs<TEditMode>() == TEditMode::Edit;
    // When SaveCheckoutMode refuses, GuardSlot reports it and yields false, and the input is kept
    // so the user can correct it.
    if (!GuardSlot(this, [&] { ThrowIfRefused(SaveCheckoutMode(DBOperator(), row, editMode, CB_Stop->isChecked())); }))
        return;
    clearInput();
    CodeListUi::ReloadParentList(ParentFrm());
    // Editing closes the dialog; adding leaves it open and cleared for the next mode.
    if (editMode) {
        accept();
        return;
    }
    Edit_ID->setFocus();
}
