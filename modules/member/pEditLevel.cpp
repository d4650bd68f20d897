/*
 * Adds or edits one member level: a name, a discount and the points needed to upgrade. In edit
 * mode `FormShow` loads the level named by `FLevelId` and refuses if it no longer exists.
 * `SaveClick` checks the fields inside `GuardSlot` and asks before saving a zero discount. After
 * `SaveMemLevel`, it reloads the parent form's list when the parent has a `LoadData()` method. It
 * then closes when editing, or clears the fields for the next level when adding.
 */
#include "pEditLevel.h"

#include "BusyLock.h"
#include "MemSetupRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TEditLevelFrm::TEditLevelFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员级别编辑"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edtName = Edit(this, "edtName", 100);
    edtRebate = Edit(this, "edtRebate", 10);
    // The pattern accepts digits with at most one dot, and it also matches "" and ".". Neither
    // parses as a number, so both reach the refusal at save time.
    edtRebate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtRebate));
    edtRebate->setText(QStringLiteral("1"));
    edtPoint = DigitsEdit(this, "edtPoint", 9);
    edtPoint->setText(QStringLiteral("0"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("级别名称："), edtName);
    form->addRow(QStringLiteral("折    扣："), edtRebate);
    form->addRow(QStringLiteral("升级积分："), edtPoint);
    btnSave = Button(this, "btnSave", QStringLiteral("保存"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    ConnectBusy(btnSave, [this] { SaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditLevelFrm::FormShow()
{
    if (Tag() == 1) {
        const std::optional<TMemLevelRow> r = LoadMemLevel(DBOperator(), FLevelId);
        if (!r)
            throw TRefused(QStringLiteral("该级别已经不存在！"), {});
        edtName->setText(r->levelname);
        edtRebate->setText(QString::number(r->mrebate));
        edtPoint->setText(QString::number(r->updatepoint));
    }
    edtName->setFocus();
}

void TEditLevelFrm::SaveClick()
{
    bool stopped = false;
    const bool saved = GuardSlot(this, [&] {
        TMemLevelRow r;
        // Add mode sends an empty id, so `SaveMemLevel` can tell a new level from an update.
        r.levelid = Tag() == 1 ? FLevelId : QString();
        r.levelname = edtName->text();
        bool ok = false;
        r.mrebate = edtRebate->text().trimmed().toDouble(&ok);
        // Only a parse failure is refused here; the field's range is not checked in this form.
        if (!ok)
            throw TRefused(QStringLiteral("折扣必须在0到1之间！"), QStringLiteral("edtRebate"));
        // An empty field saves as 0. Text that `toInt` cannot parse also gives 0.
        r.updatepoint = edtPoint->text().trimmed().isEmpty() ? 0 : edtPoint->text().trimmed().toInt();
        if (r.levelname.trimmed().isEmpty())
            throw TRefused(QStringLiteral("请填写级别名称！"), QStringLiteral("edtName"));
        // Answering No sets `stopped`, so nothing is saved. `GuardSlot` still reports success, and
        // the form stays open with focus on the discount.
        if (r.mrebate == 0 && !AskYesNo(this, QStringLiteral("折扣为零，是否继续？"))) {
            edtRebate->setFocus();
            stopped = true;
            return;
        }
        SaveMemLevel(DBOperator(), r);
    });
    // `saved` is false when `GuardSlot` caught a refusal or error; the fields are kept so the user
    // can correct them.
    if (!saved || stopped)
        return;
    // The parent's meta-object is checked first, so a parent form without `LoadData()` is simply
    // skipped. The direct connection refreshes its list before the info box appears.
    if (ParentFrm() && ParentFrm()->metaObject()->indexOfMethod("LoadData()") >= 0)
        QMetaObject::invokeMethod(ParentFrm(), "LoadData", Qt::DirectConnection);
    ShowInfo(this, QStringLiteral("操作完成！"));
    if (Tag() == 1) {
        accept();
        return;
    }
    edtName->clear();
    edtRebate->setText(QStringLiteral("1"));
    edtPoint->setText(QStringLiteral("0"));
    edtName->setFocus();
}
