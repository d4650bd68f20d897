/*
 * Implements the editor shared by the category and whole-store rate promotions. The constructor
 * adds the category box only when the family is PromoFamilyCategory, so a null cbCategory or
 * edtCategoryID marks the other family, and every later method tests for it. FormShow fills the
 * category choices and then loads either the stored row with FID (Tag() 1) or a new row of the
 * family, passing it to fill(). SaveClick builds a fresh row from the widgets, keeps FID only in
 * edit mode, saves it and asks the opener to reload.
 */
#include "pRateProEdit.h"

#include "FormLayout.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PromoUi.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pWorkContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TRateProEditFrm::TRateProEditFrm(QWidget *parent, const QString &family, const QString &caption)
    : TBaseForm(parent), FFamily(family)
{
    FormUi::SetupEditorWindow(this, caption);
    auto *top = new QVBoxLayout(this);

    // The combo's item data is the category id and edtCategoryID mirrors it read-only; SaveClick
    // takes the id from edtCategoryID, not from the combo.
    if (family == PromoFamilyCategory) {
        auto *gbCat = new QGroupBox(QStringLiteral("促销类别"), this);
        cbCategory = new QComboBox(gbCat);
        cbCategory->setObjectName(QStringLiteral("cbCategory"));
        cbCategory->setMaxVisibleItems(10);
        edtCategoryID = new QLineEdit(gbCat);
        edtCategoryID->setObjectName(QStringLiteral("edtCategoryID"));
        edtCategoryID->setReadOnly(true);
        edtCategoryID->setFocusPolicy(Qt::NoFocus);
        auto *f = new QFormLayout(gbCat);
        f->addRow(QStringLiteral("商品类别："), cbCategory);
        f->addRow(QStringLiteral("类别编号："), edtCategoryID);
        top->addWidget(gbCat);
        // Keeps the id box in step with the choice; the blank first item, whose data is empty,
        // clears it.
        connect(cbCategory, &QComboBox::currentIndexChanged, this,
                [this] { edtCategoryID->setText(cbCategory->currentData().toString()); });
    }

    auto *gbDate = new QGroupBox(QStringLiteral("促销日期"), this);
    dtBegin = FormUi::DateEdit(gbDate, "dtBegin");
    dtEnd = FormUi::DateEdit(gbDate, "dtEnd");
    tmBegin = FormUi::TimeEdit(gbDate, "tmBegin");
    tmEnd = FormUi::TimeEdit(gbDate, "tmEnd");
    auto *fd = new QFormLayout(gbDate);
    fd->addRow(QStringLiteral("开始日期："), dtBegin);
    fd->addRow(QStringLiteral("结束日期："), dtEnd);
    fd->addRow(QStringLiteral("开始时间："), tmBegin);
    fd->addRow(QStringLiteral("结束时间："), tmEnd);

    QGroupBox *gbWeek = PromoUi::WeekGroup(this, chkWeek);

    auto *gbMoney = new QGroupBox(QStringLiteral("促销金额设置"), this);
    edtRebate = new TNumberEdit(gbMoney);
    edtRebate->setObjectName(QStringLiteral("edtRebate"));
    // Four decimals match the rounding SaveClick applies to the rate.
    edtRebate->setDecimals(4);
    chkMem = new QCheckBox(QStringLiteral("只有会员可参加此活动"), gbMoney);
    chkMem->setObjectName(QStringLiteral("chkMem"));
    auto *fm = new QFormLayout(gbMoney);
    fm->addRow(QStringLiteral("促销折扣："), edtRebate);
    fm->addRow(QString(), chkMem);

    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    edtRemark->setMaxLength(500);
    auto *fr = new QFormLayout;
    fr->addRow(QStringLiteral("备注信息："), edtRemark);

    const FormUi::TSaveCancel b = FormUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    FormUi::AddSaveKey(this, b.save); // F5 saves from any field, as on the document forms
    btnSave = b.save;
    btnCancel = b.cancel;

    auto *mid = new QHBoxLayout;
    mid->addWidget(gbDate);
    auto *right = new QVBoxLayout;
    right->addWidget(gbWeek);
    right->addWidget(gbMoney);
    mid->addLayout(right);
    top->addLayout(mid);
    top->addLayout(fr);
    top->addLayout(b.row);
    setMinimumWidth(560);
}

void TRateProEditFrm::FormShow()
{
    if (cbCategory) {
        // The blank first item with empty data is the fallback index 0 that fill() selects when a
        // row's goodsid matches no category.
        cbCategory->addItem(QString(), QString());
        const RowSet cats = LoadPromoCategories(DBOperator());
        for (int i = 0; i < cats.count(); ++i) {
            // The trimmed id is both the item's data and the front of its text; fill() looks up
            // row.goodsid against this data with findData.
            const QString id = cats.text(i, QStringLiteral("categoryid")).trimmed();
            cbCategory->addItem(id + QStringLiteral("  ") + cats.text(i, QStringLiteral("category")), id);
        }
    }
    // Tag() 1 means editing the row FID; a row that no longer exists refuses the show with
    // PromoGoneText instead of showing empty fields.
    if (Tag() == 1) {
        const std::optional<TPromotionRow> row = LoadPromotion(DBOperator(), FID);
        if (!row)
            throw TRefused(PromoGoneText);
        fill(*row);
    } else {
        fill(NewPromotion(FFamily, QDate::currentDate()));
    }
    // The category is what a category rule is about; a whole-store rule is about its rate.
    if (cbCategory) {
        cbCategory->setFocus();
    } else {
        edtRebate->setFocus();
        edtRebate->selectAll();
    }
}

void TRateProEditFrm::fill(const TPromotionRow &row)
{
    const QDate today = QDate::currentDate();
    if (cbCategory) {
        const int i = cbCategory->findData(row.goodsid);
        // setCurrentIndex emits currentIndexChanged only when the index changes, so the id box is
        // also set directly on the next line. Index 0 is the blank item, hence i > 0 there: an
        // empty goodsid selects item 0 and leaves the box empty.
        cbCategory->setCurrentIndex(i >= 0 ? i : 0);
        edtCategoryID->setText(i > 0 ? row.goodsid : QString());
    }
    // Missing dates fall back to today, and missing times to the whole day, 00:00:00 to 23:59:59.
    dtBegin->setDate(row.begindate.isValid() ? row.begindate : today);
    dtEnd->setDate(row.enddate.isValid() ? row.enddate : today);
    tmBegin->setTime(row.begintime.isValid() ? row.begintime : QTime(0, 0, 0));
    tmEnd->setTime(row.endtime.isValid() ? row.endtime : QTime(23, 59, 59));
    PromoUi::SetTicks(chkWeek, row.week);
    edtRebate->setValue(row.sprice.toDouble());
    chkMem->setChecked(row.ismem);
    edtRemark->setText(row.remark);
}

void TRateProEditFrm::SaveClick()
{
    GuardSlot(this, [&] {
        // Starting from NewPromotion gives every field this editor does not show the family's
        // new-row values, in edit mode too; ID is FID only when editing and 0 otherwise.
        TPromotionRow row = NewPromotion(FFamily, QDate::currentDate());
        row.ID = Tag() == 1 ? FID : 0;
        if (edtCategoryID)
            row.goodsid = edtCategoryID->text().trimmed();
        row.begindate = dtBegin->date();
        row.enddate = dtEnd->date();
        row.begintime = tmBegin->time();
        row.endtime = tmEnd->time();
        row.week = PromoUi::Ticks(chkWeek);
        // The rate is kept to four decimals, e.g. 0.123456 is stored as 0.1235.
        row.sprice = Money::fromDouble(edtRebate->value()).rounded(4);
        row.ismem = chkMem->isChecked();
        row.remark = edtRemark->text();
        SavePromotion(DBOperator(), row, CurrentWorkContext());
        ShowInfo(this, QStringLiteral("保存完成！"));
        // The opener reloads its current rows while this editor stays open with its values.
        PromoUi::ReloadOpener(ParentFrm());
    });
}
