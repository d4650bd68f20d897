/*
 * Shared base for the goods statistics forms, covering sales or purchases by Tag. It provides a
 * category tree, a partner lookup box, an operator choice and a search text with an exact switch,
 * plus helpers for grids read page by page. The constructor builds the filter row and the tree;
 * FormShow fills the operators and categories, resets the period and runs the first query. A click
 * on a tree node narrows the query to that category, while the query button clears it again.
 * filter() gathers every control into one TGoodsStatFilter for the query.
 */
#include "GoodsStatForm.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PeriodChooser.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

TGoodsStatForm::TGoodsStatForm(const QString &salesCaption, const QString &purchaseCaption, QWidget *parent)
    : TStatisticsForm(salesCaption, parent), m_salesCaption(salesCaption), m_purchaseCaption(purchaseCaption)
{
    buildFilterRow();
    tvCategory = new QTreeWidget(this);
    tvCategory->setObjectName(QStringLiteral("tvCategory"));
    tvCategory->setHeaderHidden(true);
    connect(tvCategory, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The root item has no parent and stands for all categories, so clicking it clears the
        // category. Child items carry their ID under CategoryIdRole.
        m_category = item && item->parent() ? item->data(0, CategoryIdRole).toString() : QString();
        RunBusy(btnQuery, [this] { Query(); }, this);
    });
}

void TGoodsStatForm::onQueryButton()
{
    // The button therefore always searches every category, even while a tree node stays
    // highlighted.
    m_category.clear();
    Query();
}

void TGoodsStatForm::buildFilterRow()
{
    auto *row = new QWidget(this);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(4, 0, 4, 2);
    cbPartner = new QComboBox(row);
    cbPartner->setObjectName(QStringLiteral("cbPartner"));
    cbPartner->setEditable(true);
    // Typed text is a search term, never a new list item.
    cbPartner->setInsertPolicy(QComboBox::NoInsert);
    cbPartner->setMinimumWidth(140);
    cbPartner->lineEdit()->setProperty("ownEnter", true);
    cbOper = new QComboBox(row);
    cbOper->setObjectName(QStringLiteral("cbOper"));
    edtFind = new QLineEdit(row);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setMaxLength(MaxSearchText);
    edtFind->setProperty("ownEnter", true);
    edtFind->setToolTip(QStringLiteral("商品编号、名称、条码、简码"));
    chkExact = new QCheckBox(QStringLiteral("精确查询"), row);
    chkExact->setObjectName(QStringLiteral("chkExact"));
    lblPartner = new QLabel(QStringLiteral("会员名称："), row);
    l->addWidget(lblPartner);
    l->addWidget(cbPartner);
    l->addWidget(new QLabel(QStringLiteral("操作员："), row));
    l->addWidget(cbOper);
    lblFind = new QLabel(QStringLiteral("查询内容："), row);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    l->addWidget(lblFind);
    l->addWidget(edtFind, 1);
    l->addWidget(chkExact);
    // The row goes in as the second item of the form's vertical layout, right below what the base
    // placed first.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, row);
    // Enter in the search text runs the query, just as the button does.
    connect(edtFind, &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
    // Enter in the partner box looks up matching partners instead of querying.
    connect(cbPartner->lineEdit(), &QLineEdit::returnPressed, this, [this] { GuardSlot(this, [this] { findPartner(); }); });
    // Picking an entry stores the ID kept as its item data.
    connect(cbPartner, &QComboBox::activated, this, [this](int i) { m_partnerID = cbPartner->itemData(i).toString(); });
    // Any hand edit forgets the chosen partner, so a changed name stops filtering by the old ID
    // until an entry is picked again.
    connect(cbPartner->lineEdit(), &QLineEdit::textEdited, this, [this] { m_partnerID.clear(); });
}

void TGoodsStatForm::FormShow()
{
    setWindowTitle(isPurchase() ? m_purchaseCaption : m_salesCaption);
    lblPartner->setText(isPurchase() ? QStringLiteral("供 货 商：") : QStringLiteral("会员名称："));
    cbOper->clear();
    // The empty ID of "所有" means no operator filter (see filter()).
    cbOper->addItem(QStringLiteral("所有"), QString());
    const RowSet ops = StatOperators(DBOperator());
    for (int i = 0; i < ops.count(); ++i)
        cbOper->addItem(ops.text(i, QStringLiteral("opername")), ops.text(i, QStringLiteral("operid")));
    // The tree is cleared and rebuilt on each show, so showing again does not add the categories
    // twice.
    tvCategory->clear();
    LoadCategoryRows(DBOperator());
    auto *root = new QTreeWidgetItem(tvCategory, {QStringLiteral("所有类别")});
    FillCategoryTree(QStringLiteral("0"), root);
    root->setExpanded(true);
    tvCategory->setCurrentItem(root);
    FPeriod->resetToToday();
    Query();
}

void TGoodsStatForm::findPartner()
{
    const RowSet rs = StatPartners(DBOperator(), isPurchase(), cbPartner->currentText());
    // The typed text is kept before clear(), which also empties the edit text, so it can be put
    // back below.
    const QString typed = cbPartner->currentText();
    cbPartner->clear();
    m_partnerID.clear();
    for (int i = 0; i < rs.count(); ++i)
        cbPartner->addItem(rs.text(i, QStringLiteral("csname")) + QStringLiteral("  ") + rs.text(i, QStringLiteral("cstel")),
                           rs.text(i, QStringLiteral("csid")));
    // A single match is chosen at once, showing only its name without the phone that the list
    // entries carry.
    if (rs.count() == 1) {
        cbPartner->setCurrentIndex(0);
        cbPartner->setEditText(rs.text(0, QStringLiteral("csname")));
        m_partnerID = rs.text(0, QStringLiteral("csid"));
    } else {
        // With no match or several matches, the typed text stays and no partner ID is set. Several
        // matches drop the list down to choose from.
        cbPartner->setEditText(typed);
        if (rs.count() > 1)
            cbPartner->showPopup();
    }
}

TGoodsStatFilter TGoodsStatForm::filter() const
{
    TGoodsStatFilter f;
    f.Purchase = isPurchase();
    f.From = fromDate();
    f.To = toDate();
    f.Text = edtFind->text();
    f.Exact = chkExact->isChecked();
    f.CategoryID = m_category;
    // A blank box means no partner filter, even if an ID is still remembered.
    f.PartnerID = cbPartner->currentText().trimmed().isEmpty() ? QString() : m_partnerID;
    f.OperID = cbOper->currentData().toString();
    f.ShopID = HostState().CurShopID;
    return f;
}

void TGoodsStatForm::setUpPagedGrid(TDataGrid *grid, const std::function<bool()> &more,
                                    const std::function<bool()> &readMore, const std::function<void()> &readAll,
                                    const QString &salesTitle, const QString &purchaseTitle)
{
    connect(grid->view()->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this, grid, more, readMore](int value) {
        // Reaching the bottom of the scroll bar reads the next page, but only while more() says
        // one is left.
        if (more() && value >= grid->view()->verticalScrollBar()->maximum())
            GuardSlot(this, [&] { readMore(); });
    });
    connect(actExport, &QAction::triggered, this, [this, grid, readAll] {
        // Export runs only when readAll succeeded, so the file holds every row and not just the
        // pages loaded so far.
        if (GuardSlot(this, [&] { readAll(); }))
            ExportGrid(this, grid, windowTitle());
    });
    connect(actPrint, &QAction::triggered, this, [this, grid, readAll, salesTitle, purchaseTitle] {
        if (GuardSlot(this, [&] { readAll(); }))
            printGrid(grid, salesTitle, purchaseTitle);
    });
}

void TGoodsStatForm::appendPage(TDataGrid *grid, const RowSet &rows)
{
    // The current row is read before the append and set again afterwards, so the cursor stays
    // where the user left it.
    const int current = grid->currentRow();
    grid->model()->appendRowSet(rows);
    if (current >= 0)
        grid->setCurrentRow(current);
}

void TGoodsStatForm::placeGrid(TDataGrid *grid)
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    // Adding the tree to the splitter moves it out of wherever it was. The tree starts 180 wide,
    // and the grid takes any extra width.
    split->addWidget(tvCategory);
    split->addWidget(grid);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});
    content->addWidget(split, 1);
}

void TGoodsStatForm::printGrid(TDataGrid *grid, const QString &salesTitle, const QString &purchaseTitle)
{
    // An empty grid prints nothing.
    if (grid->model()->recordCount() == 0)
        return;
    TGridPrintOptions o;
    o.title = isPurchase() ? purchaseTitle : salesTitle;
    o.headerLeft = periodText();
    o.orientation = QPageLayout::Landscape;
    PrintPreviewGrid(this, grid, o);
}
