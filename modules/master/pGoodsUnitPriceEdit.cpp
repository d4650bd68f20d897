/*
 * A dialog for one unit of a goods item and its prices, which works directly on the unit table of
 * the TGoodsEditFrm found through ParentFrm. With Tag Edit it loads that editor's current unit
 * row, writes the fields back into the same row on save and closes. With Tag Add each save appends
 * a non-base row and clears the fields, so several units can be entered in turn. Nothing is
 * written to the database here: the only database access is the barcode owner lookup. The price
 * generator scales the editor's base prices by the conversion rate.
 */
#include "pGoodsUnitPriceEdit.h"

#include "BusyLock.h"
#include "GoodsRules.h"
#include "GridModel.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pGoodsEdit.h"
#include "pKernel.h"
#include "pSysConfCls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// All five price fields share this setup: no negative prices. Their decimals are set later in
// FormShow from the currency setting.
TMoneyEdit *priceEdit(QWidget *parent, const char *name)
{
    auto *e = new TMoneyEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setAllowNegative(false);
    return e;
}
} // namespace

TGoodsUnitPriceEditFrm::TGoodsUnitPriceEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("价格信息编辑"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Goods number and name are shown for orientation only; NoFocus keeps Tab and Enter from
    // stopping on them.
    auto readOnly = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    edtGoodsID = readOnly("edtGoodsID");
    edtGoodsName = readOnly("edtGoodsName");
    edtUnit = new QLineEdit(this);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    edtUnit->setMaxLength(20);
    edtBarcode = new QLineEdit(this);
    edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    edtBarcode->setMaxLength(30);
    // Barcodes accept digits only, including none, so an empty barcode is allowed.
    edtBarcode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edtBarcode));
    edtSpec = new QLineEdit(this);
    edtSpec->setObjectName(QStringLiteral("edtSpec"));
    edtSpec->setMaxLength(30);
    // A new unit starts at a rate of 1, the same value resetForNext restores; four decimals allow
    // rates such as 0.0125.
    edtRate = new TNumberEdit(this);
    edtRate->setObjectName(QStringLiteral("edtRate"));
    edtRate->setDecimals(4);
    edtRate->setDisplayFormat(QStringLiteral("#0.00###"));
    edtRate->setAllowNegative(false);
    edtRate->setValue(1);
    edtRetail = priceEdit(this, "edtRetail");
    edtLowest = priceEdit(this, "edtLowest");
    edtInPrice = priceEdit(this, "edtInPrice");
    edtMember = priceEdit(this, "edtMember");
    edtWholesale = priceEdit(this, "edtWholesale");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), edtGoodsID);
    form->addRow(QStringLiteral("商品名称："), edtGoodsName);
    form->addRow(QStringLiteral("商品单位："), edtUnit);
    form->addRow(QStringLiteral("条 形 码："), edtBarcode);
    form->addRow(QStringLiteral("规格型号："), edtSpec);
    form->addRow(QStringLiteral("换 算 率："), edtRate);
    form->addRow(QStringLiteral("零售价格："), edtRetail);
    form->addRow(QStringLiteral("最低售价："), edtLowest);
    form->addRow(QStringLiteral("参考进价："), edtInPrice);
    form->addRow(QStringLiteral("会员价格："), edtMember);
    form->addRow(QStringLiteral("批发价格："), edtWholesale);

    btnAutoPrice = new QPushButton(QStringLiteral("自动生成价格"), this);
    btnAutoPrice->setObjectName(QStringLiteral("btnAutoPrice"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAutoPrice);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    setMinimumWidth(360);
    // Enter after the last price goes on to "保存", never to the generator, which would write
    // over the prices just typed.
    setTabOrder(edtWholesale, btnSave);
    setTabOrder(btnSave, btnCancel);
    setTabOrder(btnCancel, btnAutoPrice);

    connect(btnAutoPrice, &QPushButton::clicked, this, [this] { autoPrices(); });
    ConnectBusy(btnSave, [this] { save(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Null when ParentFrm is not a TGoodsEditFrm; FormShow, autoPrices and save each check for that.
TGoodsEditFrm *TGoodsUnitPriceEditFrm::editor() const
{
    return qobject_cast<TGoodsEditFrm *>(ParentFrm());
}

void TGoodsUnitPriceEditFrm::FormShow()
{
    // Decimals are set before any value is loaded, so the loaded prices display in the currency's
    // precision.
    const int money = SysConf().CurrencyDecimal();
    for (TMoneyEdit *e : {edtRetail, edtLowest, edtInPrice, edtMember, edtWholesale})
        e->setDecimals(money);
    TGoodsEditFrm *ed = editor();
    // Without an editor there is nothing to work on. The reject is queued so it runs after the
    // dialog has finished showing.
    if (!ed) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    edtGoodsID->setText(ed->goodsNumber());
    edtGoodsName->setText(ed->goodsName());
    if (TagAs<TEditMode>() == TEditMode::Edit) {
        const TGridModel *m = ed->unitTable();
        m_row = ed->currentUnitRow();
        // A current row of -1 or past the end means there is no unit row to edit, so the dialog
        // closes the same way.
        if (m_row < 0 || m_row >= m->recordCount()) {
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        edtBarcode->setText(m->text(m_row, QStringLiteral("barcode")));
        edtSpec->setText(m->text(m_row, QStringLiteral("spec")));
        const QVariant rate = m->value(m_row, QStringLiteral("CRates"));
        // A row without a rate counts as 1.
        edtRate->setValue(rate.isNull() ? 1.0 : rate.toDouble());
        edtRetail->setValue(m->money(m_row, QStringLiteral("saleprice1")));
        edtMember->setValue(m->money(m_row, QStringLiteral("saleprice2")));
        edtLowest->setValue(m->money(m_row, QStringLiteral("lowestprice")));
        edtInPrice->setValue(m->money(m_row, QStringLiteral("inprice")));
        edtWholesale->setValue(m->money(m_row, QStringLiteral("saleprice3")));
        edtUnit->setText(m->text(m_row, QStringLiteral("Unit")));
    }
    edtUnit->setFocus();
}

void TGoodsUnitPriceEditFrm::autoPrices()
{
    TGoodsEditFrm *ed = editor();
    if (!ed)
        return;
    const QList<TMoneyEdit *> prices{edtRetail, edtLowest, edtInPrice, edtMember, edtWholesale};
    // A confirmation is needed only when at least one price is nonzero, so a fresh unit is filled
    // without a question.
    const bool typed = std::any_of(prices.begin(), prices.end(), [](TMoneyEdit *e) { return !e->value().isZero(); });
    if (typed && !AskYesNo(this, QStringLiteral("自动生成的价格将覆盖已经输入的价格，确定继续吗？")))
        return;
    // Each price is the base unit's price times the rate: a retail price of 2.50 on the basic page
    // and a rate of 12 give 30.00.
    const double rate = edtRate->value();
    edtRetail->setValue(ed->basePrice(QStringLiteral("saleprice1")).times(rate));
    edtInPrice->setValue(ed->basePrice(QStringLiteral("inprice")).times(rate));
    edtMember->setValue(ed->basePrice(QStringLiteral("saleprice2")).times(rate));
    edtLowest->setValue(ed->basePrice(QStringLiteral("lowestprice")).times(rate));
    edtWholesale->setValue(ed->basePrice(QStringLiteral("saleprice3")).times(rate));
}

void TGoodsUnitPriceEditFrm::save()
{
    TGoodsEditFrm *ed = editor();
    if (!ed)
        return;
    const QString unit = edtUnit->text().trimmed();
    if (unit.isEmpty()) {
        ShowError(this, QStringLiteral("请填写商品单位！"));
        edtUnit->setFocus();
        return;
    }
    // Written as a negated "> 0" so that zero, negatives and NaN are all refused.
    if (!(edtRate->value() > 0)) {
        ShowError(this, QStringLiteral("换算率必须大于0！"));
        edtRate->setFocus();
        return;
    }
    const bool editing = TagAs<TEditMode>() == TEditMode::Edit;
    TGridModel *m = ed->unitTable();
    // When editing, the row's own index is left out, so saving a unit under its unchanged name
    // does not count as a clash; the comparison ignores letter case.
    if (ed->unitRowOf(unit, editing ? m_row : -1) >= 0) {
        ShowError(this, QStringLiteral("该单位已经存在！"));
        edtUnit->setFocus();
        return;
    }
    const QString barcode = edtBarcode->text().trimmed();
    // An empty barcode skips both checks, so several units may have no barcode. The check first
    // compares against this item's other rows, then against the database.
    if (!barcode.isEmpty()) {
        for (int r = 0; r < m->recordCount(); ++r) {
            if ((!editing || r != m_row) && m->text(r, QStringLiteral("barcode")).trimmed() == barcode) {
                ShowError(this, QStringLiteral("条码“%1”在本商品中重复，请更换！").arg(barcode));
                edtBarcode->setFocus();
                return;
            }
        }
        std::optional<QString> owner;
        if (!GuardSlot(this, [&] {
            // The item itself is left out of the lookup: by InCode when it is being edited, by the
            // number typed on the basic page when it is new.
            owner = BarcodeOwner(DBOperator(), barcode, ed->isEditMode() ? ed->InCode() : ed->goodsNumber());
        }))
            return;
        if (owner) {
            ShowError(this, QStringLiteral("条码“%1”已被商品“%2”使用，请更换！").arg(barcode, *owner));
            edtBarcode->setFocus();
            return;
        }
    }

    // Keys match the unit table's column names; prices are stored as Money variants and the rate
    // as a plain double.
    const QVariantMap values{
        {QStringLiteral("Unit"), unit},
        {QStringLiteral("barcode"), barcode},
        {QStringLiteral("spec"), edtSpec->text().trimmed()},
        {QStringLiteral("inprice"), QVariant::fromValue(edtInPrice->value())},
        {QStringLiteral("saleprice1"), QVariant::fromValue(edtRetail->value())},
        {QStringLiteral("saleprice2"), QVariant::fromValue(edtMember->value())},
        {QStringLiteral("saleprice3"), QVariant::fromValue(edtWholesale->value())},
        {QStringLiteral("CRates"), edtRate->value()},
        {QStringLiteral("lowestprice"), QVariant::fromValue(edtLowest->value())},
    };
    // Edit writes each field into the row it was loaded from and closes the dialog.
    if (editing) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m->setValue(m_row, it.key(), it.value());
        accept();
        return;
    }
    QVariantMap row = values;
    // A row appended here is never the base unit; the base unit's fields live on the editor's
    // basic page.
    row.insert(QStringLiteral("isbase"), 0);
    m->appendRow(row);
    resetForNext();
}

// Clears every field back to the state of a new dialog, with a rate of 1 and zero prices, so the
// next unit starts clean and autoPrices does not ask before overwriting.
void TGoodsUnitPriceEditFrm::resetForNext()
{
    edtUnit->clear();
    edtBarcode->clear();
    edtSpec->clear();
    edtRate->setValue(1);
    for (TMoneyEdit *e : {edtRetail, edtLowest, edtInPrice, edtMember, edtWholesale})
        e->setValue(Money());
    edtUnit->setFocus();
}
