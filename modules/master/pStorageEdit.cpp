#include "pStorageEdit.h"

#include "EditorLayout.h"
#include "MsgBox.h"
#include "PartnerRules.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pPartnerList.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *TextEdit(QWidget *parent, const char *name, int maxLength)
{
    QLineEdit *e = EditorUi::TextEdit(parent, name, maxLength);
    EditorUi::MakeUpperCase(e);
    return e;
}
} // namespace

TStorageEditFrm::TStorageEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    EditorUi::SetupEditorWindow(this, QStringLiteral("仓库信息编辑"));

    edtID = TextEdit(this, "edtID", 30);
    EditorUi::MakeDigitsEdit(edtID, 30);
    edtName = TextEdit(this, "edtName", 100);
    edtLinker = TextEdit(this, "edtLinker", 50);
    edtTel = TextEdit(this, "edtTel", 50);
    edtAddress = TextEdit(this, "edtAddress", 200);
    edtRemark = TextEdit(this, "edtRemark", 500);
    chkDef = new QCheckBox(QStringLiteral("设为默认仓库"), this);
    chkDef->setObjectName(QStringLiteral("chkDef"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("仓库编号："), edtID);
    form->addRow(QStringLiteral("仓库名称："), edtName);
    form->addRow(QStringLiteral("负 责 人："), edtLinker);
    form->addRow(QStringLiteral("联系电话："), edtTel);
    form->addRow(QStringLiteral("联系地址："), edtAddress);
    form->addRow(QStringLiteral("备注信息："), edtRemark);
    form->addRow(QString(), chkDef);

    const EditorUi::TSaveCancel buttons = EditorUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    btnSave = buttons.save;
    btnCancel = buttons.cancel;

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons.row);
    setMinimumWidth(360);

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
            edtID->setEnabled(false);
            if (const std::optional<TStorageRow> row = LoadStorage(DBOperator(), FStorageID))
                FFields.load(*row);
            edtName->setFocus();
        } else {
            propose();
            EditorUi::FocusAll(edtID);
        }
    });
}

void TStorageEditFrm::SaveClick()
{
    const bool edit = TagAs<TEditMode>() == TEditMode::Edit;
    TStorageRow row = FFields.saved();
    if (edit)
        row.StorageID = FStorageID;

    if (const std::optional<TRefusal> refused = SaveStorage(DBOperator(), row, edit)) {
        ShowError(this, refused->message);
        EditorUi::FocusAll(refused->field == QStringLiteral("Storage") ? edtName : edtID);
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
