/*
 * Builds the goods browser (a category tree beside a search row over a read-only grid) and drives
 * its paged reading. load runs the first page of a search through m_query, keeps it in m_last and
 * sets m_more when the page came back full. readMore then asks for the next page, starting at the
 * grid's record count, whenever the grid's scroll bar reaches its end. Every query runs under
 * GuardSlot, so a failed read is shown and the rows already listed stay.
 */
#include "pGoodsBrowser.h"

#include "DataGrid.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TGoodsBrowser::TGoodsBrowser(QWidget *parent)
    : QWidget(parent)
{
    // The widgets must exist before wireSignals connects to them.
    buildPanels();
    wireSignals();
}

void TGoodsBrowser::buildPanels()
{
    auto *treeGroup = new QGroupBox(QStringLiteral("商品类别"));
    m_tree = new QTreeWidget(treeGroup);
    m_tree->setObjectName(QStringLiteral("TV"));
    m_tree->setHeaderHidden(true);
    auto *tl = new QVBoxLayout(treeGroup);
    tl->addWidget(m_tree);

    auto *listGroup = new QGroupBox(QStringLiteral("商品资料"));
    m_search = new QLineEdit(listGroup);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("请输入商品编号、条码、名称、简码"));
    m_search->setProperty("ownEnter", true);
    m_search->installEventFilter(this);
    m_queryButton = new QPushButton(QStringLiteral("查询"), listGroup);
    m_queryButton->setObjectName(QStringLiteral("btnQuery"));
    // Enter in the search box runs search through returnPressed; the button does not also act as a
    // default button.
    m_queryButton->setAutoDefault(false);
    auto *searchLabel = new QLabel(QStringLiteral("查询内容："), listGroup);
    searchLabel->setBuddy(m_search);
    m_searchRow = new QHBoxLayout;
    m_searchRow->addWidget(searchLabel);
    m_searchRow->addWidget(m_search, 1);
    m_searchRow->addWidget(m_queryButton);

    m_grid = new TDataGrid(listGroup);
    m_grid->setReadOnly(true);
    auto *ll = new QVBoxLayout(listGroup);
    ll->addLayout(m_searchRow);
    ll->addWidget(m_grid, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(treeGroup);
    split->addWidget(listGroup);
    split->setStretchFactor(1, 1);
    // Starting widths only; the stretch factor gives later extra width to the goods list.
    split->setSizes({200, 700});
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(split);
}

void TGoodsBrowser::wireSignals()
{
    connect(m_queryButton, &QPushButton::clicked, this, [this] { search(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showCategory(item); });
    // The next page is read when the last rows come into sight.
    connect(m_grid->view()->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        if (m_more && value >= m_grid->view()->verticalScrollBar()->maximum())
            readMore();
    });
}

void TGoodsBrowser::loadCategories()
{
    m_tree->clear();
    // A failed read is shown, but the tree is still built under "所有类别" from whatever
    // CategoryRows() holds.
    GuardSlot(this, [] { LoadCategoryRows(DBOperator()); });
    m_root = new QTreeWidgetItem(m_tree, {QStringLiteral("所有类别")});
    // Top-level categories are the rows whose parent id is "0".
    FillCategoryTree(QStringLiteral("0"), m_root);
    m_root->setExpanded(true);
    m_tree->setCurrentItem(m_root);
}

void TGoodsBrowser::showAll()
{
    load({QString(), QString(), {}});
}

void TGoodsBrowser::search()
{
    load({m_search->text(), QString(), {}});
    m_search->selectAll();
}

void TGoodsBrowser::showCategory(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The top node has no parent, so it sends an empty id (every category); the search text stays
    // as typed.
    load({m_search->text(), node->parent() ? node->data(0, CategoryIdRole).toString() : QString(), {}});
}

bool TGoodsBrowser::load(const TGoodsSearch &search)
{
    if (!m_query)
        return false;
    // Read before setRowSet replaces the rows, so the same goods item can be found again
    // afterwards.
    const QString current = m_keepCurrent ? currentKey() : QString();
    TGoodsSearch first = search;
    first.Page = {0, m_pageSize};
    RowSet rows;
    if (!GuardSlot(this, [&] { rows = m_query(first); }))
        return false;
    m_last = first;
    // With a page size of 200, a page of 200 rows means there may be more, and a page of 150 means
    // there are none. A page size of 0 never reads more.
    m_more = m_pageSize > 0 && rows.rows.size() >= m_pageSize;
    m_grid->setRowSet(rows);
    // The total is asked for only while pages remain; otherwise the grid already holds every row.
    if (m_more && m_count) {
        int total = -1;
        if (GuardSlot(this, [&] { total = m_count(first); }))
            m_grid->model()->setResultCount(total);
    }
    if (!current.isEmpty()) {
        const int row = m_grid->model()->findRow(m_keyField, current);
        if (row >= 0)
            m_grid->setCurrentRow(row);
    }
    // With 200 rows read and a total of 950, this reports 950.
    emit loaded(qMax(m_grid->model()->recordCount(), m_grid->model()->resultCount()));
    return true;
}

QString TGoodsBrowser::currentKey() const
{
    const int row = m_grid->currentRow();
    return row < 0 ? QString() : m_grid->model()->text(row, m_keyField).trimmed();
}

bool TGoodsBrowser::readMore()
{
    if (m_fetching || !m_more || !m_query)
        return false;
    m_fetching = true;
    const int before = m_grid->model()->recordCount();
    TGoodsSearch next = m_last;
    // The offset is the count of rows already held: after 400 rows it asks for {400, 200}.
    next.Page = {m_grid->model()->recordCount(), m_pageSize};
    RowSet rows;
    if (GuardSlot(this, [&] { rows = m_query(next); })) {
        m_more = rows.rows.size() >= m_pageSize;
        const int current = m_grid->currentRow();
        m_grid->model()->appendRowSet(rows);
        // Appending may move the current row; it is put back where the operator left it.
        if (current >= 0 && m_grid->currentRow() != current)
            m_grid->setCurrentRow(current);
    } else {
        // After a failure, no more pages are read until the next load.
        m_more = false;
    }
    m_fetching = false;
    return m_grid->model()->recordCount() > before;
}

bool TGoodsBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease))
        QTimer::singleShot(0, m_search, [e = m_search] { e->selectAll(); });
    return QWidget::eventFilter(watched, event);
}
