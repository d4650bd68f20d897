/*
 * Stocktaking document form: goods are found by typing a name (Enter looks them up and a popup
 * lists the matches), by the goods picker, or by a batch fill for a category, and each becomes one
 * line of a TCountListModel shown in the grid. The entry panel holds one goods item at a time:
 * takeGoods caches its units, cost and base stock in FUnits, FGoodsCost and FStockBase,
 * unitChanged derives the cost, stock and counted quantity for the chosen unit, and addToList or
 * clearEntry ends that state. In the grid, counts are typed cell by cell and Enter moves down the
 * column. Saving fetches every pending batch row, builds a TStocktakingDoc, checks it, asks for
 * confirmation, stores it, offers printing and then starts a fresh document.
 */
#include "pInventory.h"

#include "BusyLock.h"
#include "CountListModel.h"
#include "DataGrid.h"
#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PopDBGrid.h"
#include "Report.h"
#include "StorageEntry.h"
#include "StorageRules.h"
#include "pBatchPD.h"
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
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The counted quantity is typed into the grid: digits and at most the allowed decimals.
class CountDelegate : public QStyledItemDelegate {
public:
    // The model is only read for its decimals, and only when an editor is created, so a change of
    // decimals takes effect with the next edit; the delegate does not own the model.
    CountDelegate(const TCountListModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        const int d = m_model->decimals();
        // With d = 2 the pattern is \d{0,12}(\.\d{0,2})?, which accepts "12.5" and "12." but
        // refuses "1.234", a sign or a thirteenth integer digit; with d = 0 only digits pass. An
        // empty text also matches.
        const QString re = d > 0 ? QStringLiteral("\\d{0,12}(\\.\\d{0,%1})?").arg(d) : QStringLiteral("\\d{0,12}");
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(re), e));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setProperty("ownEnter", true); // Enter commits the count and goes down the column
        Q_UNUSED(option)
        Q_UNUSED(index)
        return e;
    }

private:
    // The model is parented to the form and the delegate to the grid, so the model outlives every
    // editor it serves.
    const TCountListModel *m_model;
};

} // namespace

TInventoryFrm::TInventoryFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("库存盘点"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(920, 640);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Save is the only toolbar command with a shortcut (F5).
    actSave = AddCommand(ToolBar, QStringLiteral("保存单据"), "actSave", QKeySequence(Qt::Key_F5));
    actPrint = AddCommand(ToolBar, QStringLiteral("打印"), "actPrint");
    actBatch = AddCommand(ToolBar, QStringLiteral("批量盘点"), "actBatch");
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
    auto *hl = new QGridLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("单据编号："), head), 0, 0);
    hl->addWidget(txtNo, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("盘点日期："), head), 0, 2);
    hl->addWidget(dtpDate, 0, 3);
    hl->addWidget(new QLabel(QStringLiteral("经 办 人："), head), 0, 4);
    hl->addWidget(DBL_Staff, 0, 5);
    hl->addWidget(new QLabel(QStringLiteral("备注信息："), head), 1, 0);
    hl->addWidget(txtRemark, 1, 1, 1, 5);

    auto *entry = new QGroupBox(QStringLiteral("商品信息"), this);
    // Display-only fields are moved into the entry group and take no focus, so Tab passes over
    // them.
    auto readOnly = [entry](QLineEdit *e, const char *name) {
        e->setParent(entry);
        e->setObjectName(QLatin1StringView(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    txtGoodsID = readOnly(new QLineEdit, "txtGoodsID");
    txtGoodsName = new QLineEdit(entry);
    txtGoodsName->setObjectName(QStringLiteral("txtGoodsName"));
    txtGoodsName->setProperty("ownEnter", true);
    MakeUpperCase(txtGoodsName);
    QAction *pick = txtGoodsName->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                            QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actPickGoods"));
    pick->setToolTip(QStringLiteral("选择商品"));
    txtBarcode = readOnly(new QLineEdit, "txtBarcode");
    txtSpec = readOnly(new QLineEdit, "txtSpec");
    DBL_Unit = new QComboBox(entry);
    DBL_Unit->setObjectName(QStringLiteral("DBL_Unit"));
    ceCost = new TMoneyEdit(entry);
    ceCost->setObjectName(QStringLiteral("ceCost"));
    ceCost->setReadOnly(true);
    ceCost->setFocusPolicy(Qt::NoFocus);
    const int decimals = SysConf().AmountDecimal();
    // Only the counted quantity is editable: it uses the configured amount decimals and refuses
    // negatives. The read-only stock and difference fields keep four decimals and allow negatives,
    // because a difference below the stock is negative.
    auto number = [entry, decimals](const char *name, bool edit) {
        auto *e = new TNumberEdit(entry);
        e->setObjectName(QLatin1StringView(name));
        e->setDecimals(edit ? decimals : 4);
        e->setDisplayFormat(QStringLiteral("0.####"));
        e->setAllowNegative(!edit);
        if (!edit) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    cneStorage = number("cneStorage", false);
    cnePD = number("cnePD", true);
    // The entry starts with 1 counted, and newDocument restores that after its clearEntry; after a
    // line is added, clearEntry leaves it at 0.
    cnePD->setValue(1);
    cnePD->setProperty("ownEnter", true);
    cneCY = number("cneCY", false);
    auto *el = new QGridLayout(entry);
    const QList<QPair<QString, QWidget *>> cells{
        {QStringLiteral("商品编号："), txtGoodsID}, {QStringLiteral("商品名称："), txtGoodsName},
        {QStringLiteral("商品条码："), txtBarcode}, {QStringLiteral("规格型号："), txtSpec},
        {QStringLiteral("单    位："), DBL_Unit},   {QStringLiteral("成 本 价："), ceCost},
        {QStringLiteral("当前库存："), cneStorage}, {QStringLiteral("盘点数量："), cnePD},
        {QStringLiteral("差异数量："), cneCY}};
    // Four label/widget pairs per grid row: index i goes to row i / 4, label column (i % 4) * 2.
    // For example, ceCost (i = 5) lands in row 1, columns 2 and 3, and cneCY (i = 8) alone in row
    // 2.
    for (int i = 0; i < cells.size(); ++i) {
        el->addWidget(new QLabel(cells.at(i).first, entry), i / 4, (i % 4) * 2);
        el->addWidget(cells.at(i).second, i / 4, (i % 4) * 2 + 1);
    }

    auto *ops = new QGroupBox(QStringLiteral("操作功能"), this);
    btnAdd = new QPushButton(QStringLiteral("添加"), ops);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("删除"), ops);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *ol = new QVBoxLayout(ops);
    ol->addWidget(btnAdd);
    ol->addWidget(btnDelete);
    auto *mid = new QHBoxLayout;
    mid->addWidget(entry, 1);
    mid->addWidget(ops);

    // The tab order runs through the editable fields only and ends on the Add button.
    setTabOrder(dtpDate, DBL_Staff);
    setTabOrder(DBL_Staff, txtRemark);
    setTabOrder(txtRemark, txtGoodsName);
    setTabOrder(txtGoodsName, DBL_Unit);
    setTabOrder(DBL_Unit, cnePD);
    setTabOrder(cnePD, btnAdd);

    auto *listBox = new QGroupBox(QStringLiteral("商品列表"), this);
    MemTableEh1 = new TCountListModel(this);
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    MemTableEh1->setDecimals(decimals);
    DBGridEh1 = new QTableView(listBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(MemTableEh1);
    // Only the counted quantity column gets the validating editor; other columns use the default
    // one.
    DBGridEh1->setItemDelegateForColumn(TCountListModel::PDCount, new CountDelegate(MemTableEh1, DBGridEh1));
    DBGridEh1->setAlternatingRowColors(true);
    // Single-cell selection keeps the current index on one cell, which is what deleteLine and the
    // Enter handling in eventFilter read.
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets a digit typed on a cell start its editor, so counts can be keyed without
    // double-clicking.
    DBGridEh1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                               | QAbstractItemView::EditKeyPressed);
    // Fixed row heights keep a list of a hundred thousand rows cheap to scroll.
    DBGridEh1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(DBGridEh1->fontMetrics().height() + 6);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // One width per column in model order; the array needs at least ColumnCount entries for the
    // loop below.
    const int widths[] = {120, 180, 50, 90, 80, 80, 80, 80, 90};
    for (int c = 0; c < TCountListModel::ColumnCount; ++c)
        DBGridEh1->setColumnWidth(c, widths[c]);
    lblFooter = new QLabel(listBox);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setStyleSheet(QStringLiteral("background: #ffffc0; padding: 3px;"));
    auto *ll = new QVBoxLayout(listBox);
    ll->addWidget(DBGridEh1);
    ll->addWidget(lblFooter);

    // The popup hangs below the goods name field and shows lookup results with these five columns;
    // ChooseRow uses it in lookupGoods.
    popGoods = new TlumPopDBGrid(this);
    popGoods->setObjectName(QStringLiteral("popGoods"));
    popGoods->setOwnerCtl(txtGoodsName);
    popGoods->setPopWidth(550);
    popGoods->setPopHeight(250);
    popGoods->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")),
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
    connect(actBatch, &QAction::triggered, this, &TInventoryFrm::openBatch);
    connect(actClose, &QAction::triggered, this, &TInventoryFrm::reject);
    connect(pick, &QAction::triggered, this, &TInventoryFrm::openPicker);
    connect(btnAdd, &QPushButton::clicked, this, &TInventoryFrm::addToList);
    connect(btnDelete, &QPushButton::clicked, this, &TInventoryFrm::deleteLine);
    // A unit change recomputes the entry panel. takeGoods fills the combo with its signals
    // blocked, so this fires only for the final unit choice.
    connect(DBL_Unit, &QComboBox::currentIndexChanged, this, &TInventoryFrm::unitChanged);
    connect(cnePD, &TNumberEdit::valueChanged, this, &TInventoryFrm::countChanged);
    // Changing the date draws a new document code.
    connect(dtpDate, &QDateEdit::dateChanged, this, &TInventoryFrm::newCode);
    // The footer is refreshed both on model totals changes and on any cell edit, since editing a
    // count changes the sums.
    connect(MemTableEh1, &TCountListModel::totalsChanged, this, &TInventoryFrm::updateFooter);
    connect(MemTableEh1, &QAbstractItemModel::dataChanged, this, &TInventoryFrm::updateFooter);
    // These three widgets get their Enter key handled in eventFilter.
    txtGoodsName->installEventFilter(this);
    cnePD->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    // Shows the zero totals before any line exists.
    updateFooter();
}

TInventoryFrm::~TInventoryFrm() = default;

QString TInventoryFrm::shopID() const
{
    return CurrentWorkContext().ShopID;
}

QString TInventoryFrm::BillNo() const
{
    return txtNo->text();
}

void TInventoryFrm::FormShow()
{
    // Staff loading is guarded, so a failure there still lets the new document be set up.
    GuardSlot(this, [&] { FillStaffCombo(DBL_Staff, ActiveStaff(DBOperator()), DefaultStaffID(DBOperator())); });
    newDocument();
    // On an empty list the index is invalid and the grid simply has no current cell.
    DBGridEh1->setCurrentIndex(MemTableEh1->index(0, TCountListModel::PDCount));
    txtGoodsName->setFocus();
}

void TInventoryFrm::newDocument()
{
    MemTableEh1->clear();
    clearEntry();
    cnePD->setValue(1);
    txtRemark->clear();
    {
        // The date change is muted and newCode is called explicitly below, so the code is drawn
        // exactly once, including when today's date is already shown and dateChanged would not
        // fire.
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    newCode();
}

// When the guarded call fails, the number field is emptied rather than left holding a code for
// another date.
void TInventoryFrm::newCode()
{
    // The code follows the document's date.
    if (!GuardSlot(this, [&] { txtNo->setText(NewTransCode(DBOperator(), QStringLiteral("PD"), dtpDate->date(),
                                                           CurrentWorkContext().LocalFlag)); }))
        txtNo->clear();
}

// Enter is consumed in three places: in the name field it runs the lookup, in the counted field it
// adds the line, and in the grid it moves to the next row. Every other event goes to the base
// class.
bool TInventoryFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && watched == txtGoodsName) {
            lookupGoods();
            return true;
        }
        if (enter && watched == cnePD) {
            addToList();
            return true;
        }
        if (enter && watched == DBGridEh1) {
            // Counting runs down the column: Enter goes to the next row's counted quantity.
            // Deferred: an open editor commits its count first.
            QTimer::singleShot(0, this, [this] {
                const QModelIndex cur = DBGridEh1->currentIndex();
                // From row 4 the next current cell is row 5's counted quantity; on the last row
                // nothing moves, and with no current cell it goes to row 0.
                const int next = cur.isValid() ? cur.row() + 1 : 0;
                if (next < MemTableEh1->rowCount())
                    DBGridEh1->setCurrentIndex(MemTableEh1->index(next, TCountListModel::PDCount));
            });
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

// Empty text does nothing; a negative row from ChooseRow leaves the entry panel as it was.
void TInventoryFrm::lookupGoods()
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

// Caches the goods' unit table, cost and base stock for unitChanged and addToList, then fills the
// display fields from the chosen lookup row.
void TInventoryFrm::takeGoods(const RowSet &rows, int row)
{
    const QString gid = rows.text(row, QStringLiteral("goodsid"));
    FUnits = GoodsUnits(DBOperator(), gid);
    FGoodsCost = Money::fromVariant(rows.value(row, QStringLiteral("costprice")));
    FStockBase = rows.value(row, QStringLiteral("storagecount")).toDouble();
    txtGoodsID->setText(gid);
    txtGoodsName->setText(rows.text(row, QStringLiteral("goodsname")));
    txtBarcode->setText(rows.text(row, QStringLiteral("barcode")));
    txtSpec->setText(rows.text(row, QStringLiteral("spec")));
    {
        const QSignalBlocker block(DBL_Unit);
        DBL_Unit->clear();
        for (int i = 0; i < FUnits.count(); ++i)
            DBL_Unit->addItem(FUnits.text(i, QStringLiteral("unit")), FUnits.text(i, QStringLiteral("guincode")));
        // Resetting to -1 makes the next line always a real index change, even when the goods'
        // unit is entry 0 (which addItem would already have selected), so unitChanged always runs.
        // If the goods' unit code is not in the list, the index stays -1 and the derived fields
        // stay empty.
        DBL_Unit->setCurrentIndex(-1);
    }
    DBL_Unit->setCurrentIndex(DBL_Unit->findData(rows.text(row, QStringLiteral("guincode"))));
    cnePD->setFocus();
    cnePD->selectAll();
}

void TInventoryFrm::unitChanged()
{
    const int u = DBL_Unit->currentIndex();
    if (u < 0 || u >= FUnits.count())
        return;
    // A throwaway row with 0 counted is built only to convert cost, spec, barcode and stock into
    // the chosen unit.
    const TCountRow r = MakeCountRow(txtGoodsID->text(), txtGoodsName->text(), FUnits, u, FGoodsCost, FStockBase, 0);
    ceCost->setValue(r.CostPrice);
    txtSpec->setText(r.Spec);
    txtBarcode->setText(r.Barcode);
    cneStorage->setValue(r.StorageCount());
    // The counted quantity starts equal to the stock, so the difference starts at 0.
    cnePD->setValue(r.StorageCount());
    countChanged();
}

void TInventoryFrm::countChanged()
{
    // Difference is counted minus stock: stock 10 and counted 8 give -2.
    cneCY->setValue(cnePD->value() - cneStorage->value());
}

void TInventoryFrm::addToList()
{
    const int u = DBL_Unit->currentIndex();
    // Needs both a goods name and an ID taken from a lookup, plus a valid unit index into the
    // cached unit table.
    if (txtGoodsName->text().trimmed().isEmpty() || txtGoodsID->text().isEmpty() || u < 0 || u >= FUnits.count()) {
        ShowError(this, QStringLiteral("请选择商品信息！"));
        txtGoodsName->setFocus();
        return;
    }
    // An empty counted field counts as 0. Parsing uses the list's decimals; an empty result
    // rejects the line.
    const auto counted = ParseCountQuantity(cnePD->text().trimmed().isEmpty() ? QStringLiteral("0") : cnePD->text(),
                                            MemTableEh1->decimals());
    if (!counted) {
        ShowError(this, QStringLiteral("盘点数量不正确！"));
        cnePD->setFocus();
        return;
    }
    GuardSlot(this, [&] {
        // Rows of a batch fill still to come count as in the list.
        MemTableEh1->fetchAll();
        if (MemTableEh1->indexOf(txtGoodsID->text()) >= 0) {
            ShowError(this, QStringLiteral("该商品已经添加到盘点列表！"));
            return;
        }
        MemTableEh1->appendRow(
            MakeCountRow(txtGoodsID->text(), txtGoodsName->text(), FUnits, u, FGoodsCost, FStockBase, *counted));
        // Selects the new last row's counted cell.
        DBGridEh1->setCurrentIndex(MemTableEh1->index(MemTableEh1->rowCount() - 1, TCountListModel::PDCount));
        clearEntry();
        txtGoodsName->setFocus();
    });
}

// Ends the current goods item: it clears the cached unit table, cost and base stock, and empties
// the unit combo with its signals blocked so unitChanged does not run on the empty list.
void TInventoryFrm::clearEntry()
{
    for (QLineEdit *e : {txtGoodsID, txtGoodsName, txtBarcode, txtSpec})
        e->clear();
    FUnits = {};
    FGoodsCost = Money();
    FStockBase = 0;
    {
        const QSignalBlocker block(DBL_Unit);
        DBL_Unit->clear();
    }
    ceCost->setValue(Money());
    cneStorage->setValue(0);
    cnePD->setValue(0);
    cneCY->setValue(0);
}

// Removes the row of the current cell; without a current cell nothing happens.
void TInventoryFrm::deleteLine()
{
    const QModelIndex cur = DBGridEh1->currentIndex();
    if (cur.isValid())
        MemTableEh1->removeRowAt(cur.row());
}

// Appends the sender grid's current row with 0 counted. A row already in the list is refused
// through TRefused inside the guard, and a missing grid or current row is ignored.
void TInventoryFrm::AppendRecord(QObject *sender)
{
    auto *grid = qobject_cast<TDataGrid *>(sender);
    if (!grid || grid->currentRow() < 0)
        return;
    const TGridModel *m = grid->model();
    const int r = grid->currentRow();
    GuardSlot(this, [&] {
        MemTableEh1->fetchAll();
        const QString gid = m->text(r, QStringLiteral("goodsid"));
        if (MemTableEh1->indexOf(gid) >= 0)
            throw TRefused(QStringLiteral("该商品已经添加到盘点列表！"));
        // A one-row unit table is built from the picker row so MakeCountRow can use unit index 0.
        // Its column names must be the ones MakeCountRow reads, which is why the picker's "CRates"
        // is stored as "crates".
        RowSet unit;
        unit.columns = QStringList{QStringLiteral("guincode"), QStringLiteral("unit"), QStringLiteral("spec"),
                                   QStringLiteral("barcode"), QStringLiteral("crates")};
        unit.rows << QVariantList{m->value(r, QStringLiteral("guincode")), m->value(r, QStringLiteral("unit")),
                                  m->value(r, QStringLiteral("spec")), m->value(r, QStringLiteral("barcode")),
                                  m->value(r, QStringLiteral("CRates"))};
        MemTableEh1->appendRow(MakeCountRow(gid, m->text(r, QStringLiteral("goodsname")), unit, 0,
                                            m->money(r, QStringLiteral("costprice")),
                                            m->value(r, QStringLiteral("storagecount")).toDouble(), 0));
    });
}

// The picker gets this form, its grid and the name of AppendRecord as properties, and runs
// modally.
void TInventoryFrm::openPicker()
{
    TSelGoodsFrm picker(this);
    picker.setTag(2);
    picker.setProperty("StorageID", shopID());
    picker.setProperty("Grid", QVariant::fromValue<QObject *>(DBGridEh1));
    picker.setProperty("ParentFrm", QVariant::fromValue<QObject *>(this));
    picker.setProperty("AppendMtd", QStringLiteral("AppendRecord"));
    picker.exec();
}

void TInventoryFrm::openBatch()
{
    // The batch dialog is modal and is handed this form.
    TBatchPDFrm dlg(this);
    dlg.setParentFrm(this);
    dlg.exec();
}

void TInventoryFrm::BatchFill(const QString &categoryID)
{
    const TBatchScope scope{shopID(), categoryID};
    TDBOperator *db = &DBOperator();
    // Totals are computed before any page is read, so the footer shows the whole batch while rows
    // are still being paged in.
    const TBatchTotals totals = BatchCountTotals(*db, scope);
    // The page callback copies the scope and the operator pointer, so later pages always read the
    // same shop and category; each call receives a position string and a page size.
    MemTableEh1->startBatch([db, scope](const QString &after, int limit) { return BatchCountPage(*db, scope, after, limit); },
                            totals);
    if (MemTableEh1->rowCount() > 0)
        DBGridEh1->setCurrentIndex(MemTableEh1->index(0, TCountListModel::PDCount));
    DBGridEh1->setFocus();
}

TStocktakingDoc TInventoryFrm::document() const
{
    TStocktakingDoc doc;
    doc.TransCode = txtNo->text().trimmed();
    // The saved timestamp joins the chosen date with the current time of day.
    doc.TransDate = QDateTime(dtpDate->date(), QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    doc.StaffID = ChosenID(DBL_Staff);
    doc.Remark = txtRemark->text().trimmed();
    // Rows with a blank goods ID are left out of the document.
    for (const TCountRow &r : MemTableEh1->rows())
        if (!r.GoodsID.trimmed().isEmpty())
            doc.Rows << r;
    return doc;
}

void TInventoryFrm::save()
{
    // A count still being typed into the grid is taken first.
    if (QWidget *f = QApplication::focusWidget(); f && f != DBGridEh1 && DBGridEh1->isAncestorOf(f))
        DBGridEh1->setFocus();
    // fetchAll comes before document() so unfetched batch rows are saved too. A refusal from
    // CheckStocktaking stops the save before the confirmation is asked.
    GuardSlot(this, [&] {
        MemTableEh1->fetchAll();
        TStocktakingDoc doc = document();
        if (const auto refusal = CheckStocktaking(doc))
            throw TRefused(*refusal);
        if (!AskYesNo(this, QStringLiteral("建议在保存盘点单据前先备份数据，以免数据丢失，确定保存当前盘点单据吗？")))
            return;
        const QString code = SaveStocktaking(DBOperator(), CurrentWorkContext(), doc);
        // The code returned by the store replaces the shown one, so a print right after saving
        // shows the saved code.
        txtNo->setText(code);
        if (AskYesNo(this, QStringLiteral("单据保存完成，是否打印？")))
            print();
        // After saving, whether printed or not, the form starts a fresh document.
        newDocument();
        txtGoodsName->setFocus();
    });
}

void TInventoryFrm::fillReport(TReport &report)
{
    report.LoadFromFile(QStringLiteral("StoragePD"));
    // The report reads the lines directly from the model under the dataset name its template
    // expects.
    report.AddDataSet(QStringLiteral("frxDBDataset1"), MemTableEh1);
    report.SetVariable(QStringLiteral("盘点仓库"), StorageName(DBOperator(), shopID()));
    report.SetVariable(QStringLiteral("单据编号"), txtNo->text());
    report.SetVariable(QStringLiteral("单据日期"), dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("经办人"), DBL_Staff->currentText());
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    report.SetCompanyInfo(CompanyInfo(DBOperator()));
}

void TInventoryFrm::print()
{
    // An empty list prints nothing; otherwise all batch rows are fetched first so the report
    // covers the whole document.
    if (MemTableEh1->rowCount() == 0)
        return;
    MemTableEh1->fetchAll();
    TReport report;
    fillReport(report);
    report.ShowPreview(this);
}

void TInventoryFrm::updateFooter()
{
    // The record count comes from the model's totals, and the difference amount is shown with two
    // decimals.
    lblFooter->setText(QStringLiteral("合计：%1条记录    盘点数量：%2    差异数量：%3    差异金额：￥%4")
                           .arg(MemTableEh1->totalRows())
                           .arg(QuantityText(MemTableEh1->sumPDCount()), QuantityText(MemTableEh1->sumCYCount()),
                                MemTableEh1->sumCYMoney().toFixed(2)));
}

void TInventoryFrm::reject()
{
    // Closing asks for confirmation only when the list has lines.
    if (MemTableEh1->rowCount() > 0 && !AskYesNo(this, QStringLiteral("单据没有保存，确定关闭窗口吗？")))
        return;
    TBaseForm::reject();
}
