/*
 * Edits one spend-over rule: a date range, a remark, weekdays, a threshold and a reduction,
 * whether it repeats per multiple, and whether only members qualify. FormShow fills the fields
 * from NewPromotion's defaults when Tag() is not 1, or from stored rule FSno when it is. SaveClick
 * builds a row from the fields, stores it through SavePromotion, reports success and asks the
 * opening list to reload.
 */
#include "pOver.h"

#include "FormLayout.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "PromoUi.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pWorkContext.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TOverFrm::TOverFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("超额直减"));

    auto *gbBill = new QGroupBox(QStringLiteral("单据信息"), this);
    dtBegin = FormUi::DateEdit(gbBill, "dtBegin");
    dtEnd = FormUi::DateEdit(gbBill, "dtEnd");
    edtRemark = FormUi::Edit(gbBill, "edtRemark", 500);
    FormUi::TFieldGrid()
        .field(QStringLiteral("开始日期："), dtBegin)
        .field(QStringLiteral("结束日期："), dtEnd)
        .field(QStringLiteral("备注信息："), edtRemark)
        .into(gbBill);

    QGroupBox *gbWeek = PromoUi::WeekGroup(this, chkWeek);

    auto *gbMoney = new QGroupBox(QStringLiteral("促销金额设置"), this);
    edtThreshold = new TMoneyEdit(gbMoney);
    edtThreshold->setObjectName(QStringLiteral("edtThreshold"));
    edtReduction = new TMoneyEdit(gbMoney);
    edtReduction->setObjectName(QStringLiteral("edtReduction"));
    chkBeijian = new QCheckBox(QStringLiteral("按满额的倍数直减"), gbMoney);
    chkBeijian->setObjectName(QStringLiteral("chkBeijian"));
    // FormShow overwrites this tick with the row's beijian before the user sees it.
    chkBeijian->setChecked(true);
    chkMem = new QCheckBox(QStringLiteral("只有会员可参加此活动"), gbMoney);
    chkMem->setObjectName(QStringLiteral("chkMem"));
    FormUi::TFieldGrid()
        .field(QStringLiteral("购物满额："), edtThreshold)
        .field(QStringLiteral("直减金额："), edtReduction)
        .field(QString(), chkBeijian)
        .field(QString(), chkMem)
        .into(gbMoney);

    const FormUi::TSaveCancel b = FormUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    FormUi::AddSaveKey(this, b.save); // F5 saves from any field, as on the document forms
    btnSave = b.save;
    btnCancel = b.cancel;

    auto *right = new QVBoxLayout;
    right->addWidget(gbWeek);
    right->addWidget(gbMoney);
    auto *mid = new QHBoxLayout;
    mid->addWidget(gbBill);
    mid->addLayout(right);
    auto *top = new QVBoxLayout(this);
    top->addLayout(mid);
    top->addLayout(b.row);
    setMinimumWidth(560);
}

void TOverFrm::FormShow()
{
    const QDate today = QDate::currentDate();
    // Add mode fills the fields from a new row of the family, so both modes share the code below.
    TPromotionRow row = NewPromotion(PromoFamilySpendOver, today);
    if (Tag() == 1) {
        const std::optional<TPromotionRow> stored = LoadPromotion(DBOperator(), FSno);
        // A rule deleted in the meantime raises TRefused with PromoGoneText.
        if (!stored)
            throw TRefused(PromoGoneText);
        row = *stored;
    }
    // Invalid stored dates fall back to today.
    dtBegin->setDate(row.begindate.isValid() ? row.begindate : today);
    dtEnd->setDate(row.enddate.isValid() ? row.enddate : today);
    edtRemark->setText(row.remark);
    PromoUi::SetTicks(chkWeek, row.week);
    edtThreshold->setValue(row.sprice);
    edtReduction->setValue(row.nprice);
    chkBeijian->setChecked(row.beijian);
    chkMem->setChecked(row.ismem);
    edtThreshold->setFocus();
    edtThreshold->selectAll();
}

void TOverFrm::SaveClick()
{
    GuardSlot(this, [&] {
        TPromotionRow row = NewPromotion(PromoFamilySpendOver, QDate::currentDate());
        // FSno is never set from SavePromotion's result. In add mode every save therefore goes out
        // with ID 0, and in edit mode every save updates rule FSno again.
        row.ID = Tag() == 1 ? FSno : 0;
        row.begindate = dtBegin->date();
        row.enddate = dtEnd->date();
        row.remark = edtRemark->text();
        row.week = PromoUi::Ticks(chkWeek);
        row.sprice = edtThreshold->value();
        row.nprice = edtReduction->value();
        row.beijian = chkBeijian->isChecked();
        row.ismem = chkMem->isChecked();
        // A refused check throws before ShowInfo, so the success message and the reload happen
        // only for a stored rule.
        SavePromotion(DBOperator(), row, CurrentWorkContext());
        ShowInfo(this, QStringLiteral("保存完成！"));
        PromoUi::ReloadOpener(ParentFrm());
    });
}
