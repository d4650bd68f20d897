/*
 * Base dialog of the stock report screens: a toolbar, the screen's own controls in body, and the
 * grid under them. A paged subclass shows its first page through showFirstPage, which records
 * whether more may follow. Scrolling to the bottom then calls readMore. Export, print and showing
 * the filter row call readAll first, so they see every row. Both reads go through readRows, which
 * asks readAfter for the rows after the last one loaded and appends them.
 */
#include "StockReportForm.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "pCommandUI.h"
#include "pFormGuard.h"

#include <QAction>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TStockReportForm::TStockReportForm(const QString &caption, QWidget *parent)
    : TBaseForm(parent), m_printTitle(caption)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(960, 620);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // These screens leave export and print to every operator who may open them.
    actExport = AddToolCommand(ToolBar, {QStringLiteral("导出EXCEL"), "actExport"});
    actPrint = AddToolCommand(ToolBar, {QStringLiteral("打印"), "actPrint"});
    ToolBar->addSeparator();
    actClose = AddToolCommand(ToolBar, {QStringLiteral("关闭窗口"), "actClose"});
    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setShowRowNumbers(true);
    DBGridEh1->setAlternateRowColor(true);
    DBGridEh1->setFooterColor(QColor(255, 255, 160));
    auto *root = new QVBoxLayout(this);
    root->setMenuBar(ToolBar);
    body = new QVBoxLayout;
    root->addLayout(body);
    root->addWidget(DBGridEh1, 1);
    connect(actExport, &QAction::triggered, this, [this] {
        // Export follows only when GuardSlot returns true for the read.
        if (GuardSlot(this, [this] { readAll(); }))
            ExportGrid(this, DBGridEh1, windowTitle());
    });
    connect(actPrint, &QAction::triggered, this, [this] {
        if (GuardSlot(this, [this] { readAll(); }))
            print();
    });
    connect(actClose, &QAction::triggered, this, &TStockReportForm::reject);
    // The filter row filters the rows in the grid: it needs all of them.
    connect(DBGridEh1, &TDataGrid::filterRowToggled, this, [this](bool visible) {
        if (visible)
            GuardSlot(this, [this] { readAll(); });
    });
    // a list read in pages reads on when the view is scrolled to its end
    connect(DBGridEh1->view()->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // Reading stops once m_more is false, so scrolling a complete list reads nothing.
        if (m_more && value >= DBGridEh1->view()->verticalScrollBar()->maximum())
            GuardSlot(this, [this] { readMore(); });
    });
}

bool TStockReportForm::showFirstPage(const RowSet &rows)
{
    DBGridEh1->setRowSet(rows);
    // With a page size of 500, 320 rows means the list is complete. Exactly 500 sets m_more, and
    // the next read may bring nothing.
    m_more = rows.count() >= m_pageSize;
    return m_more;
}

RowSet TStockReportForm::readAfter(int, int)
{
    // The empty default suits lists read at once, which never set m_more.
    return {};
}

bool TStockReportForm::readMore()
{
    return readRows(m_pageSize);
}

void TStockReportForm::readAll()
{
    readRows(0);
}

bool TStockReportForm::readRows(int limit)
{
    const int read = DBGridEh1->model()->recordCount();
    // readAfter needs the index of the last loaded row, so an empty grid reads nothing.
    if (!m_more || read == 0)
        return false;
    const RowSet rows = readAfter(read - 1, limit);
    // A limit of 0 reads the rest, so m_more ends false. A page that reaches its limit, even by
    // running over, leaves more possible.
    m_more = limit > 0 && rows.count() >= limit;
    const int current = DBGridEh1->currentRow();
    DBGridEh1->model()->appendRowSet(rows);
    // Reselects the row that was current before the append.
    if (current >= 0)
        DBGridEh1->setCurrentRow(current);
    // A full page followed by an empty read yields false.
    return !rows.isEmpty();
}

void TStockReportForm::print()
{
    TGridPrintOptions o;
    // The title starts as the caption; subclasses may change it with setPrintTitle.
    o.title = m_printTitle;
    PrintPreviewGrid(this, DBGridEh1, o);
}
