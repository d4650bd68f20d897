/*
 * Builds four stock report screens on TStockReportForm: stock warning, current stock, the
 * movements of one goods item and unsold goods. The warning, current-stock and unsold screens work
 * the same way. Their query shows only a first page and reads the footer's count and sums with a
 * separate totals query. Later pages come through readAfter, which continues after the key of the
 * last row shown, using the inputs kept in FText, FFilter or FCutoff when that first page was
 * read. The movement screen instead looks a goods item up from the search text, lets the user pick
 * it from a popup, and loads all its movements in the chosen period at once.
 */
#include "pStockReports.h"

#include "DataGrid.h"
#include "FormLayout.h"
#include "GridPrint.h"
#include "MsgBox.h"
#include "PeriodChooser.h"
#include "PopDBGrid.h"
#include "Report.h"
#include "StockReportRules.h"
#include "StorageEntry.h"
#include "StorageRules.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pWorkContext.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Caption of the search box on the warning and current-stock screens, which both build their top
// bar from the helpers below.
const QString SearchCaption = QStringLiteral("查询内容（商品编号、条码、简码）");

QLineEdit *searchEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtSearch"));
    e->setProperty("ownEnter", true);
    FormUi::MakeUpperCase(e);
    return e;
}

QPushButton *queryButton(QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("查询"), parent);
    b->setObjectName(QStringLiteral("btnQuery"));
    return b;
}

// Read again on every call, so each first page, each later page and each totals query uses the
// shop of the current work context at that moment.
QString shop()
{
    return CurrentWorkContext().ShopID;
}

// The stock columns the warning and current-stock lists share, under two-level titles.
QList<TGridColumn> goodsColumns(bool origin)
{
    // The goods number column labels the footer and the name column shows the row count there, so
    // every list built from these columns gets the same footer.
    QList<TGridColumn> c{
        TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品信息|商品编码")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品信息|商品品名")).count(QStringLiteral("0个品种")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品信息|条码")),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("商品信息|单位")),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("商品信息|规格")),
    };
    // Only the current-stock screen passes true; the warning screen has no place-of-origin column.
    if (origin)
        c << TGridColumn(QStringLiteral("placeoforigin"), QStringLiteral("商品信息|产地"));
    // Category is appended after the optional origin column, so it always stays the last goods
    // column.
    c << TGridColumn(QStringLiteral("category"), QStringLiteral("商品信息|类别"));
    return c;
}

} // namespace

// ---- Stock warning --------------------------------------------------------------------

TGoodsWarningFrm::TGoodsWarningFrm(QWidget *parent)
    : TStockReportForm(QStringLiteral("库存预警"), parent)
{
    auto *bar = new QHBoxLayout;
    txtSearch = searchEdit(this);
    btnQuery = queryButton(this);
    bar->addWidget(new QLabel(SearchCaption, this));
    bar->addWidget(txtSearch, 1);
    bar->addWidget(btnQuery);
    body->addLayout(bar);
    // Only the current stock is summed in the footer; the stock floor is shown per row but not
    // summed.
    QList<TGridColumn> cols = goodsColumns(false);
    cols << TGridColumn(QStringLiteral("MinCount"), QStringLiteral("库存信息|库存下限")).number()
         << TGridColumn(QStringLiteral("storagecount"), QStringLiteral("库存信息|当前库存")).number().sum();
    DBGridEh1->setColumns(cols);
    // The button and Enter in the search box run the same query.
    connect(btnQuery, &QPushButton::clicked, this, &TGoodsWarningFrm::Query);
    connect(txtSearch, &QLineEdit::returnPressed, this, &TGoodsWarningFrm::Query);
}

void TGoodsWarningFrm::FormShow()
{
    // The list is filled as soon as the screen shows, with whatever the search box holds.
    Query();
}

void TGoodsWarningFrm::Query()
{
    GuardSlot(this, [&] {
        const QString text = txtSearch->text();
        // The first page is read with no continue-after key; later pages are read by readAfter.
        const RowSet first = StockWarningAfter(DBOperator(), text, shop(), std::nullopt, pageSize());
        // The text is kept only after the first page has been read, so later pages keep using the
        // text of the query on screen, not whatever is typed in the box afterwards.
        FText = text;
        // Totals are read only when showFirstPage reports true; the footer's sum and count come
        // from this separate query over all matching rows, not from the page loaded.
        if (showFirstPage(first)) {
            const TStockCountTotals t = StockWarningTotals(DBOperator(), text, shop());
            DBGridEh1->model()->setResultSums({{QStringLiteral("storagecount"), t.StorageCount}});
            DBGridEh1->model()->setResultCount(t.Count);
        }
    });
}

RowSet TGoodsWarningFrm::readAfter(int lastRow, int limit)
{
    // Keyset paging: the goods number in the last row shown is the key, so the next read starts
    // after it. For example, a first page ending at goods "A0500" is followed by the rows after
    // "A0500", at most limit of them.
    return StockWarningAfter(DBOperator(), FText, shop(), DBGridEh1->model()->text(lastRow, QStringLiteral("goodsid")), limit);
}

// ---- Current stock --------------------------------------------------------------------

TCurStorageRptFrm::TCurStorageRptFrm(QWidget *parent)
    : TStockReportForm(QStringLiteral("当前库存查询"), parent)
{
    setPrintTitle(QStringLiteral("当前库存报表"));
    tvCategory = new QTreeWidget(this);
    tvCategory->setObjectName(QStringLiteral("tvCategory"));
    tvCategory->setHeaderHidden(true);
    tvCategory->setMaximumWidth(220);
    auto *bar = new QHBoxLayout;
    txtSearch = searchEdit(this);
    cbState = new QComboBox(this);
    cbState->setObjectName(QStringLiteral("cbState"));
    cbState->addItems(StockStateNames());
    btnQuery = queryButton(this);
    bar->addWidget(new QLabel(SearchCaption, this));
    bar->addWidget(txtSearch, 1);
    bar->addWidget(cbState);
    bar->addWidget(btnQuery);
    body->addLayout(bar);
    // The tree sits at the left of the grid.
    auto *rootLayout = static_cast<QVBoxLayout *>(layout());
    rootLayout->removeWidget(DBGridEh1);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvCategory);
    split->addWidget(DBGridEh1);
    // Stretch goes to the grid (index 1), so extra width widens the grid while the tree stays at
    // most 220 wide.
    split->setStretchFactor(1, 1);
    rootLayout->addWidget(split, 1);
    QList<TGridColumn> cols = goodsColumns(true);
    cols << TGridColumn(QStringLiteral("costprice"), QStringLiteral("库存信息|成本价"), QStringLiteral("￥0.00")).money()
         << TGridColumn(QStringLiteral("storagecount"), QStringLiteral("库存信息|数量")).number().sum()
         << TGridColumn(QStringLiteral("summoney"), QStringLiteral("库存信息|总成本金额"), QStringLiteral("￥0.00"))
                .money()
                .sum(QStringLiteral("￥0.00"));
    DBGridEh1->setColumns(cols);
    // Number and name stay in sight while the quantities are scrolled into view on a small screen.
    DBGridEh1->setFrozenColumns(2);
    // The grid's own F3 filter is turned off, and a window-wide F3 action toggles the filter row
    // instead, so F3 also works while focus is in the search box or the tree.
    DBGridEh1->setFilterByF3(false);
    auto *filterKey = new QAction(this);
    filterKey->setShortcut(QKeySequence(Qt::Key_F3));
    filterKey->setShortcutContext(Qt::WindowShortcut);
    addAction(filterKey);
    connect(filterKey, &QAction::triggered, DBGridEh1, &TDataGrid::toggleFilterRow);
    // These lambdas call Query with no category, so the button and Enter query all categories,
    // whatever node is selected in the tree.
    connect(btnQuery, &QPushButton::clicked, this, [this] { Query(); });
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { Query(); });
    connect(tvCategory, &QTreeWidget::itemClicked, this, &TCurStorageRptFrm::nodeClicked);
}

void TCurStorageRptFrm::FormShow()
{
    GuardSlot(this, [&] {
        // The root node stands for all categories; the category rows are loaded first and then
        // hung under it, starting from parent id "0".
        auto *root = new QTreeWidgetItem(tvCategory, {QStringLiteral("所有类别")});
        LoadCategoryRows(DBOperator());
        FillCategoryTree(QStringLiteral("0"), root);
        root->setExpanded(true);
    });
    // Runs after the tree is filled, even if filling it failed inside GuardSlot, so the list still
    // shows.
    Query();
}

void TCurStorageRptFrm::nodeClicked(QTreeWidgetItem *item)
{
    // The root node has no parent and gives an empty category, which means all categories; any
    // other node passes the id stored under CategoryIdRole.
    Query(item && item->parent() ? item->data(0, CategoryIdRole).toString() : QString());
}

void TCurStorageRptFrm::Query(const QString &categoryID)
{
    GuardSlot(this, [&] {
        // currentIndex is -1 while the combo is empty, so it is clamped to 0. The index is cast
        // straight to TStockState, so the combo item at index i selects state i.
        const TCurrentStockFilter f{shop(), categoryID, txtSearch->text(), TStockState(std::max(0, cbState->currentIndex()))};
        const RowSet first = CurrentStockAfter(DBOperator(), f, std::nullopt, pageSize());
        // The whole filter is kept only after the first page has been read, so readAfter pages
        // with the filter of the query on screen.
        FFilter = f;
        if (showFirstPage(first)) {
            const TCurrentStockTotals t = CurrentStockTotals(DBOperator(), f);
            DBGridEh1->model()->setResultSums({{QStringLiteral("storagecount"), t.StorageCount},
                                               {QStringLiteral("summoney"), QVariant::fromValue(t.SumMoney)}});
            DBGridEh1->model()->setResultCount(t.Count);
        }
    });
    // Selecting the search text lets the next typed text replace it at once.
    txtSearch->selectAll();
}

RowSet TCurStorageRptFrm::readAfter(int lastRow, int limit)
{
    // Continues after the goods number in the last row shown, with the kept filter.
    return CurrentStockAfter(DBOperator(), FFilter, DBGridEh1->model()->text(lastRow, QStringLiteral("goodsid")), limit);
}

void TCurStorageRptFrm::print()
{
    TGridPrintOptions o;
    o.title = printTitle();
    // Margins are 1 mm on each side, and the title is the print title set in the constructor.
    o.marginsMm = QMarginsF(1, 1, 1, 1);
    PrintPreviewGrid(this, DBGridEh1, o);
}

// ---- Movements of one goods item ------------------------------------------------------

TGoodsTrackFrm::TGoodsTrackFrm(QWidget *parent)
    : TStockReportForm(QStringLiteral("单品库存变动跟踪"), parent)
{
    auto *bar = new QHBoxLayout;
    period = new TPeriodChooser(this);
    period->setObjectName(QStringLiteral("period"));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("编号、名称、简码、条码"));
    txtSearch->setProperty("ownEnter", true);
    // The filter catches Enter before the line edit does, so Enter runs Lookup; only the button is
    // connected to Query.
    txtSearch->installEventFilter(this);
    btnQuery = queryButton(this);
    bar->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    bar->addWidget(period);
    bar->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    bar->addWidget(txtSearch, 1);
    bar->addWidget(btnQuery);
    body->addLayout(bar);
    auto *shown = new QHBoxLayout;
    // Builds the read-only fields that show the chosen item. With NoFocus, tabbing skips them and
    // the user cannot type in them.
    auto display = [this, shown](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        shown->addWidget(new QLabel(caption, this));
        shown->addWidget(e);
        return e;
    };
    txtGoodsID = display("txtGoodsID", QStringLiteral("商品编号："));
    txtGoodsName = display("txtGoodsName", QStringLiteral("商品名称："));
    txtSpec = display("txtSpec", QStringLiteral("规格型号："));
    body->addLayout(shown);
    body->addWidget(new QLabel(QStringLiteral("变动明细"), this));
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("日期")).count(QStringLiteral("0条记录")),
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")),
        TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
        TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number().sum(QStringLiteral("0.##")),
    });
    // Popup grid for choosing among several goods that match the search text.
    popGoods = new TlumPopDBGrid(this);
    popGoods->setPopWidth(350);
    popGoods->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位"))});
    connect(btnQuery, &QPushButton::clicked, this, &TGoodsTrackFrm::Query);
}

void TGoodsTrackFrm::FormShow()
{
    // Each time the screen shows, the period starts again at today and focus goes to the search
    // box.
    period->resetToToday();
    txtSearch->setFocus();
}

QString TGoodsTrackFrm::TrackedGoods() const
{
    // The goods number of the last item chosen, not the search text, which Lookup clears after a
    // choice.
    return txtGoodsID->text();
}

bool TGoodsTrackFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Both the main Return key and the keypad Enter key start a look-up. Returning true keeps
        // the key press from reaching the line edit.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Lookup();
            return true;
        }
    }
    return TStockReportForm::eventFilter(watched, event);
}

void TGoodsTrackFrm::Lookup()
{
    // Text of spaces only counts as empty; an error is shown and nothing is queried.
    if (txtSearch->text().trimmed().isEmpty()) {
        ShowError(this, QStringLiteral("请填写查询内容！"));
        txtSearch->setFocus();
        return;
    }
    GuardSlot(this, [&] {
        const RowSet rs = TrackGoodsLookup(DBOperator(), txtSearch->text());
        if (rs.isEmpty()) {
            ShowError(this, QStringLiteral("无此商品记录，请重新填写！"));
            txtSearch->setFocus();
            return;
        }
        // ChooseRow presents the matches through the popup grid. A negative row leaves the shown
        // item and the movement list as they were.
        const int row = ChooseRow(popGoods, txtSearch, rs);
        if (row < 0)
            return;
        txtGoodsID->setText(rs.text(row, QStringLiteral("goodsid")));
        txtGoodsName->setText(rs.text(row, QStringLiteral("goodsname")));
        txtSpec->setText(rs.text(row, QStringLiteral("spec")));
        // Movements are loaded for the newly chosen item before the search box is cleared for the
        // next look-up.
        track();
        txtSearch->clear();
    });
}

void TGoodsTrackFrm::Query()
{
    // Needs an item already chosen by Lookup; the button reloads that item's movements for the
    // current period and ignores the search text.
    if (txtGoodsID->text().trimmed().isEmpty()) {
        ShowError(this, QStringLiteral("请输入查询内容！"));
        txtSearch->setFocus();
        return;
    }
    GuardSlot(this, [&] { track(); });
}

void TGoodsTrackFrm::track()
{
    // Loads the whole movement list of the item for the period and shop at once, without paging.
    DBGridEh1->setRowSet(GoodsMovements(DBOperator(), txtGoodsID->text(), period->fromDate(), period->toDate(), shop()));
}

// ---- Goods that do not sell -----------------------------------------------------------

TUnsalableQryFrm::TUnsalableQryFrm(QWidget *parent)
    : TStockReportForm(QStringLiteral("滞销商品查询"), parent)
{
    auto *menu = new QMenu(this);
    FChoices = new QActionGroup(this);
    const QStringList names = UnsoldChoiceNames();
    // Each action's tag is its index in UnsoldChoiceNames. Separators before tags 3 and 6 split
    // the menu into three groups.
    for (int tag = 0; tag < names.size(); ++tag) {
        if (tag == 3 || tag == 6)
            menu->addSeparator();
        QAction *a = menu->addAction(names.at(tag));
        a->setCheckable(true);
        a->setData(tag);
        a->setObjectName(QStringLiteral("actUnsold%1").arg(tag));
        // A QActionGroup is exclusive by default, so checking one choice unchecks the others.
        FChoices->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { Choose(tag); });
    }
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("btnUnsoldTime"));
    button->setText(QStringLiteral("滞销时间"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    // The button goes on the toolbar just before the close action.
    ToolBar->insertWidget(actClose, button);
    lblCondition = new QLabel(this);
    lblCondition->setObjectName(QStringLiteral("lblCondition"));
    body->addWidget(lblCondition);
    TGridColumn last(QStringLiteral("lastsale"), QStringLiteral("最近销售时间"));
    // The cell shows the age text worked out from the last sale and today, not the raw value.
    last.displayText = [this](int row) {
        return UnsoldAge(DBGridEh1->model()->text(row, QStringLiteral("lastsale")), today()).text;
    };
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编码")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品品名")).count(QStringLiteral("0个品种")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品条码")),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("规格")),
        TGridColumn(QStringLiteral("placeoforigin"), QStringLiteral("产地")),
        TGridColumn(QStringLiteral("category"), QStringLiteral("类别")),
        TGridColumn(QStringLiteral("storagecount"), QStringLiteral("库存数量")).number().sum(),
        last.withWidth(170),
    });
    // The column index is looked up once, after setColumns, and the style rule compares against
    // it.
    const int lastColumn = DBGridEh1->model()->columnOf(QStringLiteral("lastsale"));
    DBGridEh1->setCellStyleRule([this, lastColumn](int row, int column, TCellStyle &style) {
        if (column != lastColumn)
            return;
        // Age tones color the last-sale cell: yellow for weeks, red for months, and white bold on
        // black for years. Tones not listed keep the default style.
        switch (UnsoldAge(DBGridEh1->model()->text(row, QStringLiteral("lastsale")), today()).tone) {
        case TUnsoldAge::Weeks: style.background = QColor(Qt::yellow); break;
        case TUnsoldAge::Months: style.background = QColor(Qt::red); break;
        case TUnsoldAge::Years:
            style.background = QColor(Qt::black);
            style.foreground = QColor(Qt::white);
            style.bold = true;
            break;
        }
    });
}

void TUnsalableQryFrm::FormShow()
{
    // The screen opens on the first choice, tag 0.
    Choose(0);
}

void TUnsalableQryFrm::Choose(int tag)
{
    // Actions were added in tag order, so the action at index tag is that tag's choice. Tags
    // outside the list are ignored.
    const QList<QAction *> items = FChoices->actions();
    if (tag < 0 || tag >= items.size())
        return;
    // Checking the action here keeps the menu in step when Choose is called from code, as FormShow
    // does.
    items.at(tag)->setChecked(true);
    const QDate cutoff = UnsoldCutoff(today(), tag);
    GuardSlot(this, [&] {
        const RowSet first = UnsoldGoodsAfter(DBOperator(), cutoff, std::nullopt, pageSize());
        // The cutoff is kept only after the first page has been read, so readAfter pages with the
        // cutoff of the list on screen.
        FCutoff = cutoff;
        if (showFirstPage(first)) {
            const TStockCountTotals t = UnsoldGoodsTotals(DBOperator(), cutoff);
            DBGridEh1->model()->setResultSums({{QStringLiteral("storagecount"), t.StorageCount}});
            DBGridEh1->model()->setResultCount(t.Count);
        }
    });
    // The label states the choice and cutoff. print also passes it to the report as the query
    // condition.
    lblCondition->setText(UnsoldConditionText(tag, cutoff));
}

RowSet TUnsalableQryFrm::readAfter(int lastRow, int limit)
{
    // The continue-after key takes two values from the last row shown: a sale time and its goods
    // number.
    const TUnsoldKey after{DBGridEh1->model()->text(lastRow, QStringLiteral("saletime")),
                           DBGridEh1->model()->text(lastRow, QStringLiteral("goodsid"))};
    return UnsoldGoodsAfter(DBOperator(), FCutoff, after, limit);
}

QString TUnsalableQryFrm::ConditionText() const
{
    return lblCondition->text();
}

void TUnsalableQryFrm::print()
{
    // An empty list prints nothing.
    if (DBGridEh1->model()->recordCount() == 0)
        return;
    GuardSlot(this, [&] {
        TReport report;
        // The report layout is loaded from "UnsalableRpt". The grid model is bound as
        // "frxDBDataset1", and the condition, print time and company information are passed as
        // report variables.
        report.LoadFromFile(QStringLiteral("UnsalableRpt"));
        report.AddDataSet(QStringLiteral("frxDBDataset1"), DBGridEh1->model());
        report.SetVariable(QStringLiteral("查询条件"), lblCondition->text().trimmed());
        report.SetVariable(QStringLiteral("打印日期"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        report.SetCompanyInfo(CompanyInfo(DBOperator()));
        report.ShowPreview(this);
    });
}
