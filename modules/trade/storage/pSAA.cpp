/*
 * Edits one split or assembly document. It holds one main goods group, one component group and a
 * grid of component lines. Enter in either group's name box looks up splitable goods and fills
 * that group. addToList turns the component group into a grid row and clears it, leaving the main
 * group as it was. save builds a TSplitDoc from the header, the main group's fields and the grid
 * rows, then hands it to SaveSplit and starts a new document. The radio buttons only switch the
 * titles, the report captions and the Assembly flag.
 */
#include "pSAA.h"

#include "DataGrid.h"
#include "FormLayout.h"
#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PopDBGrid.h"
#include "Report.h"
#include "StorageEntry.h"
#include "StorageRules.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// These field names are shared by the grid columns, the rows built in addToList and the reads in
// document(), so renaming one must change all three places.
const QString F_GoodsID = QStringLiteral("goodsid");
const QString F_Cost = QStringLiteral("goodscost");
const QString F_Num = QStringLiteral("num");
const QString F_Rates = QStringLiteral("crates");
const QString F_Money = QStringLiteral("nmoney");
const QString F_Fact = QStringLiteral("factnum");
} // namespace

TSAAFrm::TSAAFrm(QWidget *parent)
    : TDocumentForm(QStringLiteral("拆分与组装"), parent)
{
    resize(900, 660);
    // Split and assembly codes count the day they are made on, whatever date the document has.
    setCodePrefix(QStringLiteral("CF"), TCodeDate::Today);
    setLookupNeedsText(true);
    buildToolbar();
    QGroupBox *head = buildHeader();
    // The main group uses the prefix Main and the component group uses Comp, which gives object
    // names such as txtIDMain and cneNumComp.
    buildGroup(FMain, QStringLiteral("Main"), QStringLiteral("拆分数量："));
    buildGroup(FComp, QStringLiteral("Comp"), QStringLiteral("数    量："));
    auto *low = new QHBoxLayout;
    low->addWidget(FComp.box, 1);
    low->addWidget(makeOperations());
    // The goods popup shows cost price as a money column. takeInto copies that value into the
    // group's price box.
    makeGoodsPopup(nullptr);
    popGoods->setPopWidth(600);
    popGoods->setColumns({TGridColumn(F_GoodsID, QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格")),
                          TGridColumn(QStringLiteral("costprice"), QStringLiteral("成本价"), QStringLiteral("￥0.00"))});
    QGroupBox *lines = buildLines();
    layoutForm({head, FMain.box, low, lines});
    // The read-only group fields and the stock box are left out of the tab chain, so Tab moves
    // from name to price to quantity.
    setTabChain({DBL_Staff, txtRemark, FMain.name, FMain.cost, FMain.num, FComp.name, FComp.cost, FComp.num, btnAdd});
    connect(rbSplit, &QRadioButton::toggled, this, &TSAAFrm::kindChanged);
    connect(DBL_Staff, &QComboBox::activated, this, [this] { focusNextChild(); });
    // Run once so the group titles match the split button, which starts checked.
    kindChanged();
}

TSAAFrm::~TSAAFrm() = default;

void TSAAFrm::buildToolbar()
{
    // The split and assembly leaves its commands to every operator who may open it.
    addSaveCommand();
    addPrintCommand(QStringLiteral("打印"));
    addCloseCommand();
}

QGroupBox *TSAAFrm::buildHeader()
{
    makeHeaderFields();
    auto *kinds = new QGroupBox(QStringLiteral("单据类型"), this);
    rbSplit = new QRadioButton(SplitKindText(false), kinds);
    rbSplit->setObjectName(QStringLiteral("rbSplit"));
    rbSplit->setChecked(true);
    rbAssembly = new QRadioButton(SplitKindText(true), kinds);
    rbAssembly->setObjectName(QStringLiteral("rbAssembly"));
    auto *kl = new QHBoxLayout(kinds);
    kl->addWidget(rbSplit);
    kl->addWidget(rbAssembly);
    auto *remark = new QHBoxLayout;
    remark->addWidget(txtRemark, 1);
    remark->addWidget(kinds);
    return FormUi::TFieldGrid(3)
        .field(QStringLiteral("单据编号："), txtNo)
        .field(QStringLiteral("日    期："), dtpDate)
        .field(QStringLiteral("经 办 人："), DBL_Staff)
        .field(QStringLiteral("备注信息："), remark, 3)
        .box(QStringLiteral("单据信息"), this, "gbHeader");
}

void TSAAFrm::buildGroup(TGoodsGroup &g, const QString &prefix, const QString &numCaption)
{
    // Display-only fields get NoFocus so that neither Tab nor a click lands in them.
    auto readOnly = [&](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name + prefix);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    g.name = new QLineEdit(this);
    g.name->setObjectName(QStringLiteral("txt") + prefix + QStringLiteral("Name"));
    g.name->setPlaceholderText(QStringLiteral("输入商品编号、名称、条码按回车键查询"));
    g.name->setProperty("ownEnter", true);
    FormUi::MakeUpperCase(g.name);
    // The form filters this box's keys so that eventFilter can turn Enter into a goods lookup for
    // this group.
    g.name->installEventFilter(this);
    g.id = readOnly(QStringLiteral("txtID"));
    g.spec = readOnly(QStringLiteral("txtSpec"));
    g.barcode = readOnly(QStringLiteral("txtBarcode"));
    g.unit = readOnly(QStringLiteral("txtUnit"));
    g.cost = new TMoneyEdit(this);
    g.cost->setObjectName(QStringLiteral("ceCost") + prefix);
    g.cost->setAllowNegative(false);
    g.stock = new TNumberEdit(this);
    g.stock->setObjectName(QStringLiteral("cneStock") + prefix);
    g.stock->setReadOnly(true);
    g.stock->setFocusPolicy(Qt::NoFocus);
    // Stock always shows up to 4 decimals, whatever the configured amount decimals are.
    g.stock->setDecimals(4);
    g.stock->setDisplayFormat(QStringLiteral("0.####"));
    g.num = new TNumberEdit(this);
    g.num->setObjectName(QStringLiteral("cneNum") + prefix);
    g.num->setAllowNegative(false);
    // The entered quantity follows the configured amount decimals and starts at 1, the same value
    // takeInto and clearGroup reset it to.
    g.num->setDecimals(SysConf().AmountDecimal());
    g.num->setDisplayFormat(QStringLiteral("0.####"));
    g.num->setValue(1);
    g.box = FormUi::TFieldGrid(4)
                .field(QStringLiteral("商品名称："), g.name)
                .field(QStringLiteral("商品编号："), g.id)
                .field(QStringLiteral("规格型号："), g.spec)
                .field(QStringLiteral("商品条码："), g.barcode)
                .field(QStringLiteral("单    位："), g.unit)
                .field(QStringLiteral("单价："), g.cost)
                .field(QStringLiteral("当前库存："), g.stock)
                .field(numCaption, g.num)
                .box(QString(), this, nullptr);
    g.box->setObjectName(QStringLiteral("grp") + prefix);
}

QGroupBox *TSAAFrm::buildLines()
{
    // The second list names every field a grid row carries. It includes crates, guincode and
    // factnum, which addToList fills even though they are not among the visible columns.
    return makeLineGrid(
        QStringLiteral("商品列表"),
        goodsColumns() + QList<TGridColumn>{
            TGridColumn(F_Cost, QStringLiteral("单价"), QStringLiteral("￥0.00")).money(),
            TGridColumn(F_Num, QStringLiteral("数量")).number().sum(),
            TGridColumn(F_Money, QStringLiteral("合计金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
        },
        {F_GoodsID, QStringLiteral("goodsname"), QStringLiteral("unit"), QStringLiteral("spec"), F_Cost, F_Num,
         QStringLiteral("barcode"), QStringLiteral("guincode"), F_Rates, F_Money, F_Fact});
}

bool TSAAFrm::assembly() const
{
    return rbAssembly->isChecked();
}

// The group titles are also the prompts in addToList's messages, such as "请选择" followed by the
// title, so switching the kind changes those messages too.
void TSAAFrm::kindChanged()
{
    // The quantity of the main goods keeps its caption "拆分数量：" in both kinds.
    FMain.box->setTitle(assembly() ? QStringLiteral("待组装商品") : QStringLiteral("待拆分商品"));
    FComp.box->setTitle(assembly() ? QStringLiteral("组装商品") : QStringLiteral("拆后商品"));
}

void TSAAFrm::FormShow()
{
    loadStaff();
    {
        // QSignalBlocker keeps dtpDate from emitting its change signals while the date is reset to
        // today.
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    newDocument();
    FMain.name->setFocus();
}

// Clears only the lines and draws a new code. The main group and header fields keep their values
// for the next document.
void TSAAFrm::newDocument()
{
    MemTableEh1->clearRows();
    newCode();
}

bool TSAAFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Only the two name boxes react. Enter in any other watched object goes on to the base
            // filter.
            for (TGoodsGroup *g : {&FMain, &FComp}) {
                if (watched == g->name) {
                    // The callback keeps a pointer to FMain or FComp, which are members and live
                    // as long as the form. The key is consumed whether or not the lookup finds
                    // anything.
                    lookupGoods(g->name, [this, g](const RowSet &rows, int row) { takeInto(*g, rows, row); });
                    return true;
                }
            }
        }
    }
    return TDocumentForm::eventFilter(watched, event);
}

RowSet TSAAFrm::findGoods(const QString &text)
{
    // Only goods of the splitable kind in the current shop are offered, for both the main and the
    // component group.
    return LookupStorageGoods(DBOperator(), text, shopID(), TStorageGoodsKind::Splitable);
}

void TSAAFrm::takeInto(TGoodsGroup &g, const RowSet &rs, int row)
{
    g.id->setText(rs.text(row, QStringLiteral("goodsid")));
    g.name->setText(rs.text(row, QStringLiteral("goodsname")));
    g.spec->setText(rs.text(row, QStringLiteral("spec")));
    g.barcode->setText(rs.text(row, QStringLiteral("barcode")));
    g.unit->setText(rs.text(row, QStringLiteral("unit")));
    g.guincode = rs.text(row, QStringLiteral("guincode"));
    const QVariant rates = rs.value(row, QStringLiteral("crates"));
    // A goods row without crates counts as rate 1. For example, a null crates with a quantity of 4
    // later gives factnum 4.
    g.rates = rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble();
    g.cost->setValue(Money::fromVariant(rs.value(row, QStringLiteral("costprice"))));
    g.stock->setValue(rs.value(row, QStringLiteral("storagecount")).toDouble());
    // Choosing goods resets the quantity to 1 and moves focus to the price, so the operator
    // confirms the price first.
    g.num->setValue(1);
    g.cost->setFocus();
}

// Returns the group to the same state buildGroup leaves it in: rate 1, empty price, stock 0 and
// quantity 1.
void TSAAFrm::clearGroup(TGoodsGroup &g)
{
    for (QLineEdit *e : {g.id, g.name, g.spec, g.barcode, g.unit})
        e->clear();
    g.guincode.clear();
    g.rates = 1;
    g.cost->setValue(Money());
    g.stock->setValue(0);
    g.num->setValue(1);
}

// The checks run in a fixed order: main goods, component goods, staff, distinct goods, then
// quantity. Each failure shows its message, focuses the field concerned and adds nothing. The main
// group's quantity is not checked here.
void TSAAFrm::addToList()
{
    if (FMain.id->text().isEmpty()) {
        ShowError(this, QStringLiteral("请选择") + FMain.box->title());
        FMain.name->setFocus();
        return;
    }
    if (FComp.id->text().isEmpty()) {
        ShowError(this, QStringLiteral("请选择") + FComp.box->title());
        FComp.name->setFocus();
        return;
    }
    if (staffID().isEmpty()) {
        ShowError(this, QStringLiteral("请选择经办人！"));
        DBL_Staff->setFocus();
        return;
    }
    if (FComp.id->text() == FMain.id->text()) {
        ShowError(this, QStringLiteral("商品相同不能操作！"));
        FMain.name->setFocus();
        return;
    }
    // A blank quantity is parsed as "0" instead of as an empty string. A parse that yields no
    // value refuses the line.
    const auto qty = ParseCountQuantity(FComp.num->text().trimmed().isEmpty() ? QStringLiteral("0") : FComp.num->text(),
                                        SysConf().AmountDecimal());
    if (!qty) {
        ShowError(this, QStringLiteral("数量不正确！"));
        FComp.num->setFocus();
        return;
    }
    // For example, a price of 2.50, a quantity of 4 and a rate of 6 give nmoney 10.00 and factnum
    // 24.
    const Money cost = FComp.cost->value();
    const int row = MemTableEh1->appendRow({{F_GoodsID, FComp.id->text()},
                                            {QStringLiteral("goodsname"), FComp.name->text()},
                                            {QStringLiteral("guincode"), FComp.guincode},
                                            {QStringLiteral("unit"), FComp.unit->text()},
                                            {QStringLiteral("barcode"), FComp.barcode->text()},
                                            {QStringLiteral("spec"), FComp.spec->text()},
                                            {F_Rates, FComp.rates},
                                            {F_Cost, QVariant::fromValue(cost)},
                                            {F_Num, *qty},
                                            {F_Money, QVariant::fromValue(cost.times(*qty))},
                                            {F_Fact, *qty * FComp.rates}});
    // The new row becomes current before the component group is cleared for the next entry.
    DBGridEh1->setCurrentRow(row);
    clearGroup(FComp);
    FComp.name->setFocus();
}

TSplitDoc TSAAFrm::document() const
{
    TSplitDoc doc;
    doc.TransCode = txtNo->text().trimmed();
    doc.TransDate = transDate();
    doc.Assembly = assembly();
    doc.StaffID = staffID();
    doc.Remark = txtRemark->text().trimmed();
    // The main line comes straight from the FMain widgets. Its quantity is the number box value,
    // with no parsing like the components get.
    doc.Main = TSplitLine{FMain.id->text(), FMain.guincode, FMain.rates, FMain.cost->value(), FMain.num->value()};
    // Components are read back from the grid, with rate, price and quantity. The stored nmoney and
    // factnum are not passed on.
    for (int r = 0; r < MemTableEh1->recordCount(); ++r)
        doc.Components << TSplitLine{MemTableEh1->text(r, F_GoodsID), MemTableEh1->text(r, QStringLiteral("guincode")),
                                     MemTableEh1->value(r, F_Rates).toDouble(), MemTableEh1->money(r, F_Cost),
                                     MemTableEh1->value(r, F_Num).toDouble()};
    return doc;
}

void TSAAFrm::save()
{
    GuardSlot(this, [&] {
        // Throwing TRefused inside GuardSlot stops the save before SaveSplit when there are no
        // component lines.
        if (MemTableEh1->recordCount() == 0)
            throw TRefused(QStringLiteral("没有要保存的数据！"));
        SaveSplit(DBOperator(), CurrentWorkContext(), document());
        // The new document is started only after SaveSplit returns. A failed save leaves the lines
        // and code in place for another try.
        newDocument();
        FComp.name->setFocus();
    });
}

void TSAAFrm::fillReport(TReport &report)
{
    report.LoadFromFile(QStringLiteral("SAARpt"));
    report.AddDataSet(QStringLiteral("frxDBDataset1"), MemTableEh1);
    // The two headings swap by kind, so the report template names the before and after sides to
    // match the document.
    report.SetVariable(QStringLiteral("一"), assembly() ? QStringLiteral("组合后") : QStringLiteral("拆分"));
    report.SetVariable(QStringLiteral("二"), assembly() ? QStringLiteral("组合前") : QStringLiteral("拆分后"));
    report.SetVariable(QStringLiteral("单据编号"), txtNo->text());
    report.SetVariable(QStringLiteral("单位"), FMain.unit->text());
    report.SetVariable(QStringLiteral("单据类型"), SplitKindText(assembly()));
    report.SetVariable(QStringLiteral("单据日期"), dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("经手人"), DBL_Staff->currentText());
    report.SetVariable(QStringLiteral("商品编号"), FMain.id->text());
    report.SetVariable(QStringLiteral("商品名称"), FMain.name->text());
    report.SetVariable(QStringLiteral("规格"), FMain.spec->text());
    report.SetVariable(QStringLiteral("数量"), QuantityText(FMain.num->value()));
    report.SetVariable(QStringLiteral("单价"), QVariant::fromValue(FMain.cost->value()));
    // The total is the main goods' price times its quantity. It does not sum the component lines,
    // which the report reads from the bound line table.
    report.SetVariable(QStringLiteral("合计"), QVariant::fromValue(FMain.cost->value().times(FMain.num->value())));
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    report.SetCompanyInfo(CompanyInfo(DBOperator()));
}
