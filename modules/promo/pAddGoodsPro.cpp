/*
 * Lets the user pick one goods unit through a search box and a pop-up grid, shows its details in
 * read-only fields, and stores a special price for it through SavePromotion. The chosen unit lives
 * in FUnit: chooseUnit sets it and fills the display, and clearGoods empties both. Tag() picks the
 * mode. With 1, FormShow loads rule FID and the form closes after a save. Any other value starts
 * empty and resets the goods part after each save. After each store the opening list is asked to
 * reload.
 */
#include "pAddGoodsPro.h"

#include "FormLayout.h"
#include "MoneyEdit.h"
#include "PopDBGrid.h"
#include "PromoUi.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pWorkContext.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These fields are display-only: read-only and NoFocus, so Tab and clicks skip them, and only a
// search choice fills them.
QLineEdit *ShowEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

TAddGoodsProFrm::TAddGoodsProFrm(QWidget *parent)
    : TBaseForm(parent)
{
    FormUi::SetupEditorWindow(this, QStringLiteral("添加促销商品"));

    auto *gbSearch = new QGroupBox(QStringLiteral("商品查找"), this);
    edtSearch = new QLineEdit(gbSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("请输入商品编号、名称、条码、简码并按回车键查询"));
    edtSearch->setProperty("ownEnter", true);
    (new QVBoxLayout(gbSearch))->addWidget(edtSearch);

    auto *gbGoods = new QGroupBox(QStringLiteral("促销商品信息"), this);
    edtGoodsID = ShowEdit(gbGoods, "edtGoodsID");
    edtBarcode = ShowEdit(gbGoods, "edtBarcode");
    edtGoodsName = ShowEdit(gbGoods, "edtGoodsName");
    edtSpec = ShowEdit(gbGoods, "edtSpec");
    edtUnit = ShowEdit(gbGoods, "edtUnit");
    edtRetail = ShowEdit(gbGoods, "edtRetail");
    edtMember = ShowEdit(gbGoods, "edtMember");
    auto *goodsForm = new QFormLayout(gbGoods);
    goodsForm->addRow(QStringLiteral("商品编号："), edtGoodsID);
    goodsForm->addRow(QStringLiteral("商品条码："), edtBarcode);
    goodsForm->addRow(QStringLiteral("商品名称："), edtGoodsName);
    goodsForm->addRow(QStringLiteral("规格型号："), edtSpec);
    goodsForm->addRow(QStringLiteral("单    位："), edtUnit);
    goodsForm->addRow(QStringLiteral("零售价格："), edtRetail);
    goodsForm->addRow(QStringLiteral("会员价格："), edtMember);

    QGroupBox *gbWeek = PromoUi::WeekGroup(this, chkWeek);

    auto *gbPromo = new QGroupBox(QStringLiteral("促销信息"), this);
    dtBegin = FormUi::DateEdit(gbPromo, "dtBegin");
    dtEnd = FormUi::DateEdit(gbPromo, "dtEnd");
    edtPrice = new TMoneyEdit(gbPromo);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    chkMem = new QCheckBox(QStringLiteral("只有会员可参加此活动"), gbPromo);
    chkMem->setObjectName(QStringLiteral("chkMem"));
    auto *promoForm = new QFormLayout(gbPromo);
    promoForm->addRow(QStringLiteral("开始日期："), dtBegin);
    promoForm->addRow(QStringLiteral("结束日期："), dtEnd);
    promoForm->addRow(QStringLiteral("促销价格："), edtPrice);
    promoForm->addRow(QString(), chkMem);

    const FormUi::TSaveCancel b = FormUi::AddSaveCancel(this, "btnSave", "btnCancel", [this] { SaveClick(); });
    FormUi::AddSaveKey(this, b.save); // F5 saves from any field, as on the document forms
    btnSave = b.save;
    btnCancel = b.cancel;

    auto *right = new QVBoxLayout;
    right->addWidget(gbWeek);
    right->addWidget(gbPromo);
    auto *mid = new QHBoxLayout;
    mid->addWidget(gbGoods, 1);
    mid->addLayout(right, 1);
    auto *top = new QVBoxLayout(this);
    top->addWidget(gbSearch);
    top->addLayout(mid);
    top->addLayout(b.row);

    // The pop-up appears only when a search finds more than one unit. Its column fields match the
    // row set that SearchPromoUnits returns.
    popGoods = new TlumPopDBGrid(this);
    popGoods->setPopWidth(680);
    popGoods->setPopHeight(250);
    popGoods->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格")),
                          TGridColumn(QStringLiteral("SalePrice1"), QStringLiteral("零售价"), QStringLiteral("#0.00")).money(),
                          TGridColumn(QStringLiteral("SalePrice2"), QStringLiteral("会员价"), QStringLiteral("#0.00")).money()});

    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { SearchEnter(); });
    setMinimumWidth(640);
}

void TAddGoodsProFrm::FormShow()
{
    const QDate today = QDate::currentDate();
    if (Tag() == 1) {
        // In edit mode, a rule deleted in the meantime raises TRefused with PromoGoneText rather
        // than showing empty fields.
        const std::optional<TPromotionRow> row = LoadPromotion(DBOperator(), FID);
        if (!row)
            throw TRefused(PromoGoneText);
        // If the unit itself can no longer be loaded, the goods group and FUnit stay empty, and a
        // save goes out without a goods unit.
        if (const std::optional<TPromoUnit> unit = LoadPromoUnit(DBOperator(), row->goodsid, row->guincode))
            chooseUnit(*unit);
        dtBegin->setDate(row->begindate.isValid() ? row->begindate : today);
        dtEnd->setDate(row->enddate.isValid() ? row->enddate : today);
        // This is set after chooseUnit, so the user sees and edits the stored special price rather
        // than the retail price.
        edtPrice->setValue(row->nprice);
        PromoUi::SetTicks(chkWeek, row->week);
        chkMem->setChecked(row->ismem);
        edtPrice->setFocus();
        edtPrice->selectAll();
    } else {
        dtBegin->setDate(today);
        dtEnd->setDate(today.addMonths(1));
        edtSearch->setFocus();
    }
}

void TAddGoodsProFrm::SearchEnter()
{
    GuardSlot(this, [&] {
        const QString text = edtSearch->text().trimmed();
        // Empty text, or a search with no hits, does nothing and keeps the current choice.
        if (text.isEmpty())
            return;
        const RowSet units = SearchPromoUnits(DBOperator(), text);
        if (units.isEmpty())
            return;
        int row = 0;
        // A single hit is taken directly. With several hits the pop-up asks, and a negative row
        // (the pop-up dismissed) keeps the previous unit.
        if (units.count() > 1) {
            row = popGoods->DropDown(edtSearch, units);
            if (row < 0)
                return;
        }
        chooseUnit(PromoUnitOf(units, row));
        // A fresh choice starts the promotion price at the unit's retail price, so the user lowers
        // it from there.
        edtPrice->setValue(FUnit->saleprice1);
        edtSearch->clear();
        edtPrice->setFocus();
        edtPrice->selectAll();
    });
}

void TAddGoodsProFrm::chooseUnit(const TPromoUnit &unit)
{
    FUnit = unit;
    // Shows the goods number followed by the unit code in brackets; goodsid 1001 with guincode 2
    // gives "1001  [2]".
    edtGoodsID->setText(unit.goodsid + QStringLiteral("  [") + unit.guincode + u']');
    edtBarcode->setText(unit.barcode);
    edtGoodsName->setText(unit.goodsname);
    edtSpec->setText(unit.spec);
    edtUnit->setText(unit.unit);
    edtRetail->setText(unit.saleprice1.toFixed(2));
    edtMember->setText(unit.saleprice2.toFixed(2));
}

void TAddGoodsProFrm::clearGoods()
{
    FUnit.reset();
    for (QLineEdit *e : {edtGoodsID, edtBarcode, edtGoodsName, edtSpec, edtUnit, edtRetail, edtMember})
        e->clear();
}

void TAddGoodsProFrm::SaveClick()
{
    GuardSlot(this, [&] {
        // The row starts from the family defaults, and each field this editor shows is written
        // over them. Fields it does not show, such as the times and the remark, keep
        // NewPromotion's values.
        TPromotionRow row = NewPromotion(PromoFamilyGoods, QDate::currentDate());
        row.ID = Tag() == 1 ? FID : 0;
        // Without a chosen unit, goodsid and guincode keep NewPromotion's values.
        if (FUnit) {
            row.goodsid = FUnit->goodsid;
            row.guincode = FUnit->guincode;
        }
        row.begindate = dtBegin->date();
        row.enddate = dtEnd->date();
        row.week = PromoUi::Ticks(chkWeek);
        row.nprice = edtPrice->value();
        row.ismem = chkMem->isChecked();
        // SavePromotion throws TRefused when a check fails, so the reload and the reset below run
        // only after a store. The returned id is not kept.
        SavePromotion(DBOperator(), row, CurrentWorkContext());
        PromoUi::ReloadOpener(ParentFrm());
        if (Tag() == 1) {
            accept();
            return;
        }
        // In add mode, price and goods are cleared and focus returns to the search for the next
        // unit. Dates, weekdays and the member tick carry over to it.
        edtPrice->setValue(Money());
        clearGoods();
        edtSearch->setFocus();
    });
}
