/*
 * Runs the split and assembly form. One goods (FMain) is split into, or assembled from, other
 * goods (FComp), which are added to the grid one at a time. Both goods groups are built by
 * buildGroup with the same fields and are filled by lookup when Enter is pressed in their name
 * fields. The radio buttons choose the kind, and kindChanged retitles the groups to match. Saving
 * turns FMain into the document's main line and every grid row into a component, then stores it
 * through SaveSplit.
 */
#include "pSAA.h"

#include "BusyLock.h"
#include "DataGrid.h"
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

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The grid's money and fact fields are computed once, in addToList; rows are not recomputed
// afterwards.
const QString F_GoodsID = QStringLiteral("goodsid");
const QString F_Cost = QStringLiteral("goodscost");
const QString F_Num = QStringLiteral("num");
const QString F_Rates = QStringLiteral("crates");
const QString F_Money = QStringLiteral("nmoney");
const QString F_Fact = QStringLiteral("factnum");
} // namespace

TSAAFrm::TSAAFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("拆分与组装"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(900, 660);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSave = AddCommand(ToolBar, QStringLiteral("保存单据"), "actSave", QKeySequence(Qt::Key_F5));
    actPrint = AddCommand(ToolBar, QStringLiteral("打印"), "actPrint");
    ToolBar->addSeparator();
    actClose = AddCommand(ToolBar, QStringLiteral("关闭窗口"), "actClose");

    auto *head = new QGroupBox(QStringLiteral("单据信息"), this);
    txtNo = new QLineEdit(head);
    txtNo->setObjectName(QStringLiteral("txtNo"));
    MakeUpperCase(txtNo);
    dtpDate = new QDateEdit(head);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DBL_Staff = new TLookupCombo(head);
    DBL_Staff->setObjectName(QStringLiteral("DBL_Staff"));
    OpenListOnEnter(DBL_Staff);
    txtRemark = new QLineEdit(head);
    txtRemark->setObjectName(QStringLiteral("txtRemark"));
    auto *kinds = new QGroupBox(QStringLiteral("单据类型"), head);
    // The split button is checked first, so a new form starts as a split.
    rbSplit = new QRadioButton(SplitKindText(false), kinds);
    rbSplit->setObjectName(QStringLiteral("rbSplit"));
    rbSplit->setChecked(true);
    rbAssembly = new QRadioButton(SplitKindText(true), kinds);
    rbAssembly->setObjectName(QStringLiteral("rbAssembly"));
    auto *kl = new QHBoxLayout(kinds);
    kl->addWidget(rbSplit);
    kl->addWidget(rbAssembly);
    auto *hl = new QGridLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("单据编号："), head), 0, 0);
    hl->addWidget(txtNo, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("日    期："), head), 0, 2);
    hl->addWidget(dtpDate, 0, 3);
    hl->addWidget(new QLabel(QStringLiteral("经 办 人："), head), 0, 4);
    hl->addWidget(DBL_Staff, 0, 5);
    hl->addWidget(new QLabel(QStringLiteral("备注信息："), head), 1, 0);
    hl->addWidget(txtRemark, 1, 1, 1, 3);
    hl->addWidget(kinds, 1, 4, 1, 2);

    // FMain sits alone under the header, while FComp shares its row with the add/delete buttons.
    buildGroup(FMain, QStringLiteral("Main"), QStringLiteral("拆分数量："));
    buildGroup(FComp, QStringLiteral("Comp"), QStringLiteral("数    量："));
    btnAdd = new QPushButton(QStringLiteral("添加"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *ops = new QGroupBox(QStringLiteral("操作功能"), this);
    auto *ol = new QVBoxLayout(ops);
    ol->addWidget(btnAdd);
    ol->addWidget(btnDelete);
    auto *low = new QHBoxLayout;
    low->addWidget(FComp.box, 1);
    low->addWidget(ops);

    auto *listBox = new QGroupBox(QStringLiteral("商品列表"), this);
    DBGridEh1 = new TDataGrid(listBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({
        TGridColumn(F_GoodsID, QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品条码")),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")).centred(),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
        TGridColumn(F_Cost, QStringLiteral("单价"), QStringLiteral("￥0.00")).money(),
        TGridColumn(F_Num, QStringLiteral("数量")).number().sum(),
        TGridColumn(F_Money, QStringLiteral("合计金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
    });
    // The grid stays read-only here (no setReadOnly(false) and no editable column), so lines can
    // only be added or deleted.
    MemTableEh1 = DBGridEh1->model();
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    MemTableEh1->setFields({F_GoodsID, QStringLiteral("goodsname"), QStringLiteral("unit"), QStringLiteral("spec"), F_Cost,
                            F_Num, QStringLiteral("barcode"), QStringLiteral("guincode"), F_Rates, F_Money, F_Fact});
    (new QVBoxLayout(listBox))->addWidget(DBGridEh1);

    popGoods = new TlumPopDBGrid(this);
    popGoods->setObjectName(QStringLiteral("popGoods"));
    popGoods->setPopWidth(600);
    popGoods->setPopHeight(250);
    popGoods->setColumns({TGridColumn(F_GoodsID, QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格")),
                          TGridColumn(QStringLiteral("costprice"), QStringLiteral("成本价"), QStringLiteral("￥0.00"))});

    auto *root = new QVBoxLayout(this);
    root->setMenuBar(ToolBar);
    root->addWidget(head);
    root->addWidget(FMain.box);
    root->addLayout(low);
    root->addWidget(listBox, 1);

    setTabOrder(DBL_Staff, txtRemark);
    setTabOrder(txtRemark, FMain.name);
    setTabOrder(FMain.name, FMain.cost);
    setTabOrder(FMain.cost, FMain.num);
    setTabOrder(FMain.num, FComp.name);
    setTabOrder(FComp.name, FComp.cost);
    setTabOrder(FComp.cost, FComp.num);
    setTabOrder(FComp.num, btnAdd);

    ConnectBusy(actSave, [this] { save(); });
    connect(actPrint, &QAction::triggered, this, [this] { GuardSlot(this, [&] { print(); }); });
    connect(actClose, &QAction::triggered, this, &TSAAFrm::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TSAAFrm::addToList);
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        if (DBGridEh1->currentRow() >= 0)
            MemTableEh1->deleteRow(DBGridEh1->currentRow());
    });
    // Only rbSplit is connected: in an exclusive pair its toggled fires on both check and uncheck,
    // so either button's change reaches kindChanged.
    connect(rbSplit, &QRadioButton::toggled, this, &TSAAFrm::kindChanged);
    connect(dtpDate, &QDateEdit::dateChanged, this, &TSAAFrm::newCode);
    // Choosing a staff entry moves focus on to the next field.
    connect(DBL_Staff, &QComboBox::activated, this, [this] { focusNextChild(); });
    // Called once so the group titles and caption match the starting kind.
    kindChanged();
}

TSAAFrm::~TSAAFrm() = default;

// Builds one goods entry group into g. Child object names end in the prefix, e.g. "txtIDMain" or
// "ceCostComp", so the two groups' widgets stay distinct.
void TSAAFrm::buildGroup(TGoodsGroup &g, const QString &prefix, const QString &numCaption)
{
    g.box = new QGroupBox(this);
    g.box->setObjectName(QStringLiteral("grp") + prefix);
    auto readOnly = [&](const QString &name) {
        auto *e = new QLineEdit(g.box);
        e->setObjectName(name + prefix);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    g.name = new QLineEdit(g.box);
    g.name->setObjectName(QStringLiteral("txt") + prefix + QStringLiteral("Name"));
    g.name->setPlaceholderText(QStringLiteral("输入商品编号、名称、条码按回车键查询"));
    g.name->setProperty("ownEnter", true);
    MakeUpperCase(g.name);
    // The form filters Enter on each name field; see eventFilter.
    g.name->installEventFilter(this);
    g.id = readOnly(QStringLiteral("txtID"));
    g.spec = readOnly(QStringLiteral("txtSpec"));
    g.barcode = readOnly(QStringLiteral("txtBarcode"));
    g.unit = readOnly(QStringLiteral("txtUnit"));
    g.cost = new TMoneyEdit(g.box);
    g.cost->setObjectName(QStringLiteral("ceCost") + prefix);
    g.cost->setAllowNegative(false);
    g.stock = new TNumberEdit(g.box);
    g.stock->setObjectName(QStringLiteral("cneStock") + prefix);
    g.stock->setReadOnly(true);
    g.stock->setFocusPolicy(Qt::NoFocus);
    g.stock->setDecimals(4);
    g.stock->setDisplayFormat(QStringLiteral("0.####"));
    g.num = new TNumberEdit(g.box);
    g.num->setObjectName(QStringLiteral("cneNum") + prefix);
    g.num->setAllowNegative(false);
    g.num->setDecimals(SysConf().AmountDecimal());
    g.num->setDisplayFormat(QStringLiteral("0.####"));
    g.num->setValue(1);
    g.numLabel = new QLabel(numCaption, g.box);
    auto *l = new QGridLayout(g.box);
    // Eight pairs, four per row: pair i goes to row i/4, label column (i%4)*2, editor one column
    // to its right, so the quantity pair (i = 7) sits on row 1, columns 6 and 7.
    const QList<QPair<QWidget *, QWidget *>> cells{
        {new QLabel(QStringLiteral("商品名称："), g.box), g.name}, {new QLabel(QStringLiteral("商品编号："), g.box), g.id},
        {new QLabel(QStringLiteral("规格型号："), g.box), g.spec}, {new QLabel(QStringLiteral("商品条码："), g.box), g.barcode},
        {new QLabel(QStringLiteral("单    位："), g.box), g.unit}, {new QLabel(QStringLiteral("单价："), g.box), g.cost},
        {new QLabel(QStringLiteral("当前库存："), g.box), g.stock}, {g.numLabel, g.num}};
    for (int i = 0; i < cells.size(); ++i) {
        l->addWidget(cells.at(i).first, i / 4, (i % 4) * 2);
        l->addWidget(cells.at(i).second, i / 4, (i % 4) * 2 + 1);
    }
}

bool TSAAFrm::assembly() const
{
    return rbAssembly->isChecked();
}

// Retitles both groups and the main quantity caption for the chosen kind. addToList reuses these
// titles in its error messages.
void TSAAFrm::kindChanged()
{
    FMain.box->setTitle(assembly() ? QStringLiteral("待组装商品") : QStringLiteral("待拆分商品"));
    FComp.box->setTitle(assembly() ? QStringLiteral("组装商品") : QStringLiteral("拆后商品"));
    FMain.numLabel->setText(assembly() ? QStringLiteral("组装数量：") : QStringLiteral("拆分数量："));
}

QString TSAAFrm::BillNo() const
{
    return txtNo->text();
}

// Staff and date are set here, once per showing. The date is set with its signal blocked because
// newDocument draws the number just after.
void TSAAFrm::FormShow()
{
    GuardSlot(this, [&] { FillStaffCombo(DBL_Staff, ActiveStaff(DBOperator()), DefaultStaffID(DBOperator())); });
    {
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    newDocument();
    FMain.name->setFocus();
}

// Clears only the grid and draws a new number; the FMain group is kept, so further components can
// follow the same main goods.
void TSAAFrm::newDocument()
{
    MemTableEh1->clearRows();
    newCode();
}

void TSAAFrm::newCode()
{
    // Split and assembly codes count the day they are made on, whatever date the document has.
    if (!GuardSlot(this, [&] { txtNo->setText(NewTransCode(DBOperator(), QStringLiteral("CF"), QDate::currentDate(),
                                                           CurrentWorkContext().LocalFlag)); }))
        txtNo->clear();
}

// Enter in either group's name field runs a lookup for that group and is consumed.
bool TSAAFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (watched == FMain.name) {
                lookup(FMain);
                return true;
            }
            if (watched == FComp.name) {
                lookup(FComp);
                return true;
            }
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

// Empty text is refused with a message. Only goods marked splitable in the current storage are
// searched, and a cancelled choice leaves the group as it was.
void TSAAFrm::lookup(TGoodsGroup &g)
{
    const QString text = g.name->text().trimmed();
    if (text.isEmpty()) {
        ShowError(this, QStringLiteral("请填写查询内容！"));
        g.name->setFocus();
        return;
    }
    GuardSlot(this, [&] {
        const RowSet rs = LookupStorageGoods(DBOperator(), text, CurrentWorkContext().ShopID, TStorageGoodsKind::Splitable);
        const int row = ChooseRow(popGoods, g.name, rs);
        if (row < 0)
            return;
        g.id->setText(rs.text(row, QStringLiteral("goodsid")));
        g.name->setText(rs.text(row, QStringLiteral("goodsname")));
        g.spec->setText(rs.text(row, QStringLiteral("spec")));
        g.barcode->setText(rs.text(row, QStringLiteral("barcode")));
        g.unit->setText(rs.text(row, QStringLiteral("unit")));
        g.guincode = rs.text(row, QStringLiteral("guincode"));
        const QVariant rates = rs.value(row, QStringLiteral("crates"));
        // A null rate counts as 1. The cost shown is the cost price, and the stock is shown as
        // returned, without unit conversion.
        g.rates = rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble();
        g.cost->setValue(Money::fromVariant(rs.value(row, QStringLiteral("costprice"))));
        g.stock->setValue(rs.value(row, QStringLiteral("storagecount")).toDouble());
        g.num->setValue(1);
        g.cost->setFocus();
    });
}

// Resets one group to its empty state, with rate 1 and quantity 1.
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

// Requires both goods, a staff member, two different goods and a valid component quantity, checked
// in that order. Only the component group is read into the row; the main goods' quantity is read
// at save time.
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
    if (ChosenID(DBL_Staff).isEmpty()) {
        ShowError(this, QStringLiteral("请选择经办人！"));
        DBL_Staff->setFocus();
        return;
    }
    if (FComp.id->text() == FMain.id->text()) {
        ShowError(this, QStringLiteral("商品相同不能操作！"));
        FMain.name->setFocus();
        return;
    }
    // An empty quantity field is passed to the parser as "0".
    const auto qty = ParseCountQuantity(FComp.num->text().trimmed().isEmpty() ? QStringLiteral("0") : FComp.num->text(),
                                        SysConf().AmountDecimal());
    if (!qty) {
        ShowError(this, QStringLiteral("数量不正确！"));
        FComp.num->setFocus();
        return;
    }
    const Money cost = FComp.cost->value();
    // Money is cost times quantity and the fact count is quantity times rate. For example, a cost
    // of 2.50, a quantity of 4 and a rate of 6 give 10.00 and 24.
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
    DBGridEh1->setCurrentRow(row);
    // Only the component group is cleared, so the next component can be entered against the same
    // main goods.
    clearGroup(FComp);
    FComp.name->setFocus();
}

// The main line is read straight from the FMain fields, its quantity from the number editor's
// value. Every grid row becomes a component, with no rows skipped.
TSplitDoc TSAAFrm::document() const
{
    TSplitDoc doc;
    doc.TransCode = txtNo->text().trimmed();
    doc.TransDate = QDateTime(dtpDate->date(), QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    doc.Assembly = assembly();
    doc.StaffID = ChosenID(DBL_Staff);
    doc.Remark = txtRemark->text().trimmed();
    doc.Main = TSplitLine{FMain.id->text(), FMain.guincode, FMain.rates, FMain.cost->value(), FMain.num->value()};
    for (int r = 0; r < MemTableEh1->recordCount(); ++r)
        doc.Components << TSplitLine{MemTableEh1->text(r, F_GoodsID), MemTableEh1->text(r, QStringLiteral("guincode")),
                                     MemTableEh1->value(r, F_Rates).toDouble(), MemTableEh1->money(r, F_Cost),
                                     MemTableEh1->value(r, F_Num).toDouble()};
    return doc;
}

void TSAAFrm::save()
{
    // An empty list is refused through GuardSlot. There is no confirmation step here; a successful
    // save starts a new document and keeps the main goods.
    GuardSlot(this, [&] {
        if (MemTableEh1->recordCount() == 0)
            throw TRefused(QStringLiteral("没有要保存的数据！"));
        SaveSplit(DBOperator(), CurrentWorkContext(), document());
        newDocument();
        FComp.name->setFocus();
    });
}

void TSAAFrm::fillReport(TReport &report)
{
    report.LoadFromFile(QStringLiteral("SAARpt"));
    report.AddDataSet(QStringLiteral("frxDBDataset1"), MemTableEh1);
    // The two report captions switch with the kind, so the same SAARpt layout serves both splits
    // and assemblies.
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
    // The main goods' total is its cost times the quantity entered in FMain.
    report.SetVariable(QStringLiteral("合计"), QVariant::fromValue(FMain.cost->value().times(FMain.num->value())));
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    report.SetCompanyInfo(CompanyInfo(DBOperator()));
}

// Printing an empty list does nothing.
void TSAAFrm::print()
{
    if (MemTableEh1->recordCount() == 0)
        return;
    TReport report;
    fillReport(report);
    report.ShowPreview(this);
}

// Closing with unsaved lines needs confirmation; an empty list closes at once.
void TSAAFrm::reject()
{
    if (MemTableEh1->recordCount() > 0 && !AskYesNo(this, QStringLiteral("单据没有保存，确定关闭窗口吗？")))
        return;
    TBaseForm::reject();
}
