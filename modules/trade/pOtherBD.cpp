/*
 * Runs the "other stock change" form, where goods leave or enter the current storage for a chosen
 * change type and are listed line by line before one save. A goods row comes either from the name
 * field (Enter runs a storage lookup and fills the entry fields) or from the goods picker, which
 * calls AppendRecord once per chosen row; both paths end in appendLine. Each quantity change in
 * the grid runs lineChanged, which re-derives the row's money and fact count. Saving builds a
 * TOtherChangeDoc from the header and the grid, checks it with CheckOtherChange, asks for
 * confirmation, stores it and starts a new document.
 */
#include "pOtherBD.h"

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
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSelGoods.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QAction>
#include <QApplication>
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
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString F_GoodsID = QStringLiteral("goodsid");
const QString F_Price = QStringLiteral("goodsprice");
const QString F_Num = QStringLiteral("num");
const QString F_Rates = QStringLiteral("crates");
const QString F_Money = QStringLiteral("nmoney");
const QString F_Fact = QStringLiteral("factnum");
// Each row keeps its last accepted quantity here, so lineChanged can put a refused entry back to
// the value it had.
const QString F_LastNum = QStringLiteral("lastnum"); // a refused quantity is put back from it
} // namespace

TOtherBDFrm::TOtherBDFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("其它库存变动"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(900, 620);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSave = AddCommand(ToolBar, QStringLiteral("保存单据"), "actSave", QKeySequence(Qt::Key_F5));
    actPrint = AddCommand(ToolBar, QStringLiteral("打印单据"), "actPrint");
    actDesign = AddCommand(ToolBar, QStringLiteral("报表设计"), "actDesign", {}, 217);
    ToolBar->addSeparator();
    actClose = AddCommand(ToolBar, QStringLiteral("关闭窗口"), "actClose");
    // F3 opens the goods picker from anywhere in the window, not just from the name field.
    QAction *actPickKey = new QAction(this);
    actPickKey->setShortcut(QKeySequence(Qt::Key_F3));
    actPickKey->setShortcutContext(Qt::WindowShortcut);
    addAction(actPickKey);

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
    DBL_Staff->setToolTip(QStringLiteral("输入编号、名称并按回车键确认"));
    OpenListOnEnter(DBL_Staff);
    DBL_Type = new TLookupCombo(head);
    DBL_Type->setObjectName(QStringLiteral("DBL_Type"));
    DBL_Type->setToolTip(QStringLiteral("输入编号、名称并按回车键确认"));
    OpenListOnEnter(DBL_Type);
    txtRemark = new QLineEdit(head);
    txtRemark->setObjectName(QStringLiteral("txtRemark"));
    auto *hl = new QGridLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("单据编号："), head), 0, 0);
    hl->addWidget(txtNo, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("单据日期："), head), 0, 2);
    hl->addWidget(dtpDate, 0, 3);
    hl->addWidget(new QLabel(QStringLiteral("经 办 人："), head), 0, 4);
    hl->addWidget(DBL_Staff, 0, 5);
    hl->addWidget(new QLabel(QStringLiteral("变动类型："), head), 1, 0);
    hl->addWidget(DBL_Type, 1, 1);
    hl->addWidget(new QLabel(QStringLiteral("备注信息："), head), 1, 2);
    hl->addWidget(txtRemark, 1, 3, 1, 3);

    auto *entry = new QGroupBox(QStringLiteral("商品信息(说明：F3打开商品查找窗口)"), this);
    auto readOnly = [entry](const char *name) {
        auto *e = new QLineEdit(entry);
        e->setObjectName(QLatin1StringView(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    // These fields are filled only by takeGoods and unitChanged and cleared by clearEntry; the
    // user cannot type or tab into them.
    txtGoodsID = readOnly("txtGoodsID");
    txtGoodsName = new QLineEdit(entry);
    txtGoodsName->setObjectName(QStringLiteral("txtGoodsName"));
    txtGoodsName->setProperty("ownEnter", true);
    MakeUpperCase(txtGoodsName);
    QAction *pick = txtGoodsName->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                            QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actPickGoods"));
    pick->setToolTip(QStringLiteral("选择商品"));
    txtBarcode = readOnly("txtBarcode");
    txtSpec = readOnly("txtSpec");
    DBL_Unit = new QComboBox(entry);
    DBL_Unit->setObjectName(QStringLiteral("DBL_Unit"));
    cePrice = new TMoneyEdit(entry);
    cePrice->setObjectName(QStringLiteral("cePrice"));
    cePrice->setAllowNegative(false);
    cneStorage = new TNumberEdit(entry);
    cneStorage->setObjectName(QStringLiteral("cneStorage"));
    cneStorage->setReadOnly(true);
    cneStorage->setFocusPolicy(Qt::NoFocus);
    cneStorage->setDecimals(4);
    cneStorage->setDisplayFormat(QStringLiteral("0.####"));
    cneNum = new TNumberEdit(entry);
    cneNum->setObjectName(QStringLiteral("cneNum"));
    cneNum->setAllowNegative(false);
    cneNum->setDecimals(SysConf().AmountDecimal());
    cneNum->setDisplayFormat(QStringLiteral("0.####"));
    cneNum->setValue(1);
    cneNum->setProperty("ownEnter", true);
    lblNum = new QLabel(QStringLiteral("出库数量："), entry);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    btnAdd = new QPushButton(QStringLiteral("添加"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *el = new QGridLayout(entry);
    // Eight label/editor pairs laid out four per row: pair i goes to row i/4, label column
    // (i%4)*2, editor column one to its right. The price pair (i = 5), for example, lands on row
    // 1, columns 2 and 3.
    const QList<QPair<QWidget *, QWidget *>> cells{
        {new QLabel(QStringLiteral("商品编号："), entry), txtGoodsID}, {new QLabel(QStringLiteral("商品名称："), entry), txtGoodsName},
        {new QLabel(QStringLiteral("商品条码："), entry), txtBarcode}, {new QLabel(QStringLiteral("规格型号："), entry), txtSpec},
        {new QLabel(QStringLiteral("单    位："), entry), DBL_Unit},   {new QLabel(QStringLiteral("单    价："), entry), cePrice},
        {new QLabel(QStringLiteral("当前库存："), entry), cneStorage}, {lblNum, cneNum}};
    for (int i = 0; i < cells.size(); ++i) {
        el->addWidget(cells.at(i).first, i / 4, (i % 4) * 2);
        el->addWidget(cells.at(i).second, i / 4, (i % 4) * 2 + 1);
    }
    auto *ops = new QGroupBox(QStringLiteral("操作功能"), this);
    auto *ol = new QVBoxLayout(ops);
    ol->addWidget(btnAdd);
    ol->addWidget(btnDelete);
    auto *mid = new QHBoxLayout;
    mid->addWidget(entry, 1);
    mid->addWidget(ops);
    setTabOrder(dtpDate, DBL_Staff);
    setTabOrder(DBL_Staff, DBL_Type);
    setTabOrder(DBL_Type, txtRemark);
    setTabOrder(txtRemark, txtGoodsName);
    setTabOrder(txtGoodsName, DBL_Unit);
    setTabOrder(DBL_Unit, cePrice);
    setTabOrder(cePrice, cneNum);
    setTabOrder(cneNum, btnAdd);

    auto *listBox = new QGroupBox(QStringLiteral("商品列表"), this);
    DBGridEh1 = new TDataGrid(listBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({
        TGridColumn(F_GoodsID, QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品条码")),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")).centred(),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
        TGridColumn(F_Price, QStringLiteral("单价"), QStringLiteral("￥0.00")).money(),
        TGridColumn(F_Num, QStringLiteral("数量")).number().editable().sum(),
        TGridColumn(F_Money, QStringLiteral("合计金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
    });
    // The grid is editable, but only the quantity column is marked editable; its edits reach
    // lineChanged through valueChanged.
    DBGridEh1->setReadOnly(false);
    MemTableEh1 = DBGridEh1->model();
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    // The model holds more fields than the grid shows: guincode, the unit rate, the fact count and
    // the last quantity are kept for saving and for recomputing lines.
    MemTableEh1->setFields({F_GoodsID, QStringLiteral("goodsname"), QStringLiteral("unit"), QStringLiteral("spec"), F_Price,
                            F_Num, QStringLiteral("barcode"), QStringLiteral("guincode"), F_Rates, F_Money, F_Fact, F_LastNum});
    auto *ll = new QVBoxLayout(listBox);
    ll->addWidget(DBGridEh1);

    popGoods = new TlumPopDBGrid(this);
    popGoods->setObjectName(QStringLiteral("popGoods"));
    popGoods->setOwnerCtl(txtGoodsName);
    popGoods->setPopWidth(550);
    popGoods->setPopHeight(250);
    popGoods->setColumns({TGridColumn(F_GoodsID, QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格"))});

    auto *root = new QVBoxLayout(this);
    root->setMenuBar(ToolBar);
    root->addWidget(head);
    root->addLayout(mid);
    root->addWidget(listBox, 1);

    ConnectBusy(actSave, [this] { save(); });
    connect(actPrint, &QAction::triggered, this, [this] { GuardSlot(this, [&] { print(); }); });
    connect(actDesign, &QAction::triggered, this, [this] { GuardSlot(this, [&] { design(); }); });
    connect(actClose, &QAction::triggered, this, &TOtherBDFrm::reject);
    connect(actPickKey, &QAction::triggered, this, &TOtherBDFrm::openPicker);
    connect(pick, &QAction::triggered, this, &TOtherBDFrm::openPicker);
    connect(btnAdd, &QPushButton::clicked, this, &TOtherBDFrm::addToList);
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        if (DBGridEh1->currentRow() >= 0)
            MemTableEh1->deleteRow(DBGridEh1->currentRow());
    });
    // The unit combo drives the price, spec, barcode and stock shown for the goods being entered.
    connect(DBL_Unit, &QComboBox::currentIndexChanged, this, &TOtherBDFrm::unitChanged);
    // Changing the type only relabels the quantity caption; the lines already listed are kept.
    connect(DBL_Type, &QComboBox::currentTextChanged, this, &TOtherBDFrm::typeChanged);
    // A new date needs a new document number, since NewTransCode takes the date.
    connect(dtpDate, &QDateEdit::dateChanged, this, &TOtherBDFrm::newCode);
    connect(MemTableEh1, &TGridModel::valueChanged, this, &TOtherBDFrm::lineChanged);
    // The filter gives Enter its own meaning in these two fields; see eventFilter.
    txtGoodsName->installEventFilter(this);
    cneNum->installEventFilter(this);
}

TOtherBDFrm::~TOtherBDFrm() = default;

QString TOtherBDFrm::shopID() const
{
    return CurrentWorkContext().ShopID;
}

QString TOtherBDFrm::BillNo() const
{
    return txtNo->text();
}

// Rights are applied first, then the change types are loaded. A database failure there is caught
// by GuardSlot and the form still opens with an empty type list.
void TOtherBDFrm::FormShow()
{
    ApplyOperRights(this);
    GuardSlot(this, [&] {
        // FTypes is kept so typeChanged can find the in/out direction of the chosen type.
        FTypes = ChangeTypes(DBOperator());
        QList<std::pair<QString, QString>> rows;
        for (const TChangeType &t : std::as_const(FTypes))
            rows.append({t.SChangeID, t.SChange});
        // Signals are blocked while the list is filled, so typeChanged does not run on a
        // half-filled list; no type is preselected, which makes addToList and openPicker ask for
        // one.
        const QSignalBlocker block(DBL_Type);
        DBL_Type->setRows(rows);
        DBL_Type->setCurrentKey({});
    });
    newDocument();
    txtGoodsName->setFocus();
}

// Resets the form to an empty document. The date is set with its signal blocked so newCode runs
// once, at the end, instead of twice.
void TOtherBDFrm::newDocument()
{
    MemTableEh1->clearRows();
    clearEntry();
    txtRemark->clear();
    {
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    GuardSlot(this, [&] { FillStaffCombo(DBL_Staff, ActiveStaff(DBOperator()), DefaultStaffID(DBOperator())); });
    newCode();
}

void TOtherBDFrm::newCode()
{
    // If a number cannot be made, the field is left empty rather than keeping the previous
    // document's number.
    if (!GuardSlot(this, [&] { txtNo->setText(NewTransCode(DBOperator(), QStringLiteral("QT"), dtpDate->date(),
                                                           CurrentWorkContext().LocalFlag)); }))
        txtNo->clear();
}

// Looks the chosen type up in FTypes and uses its in/out text in the quantity caption. When no
// type matches (or none is chosen) the caption falls back to 出库.
void TOtherBDFrm::typeChanged()
{
    QString inOut;
    const QString id = ChosenID(DBL_Type);
    for (const TChangeType &t : std::as_const(FTypes))
        if (t.SChangeID == id)
            inOut = t.SCInOut;
    lblNum->setText((inOut.isEmpty() ? QStringLiteral("出库") : inOut) + QStringLiteral("数量："));
}

// Enter in the goods name field runs a lookup and Enter in the quantity field adds the line.
// Returning true consumes the key so it does not also reach the widget or the base form.
bool TOtherBDFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && watched == txtGoodsName) {
            lookupGoods();
            return true;
        }
        if (enter && watched == cneNum) {
            addToList();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

// Blank text does nothing. Otherwise only goods counted in the current storage are searched, and
// ChooseRow returns a negative row when nothing is taken.
void TOtherBDFrm::lookupGoods()
{
    GuardSlot(this, [&] {
        const QString text = txtGoodsName->text().trimmed();
        if (text.isEmpty())
            return;
        const RowSet rs = LookupStorageGoods(DBOperator(), text, shopID(), TStorageGoodsKind::Counted);
        const int row = ChooseRow(popGoods, txtGoodsName, rs);
        if (row >= 0)
            takeGoods(rs, row);
    });
}

// Loads the chosen goods into the entry fields and fills the unit combo from its units table
// (FUnits, same row order as the combo).
void TOtherBDFrm::takeGoods(const RowSet &rows, int row)
{
    const QString gid = rows.text(row, QStringLiteral("goodsid"));
    FUnits = GoodsUnits(DBOperator(), gid);
    // Stock comes in base units; unitChanged divides it by the chosen unit's rate for display.
    FStockBase = rows.value(row, QStringLiteral("storagecount")).toDouble();
    txtGoodsID->setText(gid);
    txtGoodsName->setText(rows.text(row, QStringLiteral("goodsname")));
    {
        // addItem on an empty combo makes item 0 current. Resetting to -1 under the blocker makes
        // the next setCurrentIndex a real change, so currentIndexChanged fires and unitChanged
        // runs even when the goods' unit is the first one.
        const QSignalBlocker block(DBL_Unit);
        DBL_Unit->clear();
        for (int i = 0; i < FUnits.count(); ++i)
            DBL_Unit->addItem(FUnits.text(i, QStringLiteral("unit")), FUnits.text(i, QStringLiteral("guincode")));
        DBL_Unit->setCurrentIndex(-1);
    }
    // If the row's unit is not among FUnits, findData gives -1, the index does not change and
    // unitChanged does not run.
    DBL_Unit->setCurrentIndex(DBL_Unit->findData(rows.text(row, QStringLiteral("guincode"))));
    cneNum->setValue(1);
    cePrice->setFocus();
}

// Shows the chosen unit's buying price, spec, barcode and stock. The rate is floored at 1e-9 so a
// zero or missing rate cannot divide by zero. For example, 120 base units at a rate of 12 shows a
// stock of 10.
void TOtherBDFrm::unitChanged()
{
    const int u = DBL_Unit->currentIndex();
    if (u < 0 || u >= FUnits.count())
        return;
    const double rate = std::max(1e-9, Money::fromVariant(FUnits.value(u, QStringLiteral("crates"))).toDouble());
    cePrice->setValue(Money::fromVariant(FUnits.value(u, QStringLiteral("inprice"))));
    txtSpec->setText(FUnits.text(u, QStringLiteral("spec")));
    txtBarcode->setText(FUnits.text(u, QStringLiteral("barcode")));
    cneStorage->setValue(FStockBase / rate);
}

// Both entry paths end here. The new row gets its last quantity set before lineChanged runs, so a
// quantity it refuses falls back to the value just given.
void TOtherBDFrm::appendLine(const QVariantMap &values)
{
    const int row = MemTableEh1->appendRow(values);
    MemTableEh1->setValue(row, F_LastNum, MemTableEh1->value(row, F_Num));
    lineChanged(row, F_Num);
}

// Reacts only to quantity changes on a valid row. FFollowing stops re-entry: the setValue calls
// below can raise valueChanged again, and the nested call returns at once. The scope guard clears
// the flag on every exit.
void TOtherBDFrm::lineChanged(int row, const QString &field)
{
    if (FFollowing || row < 0 || row >= MemTableEh1->recordCount() || field.compare(F_Num, Qt::CaseInsensitive) != 0)
        return;
    FFollowing = true;
    const auto done = qScopeGuard([this] { FFollowing = false; });
    // A quantity typed into the grid that is not a plain number of the allowed decimals is
    // refused: the last one stays.
    const auto q = ParseCountQuantity(MemTableEh1->value(row, F_Num), SysConf().AmountDecimal());
    const double num = q ? *q : MemTableEh1->value(row, F_LastNum).toDouble();
    MemTableEh1->setValue(row, F_Num, num);
    MemTableEh1->setValue(row, F_LastNum, num);
    // TChangeLine derives the row's money and its fact count from the goods, unit, rate, price and
    // the accepted quantity.
    const TChangeLine l{MemTableEh1->text(row, F_GoodsID), MemTableEh1->text(row, QStringLiteral("guincode")),
                        MemTableEh1->value(row, F_Rates).toDouble(), MemTableEh1->money(row, F_Price), num};
    MemTableEh1->setValue(row, F_Money, QVariant::fromValue(l.NMoney()));
    MemTableEh1->setValue(row, F_Fact, l.FactNum());
}

// The checks run in this order and each moves focus to the field at fault: goods, staff, change
// type, then a unit and a valid quantity.
void TOtherBDFrm::addToList()
{
    if (txtGoodsName->text().trimmed().isEmpty() || txtGoodsID->text().isEmpty()) {
        ShowError(this, QStringLiteral("请选择商品！"));
        txtGoodsName->setFocus();
        return;
    }
    if (ChosenID(DBL_Staff).isEmpty()) {
        ShowError(this, QStringLiteral("请选择经办人！"));
        DBL_Staff->setFocus();
        return;
    }
    if (ChosenID(DBL_Type).isEmpty()) {
        ShowError(this, QStringLiteral("请选择变动类型！"));
        DBL_Type->setFocus();
        return;
    }
    const int u = DBL_Unit->currentIndex();
    // An empty quantity field is passed as "0", so the parser always receives text. Whether zero
    // is accepted is left to ParseCountQuantity.
    const auto qty = ParseCountQuantity(cneNum->text().trimmed().isEmpty() ? QStringLiteral("0") : cneNum->text(),
                                        SysConf().AmountDecimal());
    if (u < 0 || u >= FUnits.count() || !qty) {
        ShowError(this, QStringLiteral("数量不正确！"));
        cneNum->setFocus();
        return;
    }
    const QVariant rates = FUnits.value(u, QStringLiteral("crates"));
    // A unit without a rate counts as rate 1. The money and fact fields are left empty here
    // because appendLine computes them through lineChanged.
    appendLine({{F_GoodsID, txtGoodsID->text()},
                {QStringLiteral("guincode"), DBL_Unit->currentData().toString()},
                {F_Rates, rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble()},
                {QStringLiteral("goodsname"), txtGoodsName->text()},
                {QStringLiteral("unit"), DBL_Unit->currentText()},
                {QStringLiteral("spec"), txtSpec->text()},
                {F_Num, *qty},
                {F_Price, QVariant::fromValue(cePrice->value())},
                {QStringLiteral("barcode"), txtBarcode->text()}});
    // The new line is always the last row, so it is made current before the entry fields are
    // cleared for the next goods.
    DBGridEh1->setCurrentRow(MemTableEh1->recordCount() - 1);
    clearEntry();
    txtGoodsName->setFocus();
}

// Empties the entry area and the cached units and stock. The unit combo is cleared with signals
// blocked so unitChanged does not run on an empty list.
void TOtherBDFrm::clearEntry()
{
    for (QLineEdit *e : {txtGoodsID, txtGoodsName, txtBarcode, txtSpec})
        e->clear();
    FUnits = {};
    FStockBase = 0;
    {
        const QSignalBlocker block(DBL_Unit);
        DBL_Unit->clear();
    }
    cePrice->setValue(Money());
    cneStorage->setValue(0);
    cneNum->setValue(1);
}

// Reads the picker grid's current row, not a passed row, so the picker must move its current row
// before each call. The rate is read from "CRates" and taken as 1 when null, the price comes from
// the row's buying price, and the quantity always starts at 1.
void TOtherBDFrm::AppendRecord(QObject *sender)
{
    auto *grid = qobject_cast<TDataGrid *>(sender);
    if (!grid || grid->currentRow() < 0)
        return;
    const TGridModel *m = grid->model();
    const int r = grid->currentRow();
    const QVariant rates = m->value(r, QStringLiteral("CRates"));
    appendLine({{F_GoodsID, m->value(r, F_GoodsID)},
                {QStringLiteral("guincode"), m->value(r, QStringLiteral("guincode"))},
                {QStringLiteral("goodsname"), m->value(r, QStringLiteral("goodsname"))},
                {QStringLiteral("spec"), m->value(r, QStringLiteral("spec"))},
                {F_Rates, rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble()},
                {QStringLiteral("barcode"), m->value(r, QStringLiteral("barcode"))},
                {QStringLiteral("unit"), m->value(r, QStringLiteral("unit"))},
                {F_Price, QVariant::fromValue(Money::fromVariant(m->value(r, QStringLiteral("inprice"))))},
                {F_Num, 1.0}});
}

// A change type is required first, so lines cannot be added before the direction is known. The
// picker runs modally and is told the storage, the target grid, this form and the name of the
// method to call back for each chosen row.
void TOtherBDFrm::openPicker()
{
    if (ChosenID(DBL_Type).isEmpty()) {
        ShowError(this, QStringLiteral("请选择变动类型！"));
        DBL_Type->setFocus();
        return;
    }
    TSelGoodsFrm picker(this);
    picker.setTag(1);
    picker.setProperty("StorageID", shopID());
    picker.setProperty("Grid", QVariant::fromValue<QObject *>(DBGridEh1));
    picker.setProperty("ParentFrm", QVariant::fromValue<QObject *>(this));
    picker.setProperty("AppendMtd", QStringLiteral("AppendRecord"));
    picker.exec();
}

// Rows with a blank goods id are skipped. The date field is combined with the current time of day.
TOtherChangeDoc TOtherBDFrm::document() const
{
    TOtherChangeDoc doc;
    doc.TransCode = txtNo->text().trimmed();
    doc.TransDate = QDateTime(dtpDate->date(), QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    doc.StaffID = ChosenID(DBL_Staff);
    doc.ChangeTypeID = ChosenID(DBL_Type);
    doc.Remark = txtRemark->text().trimmed();
    for (int r = 0; r < MemTableEh1->recordCount(); ++r) {
        if (MemTableEh1->text(r, F_GoodsID).trimmed().isEmpty())
            continue;
        doc.Lines << TChangeLine{MemTableEh1->text(r, F_GoodsID), MemTableEh1->text(r, QStringLiteral("guincode")),
                                 MemTableEh1->value(r, F_Rates).toDouble(), MemTableEh1->money(r, F_Price),
                                 MemTableEh1->value(r, F_Num).toDouble()};
    }
    return doc;
}

void TOtherBDFrm::save()
{
    // If focus is inside the grid but not on its view (a cell editor, say), it is moved to the
    // view so that the cell being edited is left before the lines are read.
    if (QWidget *f = QApplication::focusWidget(); f && DBGridEh1->isAncestorOf(f) && f != DBGridEh1->view())
        DBGridEh1->view()->setFocus();
    GuardSlot(this, [&] {
        const TOtherChangeDoc doc = document();
        // A refusal from CheckOtherChange is thrown into GuardSlot, which ends the save before the
        // confirmation is asked.
        if (const auto refusal = CheckOtherChange(doc))
            throw TRefused(*refusal);
        if (!AskYesNo(this, QStringLiteral("确定保存单据吗？")))
            return;
        // After a successful save the form starts a fresh document; the grid is cleared and a new
        // number is drawn.
        SaveOtherChange(DBOperator(), CurrentWorkContext(), doc);
        newDocument();
        txtGoodsName->setFocus();
    });
}

// Shared by print and design: it loads the OtherBD layout, binds the grid model as the dataset and
// sets the header values.
void TOtherBDFrm::fillReport(TReport &report)
{
    report.LoadFromFile(QStringLiteral("OtherBD"));
    report.AddDataSet(QStringLiteral("frxDBDataset1"), MemTableEh1);
    report.SetVariable(QStringLiteral("仓库"), StorageName(DBOperator(), shopID()));
    report.SetVariable(QStringLiteral("单据编号"), txtNo->text());
    report.SetVariable(QStringLiteral("单据日期"), dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("变动类型"), DBL_Type->currentText());
    report.SetVariable(QStringLiteral("经办人"), DBL_Staff->currentText());
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    report.SetVariable(QStringLiteral("操作员"), CurrentWorkContext().OperName);
    report.SetCompanyInfo(CompanyInfo(DBOperator()));
}

// Does nothing when the list is empty, while design below opens even with no lines.
void TOtherBDFrm::print()
{
    if (MemTableEh1->recordCount() == 0)
        return;
    TReport report;
    fillReport(report);
    report.ShowPreview(this);
}

void TOtherBDFrm::design()
{
    TReport report;
    fillReport(report);
    report.Design(this);
}

// Asks for confirmation only when lines exist; an empty form closes at once.
void TOtherBDFrm::reject()
{
    if (MemTableEh1->recordCount() > 0 && !AskYesNo(this, QStringLiteral("单据没有保存，确定关闭窗口吗？")))
        return;
    TBaseForm::reject();
}
