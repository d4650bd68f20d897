/*
 * Collects the settings for a batch of new member cards and hands them to `CreateBatchCards` in
 * one `TBatchCards`. `FormShow` fills the level and category lists from the database, selects the
 * default category, sets a far expiry date and resets the other fields. `SaveClick` checks the two
 * dates and the discount. It passes the numbering fields through as raw text and shows progress
 * through the callback. After a successful run it reports, resets the numbering fields and stays
 * open for another batch.
 */
#include "pMemBatchAdd.h"

#include "BusyLock.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemBatchAddFrm::TMemBatchAddFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("批量添加会员卡"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *box = new QGroupBox(QStringLiteral("批量设置"), this);
    edtPrefix = DigitsEdit(box, "edtPrefix", 20);
    edtWidth = DigitsEdit(box, "edtWidth", 2);
    edtStart = DigitsEdit(box, "edtStart", 12);
    edtCount = DigitsEdit(box, "edtCount", 6);
    cbLevel = Combo(box, "cbLevel");
    cbCategory = Combo(box, "cbCategory");
    cbSex = Combo(box, "cbSex");
    // The empty first entry lets sex be left unset; the chosen text itself is saved.
    cbSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    cbState = Combo(box, "cbState");
    cbState->addItems(MemberStates);
    edtInDate = MaskEdit(box, "edtInDate", QStringLiteral("9999-99-99"));
    edtExpireDate = MaskEdit(box, "edtExpireDate", QStringLiteral("9999-99-99"));
    // The dates are checked when the user leaves the field. `SaveClick` checks them again, since
    // the user can press Save without leaving the field.
    CheckDateOnLeave(edtInDate, TMaskDate::Date);
    CheckDateOnLeave(edtExpireDate, TMaskDate::Date);
    edtRebate = Edit(box, "edtRebate", 10);
    edtRebate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtRebate));
    chkAutoUpgrade = new QCheckBox(QStringLiteral("根据积分自动升级"), box);
    chkAutoUpgrade->setObjectName(QStringLiteral("chkAutoUpgrade"));
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("卡号前缀："), edtPrefix);
    form->addRow(QStringLiteral("步长："), edtWidth);
    form->addRow(QStringLiteral("起始值："), edtStart);
    form->addRow(QStringLiteral("制作数量："), edtCount);
    form->addRow(QStringLiteral("会员级别："), cbLevel);
    form->addRow(QStringLiteral("会员类别："), cbCategory);
    form->addRow(QStringLiteral("性    别："), cbSex);
    form->addRow(QStringLiteral("会员状态："), cbState);
    form->addRow(QStringLiteral("加入日期："), edtInDate);
    form->addRow(QStringLiteral("失效日期："), edtExpireDate);
    form->addRow(QStringLiteral("指定折扣："), edtRebate);
    form->addRow(chkAutoUpgrade);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setValue(0);
    btnSave = Button(this, "btnSave", QStringLiteral("保存"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Progress, 1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(box);
    top->addLayout(buttons);
    ConnectBusy(btnSave, [this] { SaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMemBatchAddFrm::FormShow()
{
    TDBOperator &db = DBOperator();
    FillCombo(cbLevel, LoadLevelChoices(db), QStringLiteral("levelid"), QStringLiteral("levelname"));
    const RowSet cats = LoadCategoryChoices(db);
    FillCombo(cbCategory, cats, QStringLiteral("mcategoryid"), QStringLiteral("mcategory"));
    // Each row flagged `isdef` is selected in turn, so if several are flagged, the last one wins.
    for (int i = 0; i < cats.count(); ++i) {
        if (cats.value(i, QStringLiteral("isdef")).toInt() == 1)
            SelectID(cbCategory, cats.text(i, QStringLiteral("mcategoryid")));
    }
    // Set only here and not in `resetFields`, so an expiry changed by the user carries over to the
    // next batch.
    edtExpireDate->setText(QStringLiteral("99991231"));
    resetFields();
    edtPrefix->setFocus();
}

void TMemBatchAddFrm::resetFields()
{
    // Only the numbering fields are emptied between batches. Category, state and expiry stay as
    // chosen; level, sex, discount and join date go back to their defaults.
    for (QLineEdit *e : {edtPrefix, edtWidth, edtStart, edtCount})
        e->clear();
    chkAutoUpgrade->setChecked(true);
    if (cbLevel->count() > 0)
        cbLevel->setCurrentIndex(0);
    cbSex->setCurrentIndex(0);
    edtRebate->setText(QStringLiteral("1"));
    edtInDate->setText(MaskDigits(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
}

void TMemBatchAddFrm::SaveClick()
{
    const bool done = GuardSlot(this, [&] {
        TBatchCards b;
        b.Prefix = edtPrefix->text();
        // Width, start and quantity are passed as typed, without parsing in this form.
        b.Width = edtWidth->text();
        b.Start = edtStart->text();
        b.Quantity = edtCount->text();
        b.LevelID = CurrentID(cbLevel);
        b.CategoryID = CurrentID(cbCategory);
        b.Sex = cbSex->currentText();
        b.State = cbState->currentText();
        const std::optional<QString> in = DateFromMask(edtInDate->text());
        if (!in)
            throw TRefused(QStringLiteral("您输入的日期是非法日期！"), QStringLiteral("edtInDate"));
        const std::optional<QString> expire = DateFromMask(edtExpireDate->text());
        if (!expire)
            throw TRefused(QStringLiteral("您输入的日期是非法日期！"), QStringLiteral("edtExpireDate"));
        b.InDate = *in;
        b.ExpireDate = *expire;
        bool ok = false;
        b.Rebate = edtRebate->text().trimmed().toDouble(&ok);
        if (!ok)
            throw TRefused(QStringLiteral("指定折扣必须在0到1之间！"), QStringLiteral("edtRebate"));
        // Reset before each run, so a bar left part-filled by a failed run starts over.
        Progress->setValue(0);
        // The maximum is set from `total` on every call. Events are pumped every 50 cards so the
        // bar repaints, but user input is excluded so clicks can't act during the run. For 120
        // cards this happens at 50 and 100.
        CreateBatchCards(DBOperator(), b, [this](int done, int total) {
            Progress->setMaximum(total);
            Progress->setValue(done);
            if (done % 50 == 0)
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    // On failure the fields and the progress bar stay as they were, for correction.
    if (!done)
        return;
    ShowInfo(this, QStringLiteral("批量制卡完成！"));
    resetFields();
    edtPrefix->setFocus();
}
