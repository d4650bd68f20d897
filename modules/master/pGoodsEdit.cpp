/*
 * A goods item dialog. Its basic page holds the goods fields, prices and options, and its unit
 * page holds a grid with every unit row of the item. Each change to a base unit field on the basic
 * page (unit, spec, barcode, prices, weighing, scale code) goes into the grid's base row through
 * setBaseField, which makes that row on first use. input() builds the saved units from the grid
 * alone. FormShow proposes a number and category defaults for a new item, or in edit mode loads
 * the stored item by FInCode or by the list's current goods. save sends input() to SaveGoods, then
 * clears the form for the next item or closes after an edit.
 */
#include "pGoodsEdit.h"

#include "BusyLock.h"
#include "CategoryRules.h"
#include "DataGrid.h"
#include "FormLayout.h"
#include "GridModel.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pGoodsMng.h"
#include "pGoodsUnitPriceEdit.h"
#include "pKernel.h"
#include "pSysConfCls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <climits>

namespace {

// Field names of each grid record. ID, inprice, saleprice4, isbase and isweigh have no visible
// column, yet the rows carry them so loadUnits and input() can round-trip them.
const QStringList UnitFields = {
    QStringLiteral("ID"),         QStringLiteral("guincode"),   QStringLiteral("Unit"),
    QStringLiteral("spec"),       QStringLiteral("barcode"),    QStringLiteral("CRates"),
    QStringLiteral("saleprice1"), QStringLiteral("saleprice2"), QStringLiteral("saleprice3"),
    QStringLiteral("saleprice4"), QStringLiteral("inprice"),    QStringLiteral("lowestprice"),
    QStringLiteral("isbase"),     QStringLiteral("isweigh"),    QStringLiteral("scalecode"),
};

QLineEdit *textEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit *digitsEdit(QWidget *parent, const char *name, int maxLength)
{
    QLineEdit *e = textEdit(parent, name, maxLength);
    // The validator matches the whole text, so only digits or an empty text are accepted.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

TMoneyEdit *priceEdit(QWidget *parent, const char *name)
{
    auto *e = new TMoneyEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    // Prices cannot go negative.
    e->setAllowNegative(false);
    return e;
}

// Caption/editor pairs, two to a line.
QLabel *addPair(QGridLayout *grid, int index, const QString &caption, QWidget *editor)
{
    // The label gets the editor's parent, the group box, and becomes the editor's buddy for its
    // shortcut.
    auto *label = new QLabel(caption, editor->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(editor);
    const int row = index / 2;
    // Two pairs per grid row. Index 4 goes to row 2, columns 0 and 1; index 5 goes to row 2,
    // columns 2 and 3.
    const int col = (index % 2) * 2;
    grid->addWidget(label, row, col);
    grid->addWidget(editor, row, col + 1);
    return label;
}

} // namespace

// ---- TGoodsEditFrm ------------------------------------------------------------------------

TGoodsEditFrm::TGoodsEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("商品资料编辑"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *basic = new QWidget(PageControl);
    auto *units = new QWidget(PageControl);
    PageControl->addTab(basic, QStringLiteral("基本信息"));
    PageControl->addTab(units, QStringLiteral("单位价格信息"));
    buildBasicPage(basic);
    buildUnitPage(units);
    bindFields();

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(PageControl);
    top->addLayout(buttons);
    resize(680, 580);

    ConnectBusy(btnSave, [this] { save(); });
    FormUi::AddSaveKey(this, btnSave);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGoodsEditFrm::buildBasicPage(QWidget *page)
{
    auto *baseGroup = new QGroupBox(QStringLiteral("基础信息"), page);
    auto *g1 = new QGridLayout(baseGroup);
    edtName = textEdit(baseGroup, "edtName", 100);
    edtNumber = digitsEdit(baseGroup, "edtNumber", 28); // the unit codes add two digits within 30
    edtBarcode = digitsEdit(baseGroup, "edtBarcode", 30);
    edtSimpleCode = textEdit(baseGroup, "edtSimpleCode", 100);
    cmbCategory = new TGoodsCategoryPick(baseGroup);
    cmbCategory->setObjectName(QStringLiteral("cmbCategory"));
    edtSpec = textEdit(baseGroup, "edtSpec", 30);
    edtOrigin = textEdit(baseGroup, "edtOrigin", 100);
    cmbStorage = new QComboBox(baseGroup);
    cmbStorage->setObjectName(QStringLiteral("cmbStorage"));
    // Index 0 means no stock management and 1 means managed. The default is 1. applyStoragePolicy
    // and input() depend on this order.
    cmbStorage->addItems({QStringLiteral("不管理库存"), QStringLiteral("管理库存")});
    cmbStorage->setCurrentIndex(1);
    edtIntegral = new TNumberEdit(baseGroup);
    edtIntegral->setObjectName(QStringLiteral("edtIntegral"));
    edtIntegral->setDecimals(0);
    edtIntegral->setAllowNegative(false);
    edtMinCount = new TNumberEdit(baseGroup);
    edtMinCount->setObjectName(QStringLiteral("edtMinCount"));
    edtMinCount->setAllowNegative(false);
    edtBaseUnit = textEdit(baseGroup, "edtBaseUnit", 20);
    int i = 0;
    addPair(g1, i++, QStringLiteral("商品名称："), edtName);
    addPair(g1, i++, QStringLiteral("商品编号："), edtNumber);
    addPair(g1, i++, QStringLiteral("商品条码："), edtBarcode);
    addPair(g1, i++, QStringLiteral("商品简码："), edtSimpleCode);
    addPair(g1, i++, QStringLiteral("商品类别："), cmbCategory);
    addPair(g1, i++, QStringLiteral("规格型号："), edtSpec);
    addPair(g1, i++, QStringLiteral("商品产地："), edtOrigin);
    addPair(g1, i++, QStringLiteral("库管方式："), cmbStorage);
    addPair(g1, i++, QStringLiteral("指定积分："), edtIntegral);
    addPair(g1, i++, QStringLiteral("库存下限："), edtMinCount);
    addPair(g1, i++, QStringLiteral("基本单位："), edtBaseUnit);

    auto *priceGroup = new QGroupBox(QStringLiteral("价格信息"), page);
    auto *g2 = new QGridLayout(priceGroup);
    edtInPrice = priceEdit(priceGroup, "edtInPrice");
    edtCostPrice = priceEdit(priceGroup, "edtCostPrice");
    edtRetail = priceEdit(priceGroup, "edtRetail");
    edtMember = priceEdit(priceGroup, "edtMember");
    edtWholesale = priceEdit(priceGroup, "edtWholesale");
    edtLowest = priceEdit(priceGroup, "edtLowest");
    i = 0;
    lblInPrice = addPair(g2, i++, QStringLiteral("参考进价："), edtInPrice);
    lblCostPrice = addPair(g2, i++, QStringLiteral("成本价格："), edtCostPrice);
    addPair(g2, i++, QStringLiteral("零售价格："), edtRetail);
    addPair(g2, i++, QStringLiteral("会员价格："), edtMember);
    addPair(g2, i++, QStringLiteral("批发价格："), edtWholesale);
    addPair(g2, i++, QStringLiteral("最低销售："), edtLowest);

    auto *remarkGroup = new QGroupBox(QStringLiteral("备注信息"), page);
    auto *g3 = new QGridLayout(remarkGroup);
    edtRemark = textEdit(remarkGroup, "edtRemark", 500);
    auto *remarkLabel = new QLabel(QStringLiteral("备注信息："), remarkGroup);
    remarkLabel->setBuddy(edtRemark);
    g3->addWidget(remarkLabel, 0, 0);
    g3->addWidget(edtRemark, 0, 1);

    auto *otherGroup = new QGroupBox(QStringLiteral("其它信息"), page);
    auto *g4 = new QGridLayout(otherGroup);
    auto check = [otherGroup](const QString &caption, const char *name) {
        auto *c = new QCheckBox(caption, otherGroup);
        c->setObjectName(QLatin1StringView(name));
        return c;
    };
    chkNoRebate = check(QStringLiteral("销售不允许修改折扣"), "chkNoRebate");
    chkNoMPrice = check(QStringLiteral("销售不允许修改售价"), "chkNoMPrice");
    chkHandsel = check(QStringLiteral("允许赠送"), "chkHandsel");
    chkSplit = check(QStringLiteral("允许拆装"), "chkSplit");
    chkStop = check(QStringLiteral("停用此商品"), "chkStop");
    chkChange = check(QStringLiteral("此商品允许积分兑换"), "chkChange");
    spnChange = new QSpinBox(otherGroup);
    spnChange->setObjectName(QStringLiteral("spnChange"));
    spnChange->setRange(0, INT_MAX);
    spnChange->setProperty("Tag", -1); // keeps its value when the form is cleared after a save
    lblChange = new QLabel(QStringLiteral("兑换积分："), otherGroup);
    lblChange->setBuddy(spnChange);
    g4->addWidget(chkNoRebate, 0, 0);
    g4->addWidget(chkNoMPrice, 0, 1);
    g4->addWidget(chkHandsel, 0, 2);
    g4->addWidget(chkSplit, 1, 0);
    g4->addWidget(chkStop, 1, 1);
    g4->addWidget(chkChange, 2, 0);
    auto *changeRow = new QHBoxLayout;
    changeRow->addWidget(lblChange);
    changeRow->addWidget(spnChange, 1);
    g4->addLayout(changeRow, 2, 1);
    // The base unit's weighing: weighed goods are priced per kilogram and found by the scale code
    // the label scale prints into its barcodes.
    chkWeigh = check(QStringLiteral("计重商品"), "chkWeigh");
    edtScaleCode = digitsEdit(otherGroup, "edtScaleCode", 10);
    auto *scaleRow = new QHBoxLayout;
    auto *scaleLabel = new QLabel(QStringLiteral("秤码："), otherGroup);
    scaleLabel->setBuddy(edtScaleCode);
    scaleRow->addWidget(scaleLabel);
    scaleRow->addWidget(edtScaleCode, 1);
    g4->addWidget(chkWeigh, 3, 0);
    g4->addLayout(scaleRow, 3, 1);
    // Writes 1 or 0 to the base row's isweigh.
    connect(chkWeigh, &QCheckBox::toggled, this, [this](bool on) { setBaseField(QStringLiteral("isweigh"), on ? 1 : 0); });
    connect(edtScaleCode, &QLineEdit::textChanged, this,
            [this](const QString &t) { setBaseField(QStringLiteral("scalecode"), t.trimmed()); });

    auto *v = new QVBoxLayout(page);
    v->addWidget(baseGroup);
    v->addWidget(priceGroup);
    v->addWidget(remarkGroup);
    v->addWidget(otherGroup);
    v->addStretch();

    // Every name change overwrites the simple code with a proposal, including one typed by hand.
    // That is why bindFields loads the stored simple code after the name.
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString &t) { edtSimpleCode->setText(ProposeSimpleCode(t)); });
    // Writes the unit name into the base row and keeps that row marked as base.
    connect(edtBaseUnit, &QLineEdit::textChanged, this, [this](const QString &t) {
        setBaseField(QStringLiteral("Unit"), t.trimmed());
        setBaseField(QStringLiteral("isbase"), 1);
    });
    connect(edtBarcode, &QLineEdit::textChanged, this,
            [this](const QString &t) { setBaseField(QStringLiteral("barcode"), t.trimmed()); });
    connect(edtSpec, &QLineEdit::textChanged, this,
            [this](const QString &t) { setBaseField(QStringLiteral("spec"), t.trimmed()); });
    // For a new item, the purchase price is also copied into the cost price. An edited item keeps
    // the cost price it has.
    connect(edtInPrice, &TMoneyEdit::valueChanged, this, [this](const Money &m) {
        setBaseField(QStringLiteral("inprice"), m);
        if (!isEditMode())
            edtCostPrice->setValue(m);
    });
    // The retail price also overwrites the member price, and the base row's saleprice2 is set here
    // too.
    connect(edtRetail, &TMoneyEdit::valueChanged, this, [this](const Money &m) {
        setBaseField(QStringLiteral("saleprice1"), m);
        edtMember->setValue(m);
        setBaseField(QStringLiteral("saleprice2"), m);
    });
    connect(edtMember, &TMoneyEdit::valueChanged, this,
            [this](const Money &m) { setBaseField(QStringLiteral("saleprice2"), m); });
    connect(edtWholesale, &TMoneyEdit::valueChanged, this,
            [this](const Money &m) { setBaseField(QStringLiteral("saleprice3"), m); });
    connect(edtLowest, &TMoneyEdit::valueChanged, this,
            [this](const Money &m) { setBaseField(QStringLiteral("lowestprice"), m); });
    // The storage mode decides whether the purchase and cost price editors can be used.
    connect(cmbStorage, &QComboBox::currentIndexChanged, this, [this] { applyStoragePolicy(); });
    // A category change may propose a unit and stock floor; takeCategoryDefaults decides when.
    connect(cmbCategory, &QComboBox::currentIndexChanged, this, [this] { takeCategoryDefaults(); });
    connect(chkChange, &QCheckBox::toggled, this, [this](bool on) {
        spnChange->setEnabled(on);
        lblChange->setEnabled(on);
    });
    // The exchange points start disabled to match chkChange, which starts unchecked.
    spnChange->setEnabled(false);
    lblChange->setEnabled(false);
}

void TGoodsEditFrm::bindFields()
{
    // In load order: the simple code as stored after the name proposed its own, the member
    // price after the retail price that proposes it.
    FGoodsFields.field(edtNumber, &TGoodsInput::goodsid)
        .field(edtName, &TGoodsInput::goodsname)
        .field(edtSimpleCode, &TGoodsInput::simplecode)
        .field(edtOrigin, &TGoodsInput::placeoforigin)
        .field(edtMinCount, &TGoodsInput::mincount)
        .field(edtRemark, &TGoodsInput::remark)
        .field(chkNoRebate, &TGoodsInput::norebate)
        .field(chkStop, &TGoodsInput::isstop)
        .field(chkNoMPrice, &TGoodsInput::nomprice)
        .field(chkHandsel, &TGoodsInput::ishandsel)
        .field(chkSplit, &TGoodsInput::issplit)
        .field(edtIntegral, &TGoodsInput::integral)
        .field(edtCostPrice, &TGoodsInput::costprice)
        .field(chkChange, &TGoodsInput::ischange)
        .field(spnChange, &TGoodsInput::ichange);
    // Shown only: the saved units come from the unit grid, which these fields write into.
    FBaseUnitFields.field(edtSpec, &TGoodsUnit::spec)
        .field(edtBaseUnit, &TGoodsUnit::unit)
        .field(edtBarcode, &TGoodsUnit::barcode)
        .field(edtInPrice, &TGoodsUnit::inprice)
        .field(edtRetail, &TGoodsUnit::saleprice1)
        .field(edtMember, &TGoodsUnit::saleprice2)
        .field(edtWholesale, &TGoodsUnit::saleprice3)
        .field(edtLowest, &TGoodsUnit::lowestprice)
        .field(chkWeigh, &TGoodsUnit::isweigh)
        .field(edtScaleCode, &TGoodsUnit::scalecode);
}

void TGoodsEditFrm::buildUnitPage(QWidget *page)
{
    btnUnitAdd = new QPushButton(QStringLiteral("添加"), page);
    btnUnitAdd->setObjectName(QStringLiteral("btnUnitAdd"));
    btnUnitEdit = new QPushButton(QStringLiteral("修改"), page);
    btnUnitEdit->setObjectName(QStringLiteral("btnUnitEdit"));
    btnUnitDelete = new QPushButton(QStringLiteral("删除"), page);
    btnUnitDelete->setObjectName(QStringLiteral("btnUnitDelete"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnUnitAdd);
    bar->addWidget(btnUnitEdit);
    bar->addWidget(btnUnitDelete);
    bar->addStretch();

    gridUnits = new TDataGrid(page);
    gridUnits->setObjectName(QStringLiteral("gridUnits"));
    // The grid's model is given an object name of its own, separate from the grid's.
    gridUnits->model()->setObjectName(QStringLiteral("MemTableEh1"));
    const QString priceFormat = QStringLiteral("#0.00#");
    gridUnits->setColumns({
        TGridColumn(QStringLiteral("guincode"), QStringLiteral("内码")).hidden(),
        TGridColumn(QStringLiteral("Unit"), QStringLiteral("单位")),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
        TGridColumn(QStringLiteral("CRates"), QStringLiteral("换算率"), QStringLiteral("#0.00###")).number(),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
        TGridColumn(QStringLiteral("saleprice1"), QStringLiteral("零售价格"), priceFormat).money(),
        TGridColumn(QStringLiteral("saleprice2"), QStringLiteral("会员价"), priceFormat).money(),
        TGridColumn(QStringLiteral("saleprice3"), QStringLiteral("批发价"), priceFormat).money(),
        TGridColumn(QStringLiteral("lowestprice"), QStringLiteral("最低售价"), priceFormat).money(),
        TGridColumn(QStringLiteral("scalecode"), QStringLiteral("秤码")),
    });
    // The model must know every field in UnitFields, because setBaseField, loadUnits and input()
    // use fields that have no column.
    gridUnits->model()->setFields(UnitFields);
    // The base unit row is drawn bold in every column.
    gridUnits->setCellStyleRule([this](int row, int, TCellStyle &style) {
        style.bold = gridUnits->model()->value(row, QStringLiteral("isbase")).toInt() != 0;
    });

    auto *v = new QVBoxLayout(page);
    v->addLayout(bar);
    v->addWidget(gridUnits, 1);

    connect(btnUnitAdd, &QPushButton::clicked, this, [this] { addUnit(); });
    connect(btnUnitEdit, &QPushButton::clicked, this, [this] { editUnit(); });
    connect(btnUnitDelete, &QPushButton::clicked, this, [this] { deleteUnit(); });
    // A double-click on a row does the same as the edit button.
    connect(gridUnits, &TDataGrid::rowDoubleClicked, this, [this] { editUnit(); });
}

TGridModel *TGoodsEditFrm::unitTable() const { return gridUnits->model(); }

int TGoodsEditFrm::currentUnitRow() const { return gridUnits->currentRow(); }

QString TGoodsEditFrm::goodsNumber() const { return edtNumber->text().trimmed(); }

QString TGoodsEditFrm::goodsName() const { return edtName->text().trimmed(); }

// Maps a unit price field name to the basic page editor that shows it, ignoring case. Any other
// name, including saleprice4, gives an empty Money.
Money TGoodsEditFrm::basePrice(const QString &field) const
{
    const QString f = field.toLower();
    if (f == u"saleprice1")
        return edtRetail->value();
    if (f == u"saleprice2")
        return edtMember->value();
    if (f == u"saleprice3")
        return edtWholesale->value();
    if (f == u"inprice")
        return edtInPrice->value();
    if (f == u"lowestprice")
        return edtLowest->value();
    return Money();
}

// Finds a row whose trimmed unit equals unit, ignoring case, for example " Box" and "box ".
// exceptRow is skipped, and -1 skips no row. Returns -1 when there is no match.
int TGoodsEditFrm::unitRowOf(const QString &unit, int exceptRow) const
{
    const QString wanted = unit.trimmed();
    const TGridModel *m = gridUnits->model();
    for (int r = 0; r < m->recordCount(); ++r) {
        if (r != exceptRow && m->text(r, QStringLiteral("Unit")).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

// The first row with a nonzero isbase. Returns -1 when there is none, as for a new item before any
// base field has been typed.
int TGoodsEditFrm::baseUnitRow() const
{
    const TGridModel *m = gridUnits->model();
    for (int r = 0; r < m->recordCount(); ++r) {
        if (m->value(r, QStringLiteral("isbase")).toInt() != 0)
            return r;
    }
    return -1;
}

// The basic page edits the base unit row of the unit list; the row is made when the first
// base field is typed on a new goods item.
void TGoodsEditFrm::setBaseField(const QString &field, const QVariant &value)
{
    TGridModel *m = gridUnits->model();
    int row = baseUnitRow();
    // A new base row starts with a conversion rate of 1 and isbase set. Its other fields stay
    // empty until written.
    if (row < 0)
        row = m->appendRow({{QStringLiteral("CRates"), 1.0}, {QStringLiteral("isbase"), 1}});
    m->setValue(row, field, value);
}

void TGoodsEditFrm::applyStoragePolicy()
{
    // Only index 1 manages stock. Otherwise the purchase and cost price editors and their captions
    // are disabled; their values are not changed.
    const bool stock = cmbStorage->currentIndex() == 1;
    edtInPrice->setEnabled(stock);
    lblInPrice->setEnabled(stock);
    edtCostPrice->setEnabled(stock);
    lblCostPrice->setEnabled(stock);
}

// A new goods item starts with its category's default unit and stock floor; an edited item
// keeps what it has.
void TGoodsEditFrm::takeCategoryDefaults()
{
    // Nothing is proposed in edit mode or while the form is hidden. FormShow calls this itself for
    // a new item.
    if (isEditMode() || !isVisible())
        return;
    const QString id = cmbCategory->categoryID();
    TCategoryRecord cat;
    // If the load fails, the fields are left as they are. Without a category, cat keeps its
    // defaults: an empty unit and a zero floor.
    if (!id.isEmpty() && !GuardSlot(this, [&] { cat = LoadCategory(DBOperator(), id); }))
        return;
    // A category without defaults, or none at all, proposes nothing: what an earlier choice
    // proposed goes with it.
    const QString unit = edtBaseUnit->text().trimmed();
    // The unit is replaced only when it is empty or still the last proposal, so a typed unit
    // survives. For example, a category proposing "box" replaces an earlier proposed "pcs", but
    // not a typed "kg".
    if (unit.isEmpty() || unit == FProposedUnit) {
        edtBaseUnit->setText(cat.Unit.trimmed());
        FProposedUnit = cat.Unit.trimmed();
    }
    const double floor = edtMinCount->value();
    // The floor follows the same rule: it is replaced only when it is 0 or still the last proposed
    // floor.
    if (floor == 0 || floor == FProposedMinCount) {
        edtMinCount->setValue(cat.MinCount);
        FProposedMinCount = cat.MinCount;
    }
}

TGoodsInput TGoodsEditFrm::input() const
{
    TGoodsInput in = FGoodsFields.saved();
    in.isNew = !isEditMode();
    // In edit mode the number comes from FInCode, not from the disabled number editor.
    in.goodsid = isEditMode() ? FInCode.trimmed() : in.goodsid.trimmed();
    in.categoryid = cmbCategory->categoryID();
    // Index 0 is saved as 0 and any other index as 1.
    in.isstorage = cmbStorage->currentIndex() == 0 ? 0 : 1;
    const TGridModel *m = gridUnits->model();
    for (int r = 0; r < m->recordCount(); ++r) {
        TGoodsUnit u;
        u.ID = m->value(r, QStringLiteral("ID"));
        u.guincode = m->text(r, QStringLiteral("guincode"));
        u.unit = m->text(r, QStringLiteral("Unit"));
        u.spec = m->text(r, QStringLiteral("spec"));
        u.barcode = m->text(r, QStringLiteral("barcode"));
        const QVariant rate = m->value(r, QStringLiteral("CRates"));
        // A row without a rate counts as rate 1.
        u.crates = rate.isNull() ? 1.0 : rate.toDouble();
        u.inprice = m->money(r, QStringLiteral("inprice"));
        u.saleprice1 = m->money(r, QStringLiteral("saleprice1"));
        u.saleprice2 = m->money(r, QStringLiteral("saleprice2"));
        u.saleprice3 = m->money(r, QStringLiteral("saleprice3"));
        u.saleprice4 = m->money(r, QStringLiteral("saleprice4"));
        u.lowestprice = m->money(r, QStringLiteral("lowestprice"));
        // isbase is normalised to 0 or 1, and isweigh to a bool.
        u.isbase = m->value(r, QStringLiteral("isbase")).toInt() != 0 ? 1 : 0;
        u.isweigh = m->value(r, QStringLiteral("isweigh")).toInt() != 0;
        u.scalecode = m->text(r, QStringLiteral("scalecode")).trimmed();
        in.units << u;
    }
    return in;
}

void TGoodsEditFrm::FormShow()
{
    // Decimals come from the system configuration on every show, before any value is loaded.
    const int money = SysConf().CurrencyDecimal();
    for (TMoneyEdit *e : {edtInPrice, edtCostPrice, edtRetail, edtMember, edtWholesale, edtLowest})
        e->setDecimals(money);
    edtMinCount->setDecimals(SysConf().AmountDecimal());
    PageControl->setCurrentIndex(0);
    GuardSlot(this, [&] {
        // The category rows are refreshed before the category picker reloads.
        LoadCategoryRows(DBOperator());
    });
    cmbCategory->reload();
    // Empties the grid so rows from an earlier showing do not carry over.
    gridUnits->model()->clearRows();

    if (!isEditMode()) {
        // Add mode, in this order: propose a number, set the price editors for the storage mode,
        // then take the category defaults.
        proposeNumber();
        applyStoragePolicy();
        takeCategoryDefaults();
        edtName->setFocus();
        return;
    }

    // With no code set, the list's current goods is used and remembered in FInCode for input().
    QString code = FInCode.trimmed();
    if (code.isEmpty()) {
        if (auto *list = qobject_cast<TGoodsMngFrm *>(ParentFrm()))
            code = list->currentGoodsID();
        FInCode = code;
    }
    std::optional<TGoodsInput> g;
    GuardSlot(this, [&] {
        g = LoadGoods(DBOperator(), code);
    });
    if (!g) {
        // The error is shown only when there was a code to look up.
        if (!code.isEmpty())
            ShowError(this, QStringLiteral("该商品已经不存在！"));
        // The reject is queued, so it runs from the event loop after FormShow returns.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    fillFromGoods(*g);
    edtName->setFocus();
}

void TGoodsEditFrm::proposeNumber()
{
    GuardSlot(this, [&] {
        // The next number depends on this workstation's local flag.
        edtNumber->setText(NextGoodsID(DBOperator(), HostState().CurLocalFlag));
    });
}

void TGoodsEditFrm::fillFromGoods(const TGoodsInput &g)
{
    // With no base row (index -1), a default TGoodsUnit loads empty base fields.
    const int base = g.baseRow();
    const TGoodsUnit baseUnit = base >= 0 ? g.units.at(base) : TGoodsUnit();
    // The base unit first: its purchase price proposes a cost price, which the goods item's own
    // fields then replace with the stored one.
    FBaseUnitFields.load(baseUnit);
    FGoodsFields.load(g);
    cmbCategory->setCategoryID(g.categoryid);
    cmbStorage->setCurrentIndex(g.isstorage != 0 ? 1 : 0);
    spnChange->setEnabled(g.ischange);
    lblChange->setEnabled(g.ischange);
    applyStoragePolicy();
    // The number is fixed in edit mode; input() takes it from FInCode.
    edtNumber->setEnabled(false);
    // The fields above wrote into a base row of their own; the stored units replace it.
    loadUnits(g.units);
}

void TGoodsEditFrm::loadUnits(const QList<TGoodsUnit> &units)
{
    TGridModel *m = gridUnits->model();
    // Removes the base row that the fields' change handlers made, before the stored units go in.
    m->clearRows();
    for (const TGoodsUnit &u : units) {
        m->appendRow({
            {QStringLiteral("ID"), u.ID},
            {QStringLiteral("guincode"), u.guincode},
            {QStringLiteral("Unit"), u.unit},
            {QStringLiteral("spec"), u.spec},
            {QStringLiteral("barcode"), u.barcode},
            {QStringLiteral("CRates"), u.crates},
            {QStringLiteral("saleprice1"), QVariant::fromValue(u.saleprice1)},
            {QStringLiteral("saleprice2"), QVariant::fromValue(u.saleprice2)},
            {QStringLiteral("saleprice3"), QVariant::fromValue(u.saleprice3)},
            {QStringLiteral("saleprice4"), QVariant::fromValue(u.saleprice4)},
            {QStringLiteral("inprice"), QVariant::fromValue(u.inprice)},
            {QStringLiteral("lowestprice"), QVariant::fromValue(u.lowestprice)},
            {QStringLiteral("isbase"), u.isbase},
            {QStringLiteral("isweigh"), u.isweigh ? 1 : 0},
            {QStringLiteral("scalecode"), u.scalecode},
        });
    }
}

void TGoodsEditFrm::save()
{
    // On a refusal or a failure the save is rolled back and the form keeps what was typed; a
    // refusal brings its page forward and focuses its field (a unit row in the grid).
    if (!GuardSlot(this, [&] { ThrowIfRefused(SaveGoods(DBOperator(), input())); }))
        return;
    // Reached only after a successful save.
    clearAfterSave();
    if (!isEditMode()) {
        proposeNumber();
        // The category stays for the next item, and so do its defaults.
        FProposedUnit.clear();
        // Reset so the proposals made now are the ones later category changes may replace.
        FProposedMinCount = 0;
        takeCategoryDefaults();
        PageControl->setCurrentIndex(0);
        edtName->setFocus();
    }
    if (QObject *list = ParentFrm())
        QMetaObject::invokeMethod(list, "Query");
    // An edit closes only after the list has been asked to refresh.
    if (isEditMode())
        accept();
}

void TGoodsEditFrm::clearAfterSave()
{
    // An edit with the focus keeps its value while cleared; the name edit takes it first.
    edtName->setFocus();
    ClearComponents(this);
    // Prices, points and the stock floor are set to zero explicitly here.
    for (TMoneyEdit *e : {edtInPrice, edtCostPrice, edtRetail, edtMember, edtWholesale, edtLowest})
        e->setValue(Money());
    edtIntegral->setValue(0);
    edtMinCount->setValue(0);
    // The next item starts without a base row; its first typed base field makes one.
    gridUnits->model()->clearRows();
}

void TGoodsEditFrm::addUnit()
{
    // A unit needs the goods number first. The number edit's length limit leaves room for the two
    // digits that unit codes add.
    if (edtNumber->text().trimmed().isEmpty()) {
        ShowError(this, QStringLiteral("请填写商品编号！"));
        return;
    }
    // A modal dialog with this form as its parent form; it runs until closed.
    TGoodsUnitPriceEditFrm dlg(this);
    dlg.setTag(TEditMode::Add);
    dlg.setParentFrm(this);
    dlg.exec();
}

void TGoodsEditFrm::editUnit()
{
    const int row = gridUnits->currentRow();
    if (row < 0)
        return;
    // The base row is edited on the basic page, so this only switches to that page.
    if (gridUnits->model()->value(row, QStringLiteral("isbase")).toInt() != 0) {
        PageControl->setCurrentIndex(0);
        return;
    }
    TGoodsUnitPriceEditFrm dlg(this);
    dlg.setTag(TEditMode::Edit);
    dlg.setParentFrm(this);
    dlg.exec();
}

void TGoodsEditFrm::deleteUnit()
{
    TGridModel *m = gridUnits->model();
    const int row = gridUnits->currentRow();
    if (row < 0)
        return;
    if (m->value(row, QStringLiteral("isbase")).toInt() != 0) {
        // The base unit row can never be deleted here.
        ShowError(this, QStringLiteral("商品基本单位不能删除！"));
        return;
    }
    GuardSlot(this, [&] {
        // Looked up by goods number and the unit's code. The guard catches database failures.
        if (UnitInUse(DBOperator(), edtNumber->text().trimmed(), m->text(row, QStringLiteral("guincode")))) {
            ShowError(this, QStringLiteral("该单位已经发生业务记录，不能删除！"));
            return;
        }
        if (!AskYesNo(this, QStringLiteral("确定删除选择记录吗？")))
            return;
        const QVariant id = m->value(row, QStringLiteral("ID"));
        // Only in edit mode, and only for a row with a stored ID, is the unit deleted from the
        // database. This happens at once, before the item is saved and whether or not it is saved
        // later. Other rows only leave the grid.
        if (isEditMode() && id.isValid() && !id.isNull() && !id.toString().isEmpty())
            DeleteStoredUnit(DBOperator(), id);
        m->deleteRow(row);
    });
}
