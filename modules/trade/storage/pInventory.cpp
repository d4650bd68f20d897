/*
 * The stocktaking form. Goods come from a look-up, a scale label, the picker, or all at once from
 * the batch fill, and each becomes a TCountRow in the CountList model that CountGrid shows. Counts
 * are typed either in the entry fields or directly into the grid's counted column, and Enter moves
 * down that column. A batch fill loads its rows page by page, so every step that needs the whole
 * list calls fetchAll first: the duplicate checks, the scale add, save and print. Saving builds a
 * TStocktakingDoc from the rows, checks it, asks for confirmation, stores it, offers to print and
 * then starts a new document.
 */
#include "pInventory.h"

#include "CountListModel.h"
#include "DataGrid.h"
#include "FormLayout.h"
#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "Report.h"
#include "StockRules.h"
#include "StorageEntry.h"
#include "StorageRules.h"
#include "pBatchPD.h"
#include "pCommandUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pScaleBarcode.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The counted quantity is typed into the grid: digits and at most the allowed decimals.
class CountDelegate : public QStyledItemDelegate {
public:
    // The model is only read, for its quantity decimals, each time an editor is made; the delegate
    // does not own it.
    CountDelegate(const TCountListModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        const int d = m_model->decimals();
        // For example, with 2 decimals the pattern is "\d{0,12}(\.\d{0,2})?": "12.34" can be
        // typed, but "12.345" and "-1" cannot. With 0 decimals only digits are accepted, so a
        // count can never be negative.
        const QString re = d > 0 ? QStringLiteral("\\d{0,12}(\\.\\d{0,%1})?").arg(d) : QStringLiteral("\\d{0,12}");
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(re), e));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setProperty("ownEnter", true); // Enter commits the count and goes down the column
        Q_UNUSED(option)
        Q_UNUSED(index)
        return e;
    }

private:
    const TCountListModel *m_model;
};

} // namespace

TInventoryFrm::TInventoryFrm(QWidget *parent)
    : TDocumentForm(QStringLiteral("库存盘点"), parent)
{
    resize(920, 640);
    setCodePrefix(QStringLiteral("PD"), TCodeDate::Document);
    buildToolbar();
    QGroupBox *head = buildHeader();
    QGroupBox *entry = buildEntry();
    auto *mid = new QHBoxLayout;
    mid->addWidget(entry, 1);
    mid->addWidget(makeOperations());
    QGroupBox *list = buildList();
    layoutForm({head, mid, list});
    // Tab order runs through the header fields first, then the goods entry, and ends on the add
    // button.
    setTabChain({dtpDate, DBL_Staff, txtRemark, txtGoodsName, DBL_Unit, cnePD, btnAdd});
    // Fills the footer with zero totals before any row exists.
    updateFooter();
}

TInventoryFrm::~TInventoryFrm() = default;

void TInventoryFrm::buildToolbar()
{
    // The stocktaking leaves its commands to every operator who may open it.
    addSaveCommand();
    addPrintCommand(QStringLiteral("打印"));
    // Opens the batch dialog, which calls BatchFill back on this form.
    actBatch = AddToolCommand(ToolBar, {QStringLiteral("批量盘点"), "actBatch"}, [this] { openBatch(); });
    addCloseCommand();
}

QGroupBox *TInventoryFrm::buildHeader()
{
    makeHeaderFields();
    return FormUi::TFieldGrid(3)
        .field(QStringLiteral("单据编号："), txtNo)
        .field(QStringLiteral("盘点日期："), dtpDate)
        .field(QStringLiteral("经 办 人："), DBL_Staff)
        .field(QStringLiteral("备注信息："), txtRemark, 3)
        .box(QStringLiteral("单据信息"), this, "gbHeader");
}

QGroupBox *TInventoryFrm::buildEntry()
{
    makeGoodsEntry();
    ceCost = new TMoneyEdit(this);
    ceCost->setObjectName(QStringLiteral("ceCost"));
    ceCost->setReadOnly(true);
    ceCost->setFocusPolicy(Qt::NoFocus);
    cnePD = new TNumberEdit(this);
    cnePD->setObjectName(QStringLiteral("cnePD"));
    // The entry field uses the same quantity decimals as the model (set in buildList), so a typed
    // entry and a grid edit accept the same numbers.
    cnePD->setDecimals(SysConf().AmountDecimal());
    cnePD->setDisplayFormat(QStringLiteral("0.####"));
    cnePD->setAllowNegative(false);
    cnePD->setValue(1);
    addOnEnter(cnePD);
    cneCY = new TNumberEdit(this);
    cneCY->setObjectName(QStringLiteral("cneCY"));
    // The difference is derived by countChanged and is read-only; it is shown with four decimals
    // whatever the setting.
    cneCY->setDecimals(4);
    cneCY->setDisplayFormat(QStringLiteral("0.####"));
    cneCY->setReadOnly(true);
    cneCY->setFocusPolicy(Qt::NoFocus);
    // Every change of the counted quantity recomputes the difference shown next to it.
    connect(cnePD, &TNumberEdit::valueChanged, this, &TInventoryFrm::countChanged);
    FormUi::TFieldGrid grid(4);
    return addGoodsFields(grid)
        .field(QStringLiteral("单    位："), DBL_Unit)
        .field(QStringLiteral("成 本 价："), ceCost)
        .field(QStringLiteral("当前库存："), cneStorage)
        .field(QStringLiteral("盘点数量："), cnePD)
        .field(QStringLiteral("差异数量："), cneCY)
        .box(QStringLiteral("商品信息"), this, "gbEntry");
}

QGroupBox *TInventoryFrm::buildList()
{
    auto *box = new QGroupBox(QStringLiteral("商品列表"), this);
    CountList = new TCountListModel(this);
    CountList->setObjectName(QStringLiteral("MemTableEh1"));
    CountList->setDecimals(SysConf().AmountDecimal());
    CountGrid = new QTableView(box);
    CountGrid->setObjectName(QStringLiteral("DBGridEh1"));
    CountGrid->setModel(CountList);
    // Only the counted column gets the restricted editor.
    CountGrid->setItemDelegateForColumn(TCountListModel::PDCount, new CountDelegate(CountList, CountGrid));
    CountGrid->setAlternatingRowColors(true);
    // Selection is by single cell, so the current index keeps its column, and the Enter handling
    // in eventFilter relies on that column.
    CountGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    CountGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CountGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                               | QAbstractItemView::EditKeyPressed);
    // Fixed row heights keep a list of a hundred thousand rows cheap to scroll.
    CountGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 6 pixels.
    CountGrid->verticalHeader()->setDefaultSectionSize(CountGrid->fontMetrics().height() + 6);
    CountGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // One width per model column; the loop reads ColumnCount entries from this array, so the array
    // must be at least that long.
    const int widths[] = {120, 180, 50, 90, 80, 80, 80, 80, 90};
    for (int c = 0; c < TCountListModel::ColumnCount; ++c)
        CountGrid->setColumnWidth(c, widths[c]);
    // The form filters the grid's key presses to handle Enter itself (see eventFilter).
    CountGrid->installEventFilter(this);
    lblFooter = new QLabel(box);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setStyleSheet(QStringLiteral("background: #ffffc0; padding: 3px;"));
    auto *l = new QVBoxLayout(box);
    l->addWidget(CountGrid);
    l->addWidget(lblFooter);
    // totalsChanged covers a batch fill whose rows are not yet fetched; dataChanged covers edits
    // of single counts.
    connect(CountList, &TCountListModel::totalsChanged, this, &TInventoryFrm::updateFooter);
    connect(CountList, &QAbstractItemModel::dataChanged, this, &TInventoryFrm::updateFooter);
    return box;
}

int TInventoryFrm::lineCount() const
{
    return CountList->rowCount();
}

QWidget *TInventoryFrm::lineView() const
{
    return CountGrid;
}

void TInventoryFrm::FormShow()
{
    loadStaff();
    newDocument();
    // On an empty list this index is invalid, and the grid is left without a current cell.
    CountGrid->setCurrentIndex(CountList->index(0, TCountListModel::PDCount));
    txtGoodsName->setFocus();
}

void TInventoryFrm::newDocument()
{
    CountList->clear();
    clearEntry();
    cnePD->setValue(1);
    txtRemark->clear();
    {
        // Signals are blocked so the handlers of a date change do not run for this reset.
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    // A fresh code is proposed only after the list and the entry fields are cleared.
    newCode();
}

bool TInventoryFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == CountGrid) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Counting runs down the column: Enter goes to the next row's counted quantity.
            // Deferred: an open editor commits its count first.
            QTimer::singleShot(0, this, [this] {
                const QModelIndex cur = CountGrid->currentIndex();
                // With no current cell, Enter goes to the first row.
                const int next = cur.isValid() ? cur.row() + 1 : 0;
                // On the last row, Enter leaves the current cell where it is.
                if (next < CountList->rowCount())
                    CountGrid->setCurrentIndex(CountList->index(next, TCountListModel::PDCount));
            });
            // The event is consumed, so the grid never handles Enter itself.
            return true;
        }
    }
    return TDocumentForm::eventFilter(watched, event);
}

RowSet TInventoryFrm::findGoods(const QString &text)
{
    // The shop ID serves as the storage ID, so the look-up shows stock in the current shop's
    // storage.
    return LookupStorageGoods(DBOperator(), text, shopID(), TStorageGoodsKind::Counted);
}

void TInventoryFrm::goodsTaken(const RowSet &, int)
{
    // Once a goods item is chosen, the focus moves to the counted quantity.
    FormUi::FocusAll(cnePD);
}

RowSet TInventoryFrm::findScaleGoods(const TScaleUnit &unit)
{
    return StorageGoodsByID(DBOperator(), unit.GoodsID, shopID(), TStorageGoodsKind::Counted);
}

void TInventoryFrm::scaleQuantityTaken(double quantity)
{
    const int u = DBL_Unit->currentIndex();
    // Without a valid unit row, the label's quantity is dropped.
    if (u < 0 || u >= FUnits.count())
        return;
    GuardSlot(this, [&] {
        // Weighed goods are counted pack by pack: each label adds its weight to the goods' row,
        // the row of a batch fill included, where a typed entry of listed goods is refused.
        CountList->fetchAll();
        int row = CountList->indexOf(txtGoodsID->text());
        if (row >= 0) {
            // The label is in unit u, while an existing row may use another unit, so the weight is
            // converted: with unitRate(u) = 1 and a row rate of 5, a 2.5 label adds 0.5. A row
            // rate of 0 or less is taken as 1.
            const double rowRate = CountList->row(row).CRates > 0 ? CountList->row(row).CRates : 1.0;
            CountList->addCounted(row, quantity * unitRate(u) / rowRate);
        } else {
            // Goods not yet listed get a new row, counted as the label's quantity in the chosen
            // unit.
            CountList->appendRow(
                MakeCountRow(txtGoodsID->text(), txtGoodsName->text(), FUnits, u, FGoodsCost, FStockBase, quantity));
            row = CountList->rowCount() - 1;
        }
        CountGrid->setCurrentIndex(CountList->index(row, TCountListModel::PDCount));
        clearEntry();
        txtGoodsName->setFocus();
    });
}

void TInventoryFrm::unitChosen(int u)
{
    // This row, counted as 0, is built only to get the cost price and book quantity in the chosen
    // unit. The count field is then preset to the book quantity, so the difference starts at 0.
    const TCountRow r = MakeCountRow(txtGoodsID->text(), txtGoodsName->text(), FUnits, u, FGoodsCost, FStockBase, 0);
    ceCost->setValue(r.CostPrice);
    cneStorage->setValue(r.StorageCount());
    cnePD->setValue(r.StorageCount());
    countChanged();
}

void TInventoryFrm::countChanged()
{
    // The difference is in units of the entry, not base units.
    cneCY->setValue(cnePD->value() - cneStorage->value());
}

void TInventoryFrm::addToList()
{
    const int u = DBL_Unit->currentIndex();
    // A name alone is not enough: the goods ID must be set too, and the unit index must lie inside
    // FUnits.
    if (txtGoodsName->text().trimmed().isEmpty() || txtGoodsID->text().isEmpty() || u < 0 || u >= FUnits.count()) {
        ShowError(this, QStringLiteral("请选择商品信息！"));
        txtGoodsName->setFocus();
        return;
    }
    // A blank field counts as 0. Anything ParseCountQuantity refuses (negative, not finite, too
    // many decimals) stops the add.
    const auto counted = ParseCountQuantity(cnePD->text().trimmed().isEmpty() ? QStringLiteral("0") : cnePD->text(),
                                            CountList->decimals());
    if (!counted) {
        ShowError(this, QStringLiteral("盘点数量不正确！"));
        cnePD->setFocus();
        return;
    }
    GuardSlot(this, [&] {
        // Rows of a batch fill still to come count as in the list.
        CountList->fetchAll();
        // Unlike a scale label, a typed entry of goods that are already listed is refused rather
        // than added to the existing row.
        if (CountList->indexOf(txtGoodsID->text()) >= 0) {
            ShowError(this, QStringLiteral("该商品已经添加到盘点列表！"));
            return;
        }
        CountList->appendRow(
            MakeCountRow(txtGoodsID->text(), txtGoodsName->text(), FUnits, u, FGoodsCost, FStockBase, *counted));
        CountGrid->setCurrentIndex(CountList->index(CountList->rowCount() - 1, TCountListModel::PDCount));
        clearEntry();
        txtGoodsName->setFocus();
    });
}

void TInventoryFrm::clearEntry()
{
    clearGoods();
    ceCost->setValue(Money());
    cnePD->setValue(0);
    cneCY->setValue(0);
}

void TInventoryFrm::deleteCurrentLine()
{
    const QModelIndex cur = CountGrid->currentIndex();
    // With no current cell, nothing is removed.
    if (cur.isValid())
        CountList->removeRowAt(cur.row());
}

void TInventoryFrm::appendPicked(const TGridModel &m, int r)
{
    GuardSlot(this, [&] {
        // All batch pages are loaded before the duplicate check, so goods waiting in a later page
        // are also found.
        CountList->fetchAll();
        const QString gid = m.text(r, QStringLiteral("goodsid"));
        if (CountList->indexOf(gid) >= 0)
            throw TRefused(QStringLiteral("该商品已经添加到盘点列表！"));
        // Builds a one-row unit set with the columns MakeCountRow reads, taken from the picked
        // row; its rate comes from the picker's "CRates" column.
        RowSet unit;
        unit.columns = QStringList{QStringLiteral("guincode"), QStringLiteral("unit"), QStringLiteral("spec"),
                                   QStringLiteral("barcode"), QStringLiteral("crates")};
        unit.rows << QVariantList{m.value(r, QStringLiteral("guincode")), m.value(r, QStringLiteral("unit")),
                                  m.value(r, QStringLiteral("spec")), m.value(r, QStringLiteral("barcode")),
                                  m.value(r, QStringLiteral("CRates"))};
        // A picked row is counted as 0. It takes the picker's cost price, and its storagecount is
        // used as the stock in base units.
        CountList->appendRow(MakeCountRow(gid, m.text(r, QStringLiteral("goodsname")), unit, 0,
                                          m.money(r, QStringLiteral("costprice")),
                                          m.value(r, QStringLiteral("storagecount")).toDouble(), 0));
    });
}

void TInventoryFrm::openPicker()
{
    // Only stocked goods in their base units are offered.
    openGoodsPicker(int(TPickerGoods::StockedBaseUnits));
}

void TInventoryFrm::openBatch()
{
    TBatchPDFrm dlg(this);
    // Without this the dialog's confirm cannot find this form and does nothing.
    dlg.setParentFrm(this);
    dlg.exec();
}

void TInventoryFrm::BatchFill(const QString &categoryID)
{
    const TBatchScope scope{shopID(), categoryID};
    TDBOperator *db = &DBOperator();
    // The totals cover the whole fill, so the footer shows the full counts before the later pages
    // are fetched.
    const TBatchTotals totals = BatchCountTotals(*db, scope);
    // The page loader keeps the database pointer and a copy of the scope, so every later page is
    // read for the same storage and category.
    CountList->startBatch([db, scope](const QString &after, int limit) { return BatchCountPage(*db, scope, after, limit); },
                          totals);
    // An empty fill leaves no current cell, but the focus still goes to the grid.
    if (CountList->rowCount() > 0)
        CountGrid->setCurrentIndex(CountList->index(0, TCountListModel::PDCount));
    CountGrid->setFocus();
}

TStocktakingDoc TInventoryFrm::document() const
{
    TStocktakingDoc doc;
    doc.TransCode = txtNo->text().trimmed();
    doc.TransDate = transDate();
    doc.StaffID = staffID();
    doc.Remark = txtRemark->text().trimmed();
    // Rows with a blank goods ID are left out of the document.
    for (const TCountRow &r : CountList->rows())
        if (!r.GoodsID.trimmed().isEmpty())
            doc.Rows << r;
    return doc;
}

void TInventoryFrm::save()
{
    // A count still being typed into the grid is taken first.
    postGridEdit();
    GuardSlot(this, [&] {
        // All batch pages are loaded before the document is built, so the check and the save see
        // every row.
        CountList->fetchAll();
        TStocktakingDoc doc = document();
        // The refusal is thrown so that GuardSlot ends the save with it before anything is stored.
        if (const auto refusal = CheckStocktaking(doc))
            throw TRefused(*refusal);
        // If the operator declines, the save returns and the list stays as it was.
        if (!AskYesNo(this, QStringLiteral("建议在保存盘点单据前先备份数据，以免数据丢失，确定保存当前盘点单据吗？")))
            return;
        // The stored code can differ from the proposed one; it is put into txtNo so that a print
        // carries the stored code.
        const QString code = SaveStocktaking(DBOperator(), CurrentWorkContext(), doc);
        txtNo->setText(code);
        // The print happens before newDocument, because newDocument clears the list the report
        // reads.
        if (AskYesNo(this, QStringLiteral("单据保存完成，是否打印？")))
            print();
        newDocument();
        txtGoodsName->setFocus();
    });
}

void TInventoryFrm::beforePrint()
{
    // The report reads the model directly, so every batch page must be loaded first.
    CountList->fetchAll();
}

void TInventoryFrm::fillReport(TReport &report)
{
    report.LoadFromFile(QStringLiteral("StoragePD"));
    report.AddDataSet(QStringLiteral("frxDBDataset1"), CountList);
    report.SetVariable(QStringLiteral("盘点仓库"), StorageName(DBOperator(), shopID()));
    report.SetVariable(QStringLiteral("单据编号"), txtNo->text());
    report.SetVariable(QStringLiteral("单据日期"), dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("经办人"), DBL_Staff->currentText());
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    report.SetCompanyInfo(CompanyInfo(DBOperator()));
}

void TInventoryFrm::updateFooter()
{
    // The record count and sums come from the model's totals, which after a batch fill cover rows
    // not yet fetched. The money difference is shown with two decimals.
    lblFooter->setText(QStringLiteral("合计：%1条记录    盘点数量：%2    差异数量：%3    差异金额：￥%4")
                           .arg(CountList->totalRows())
                           .arg(QuantityText(CountList->sumPDCount()), QuantityText(CountList->sumCYCount()),
                                CountList->sumCYMoney().toFixed(2)));
}
