/*
 * Builds a table widget from a source model, a sorting and filtering proxy, a main view and a
 * narrower view of the frozen left columns laid over it, a footer, and an optional detail panel
 * hung under one row. The constructor's steps must run in this order: the views exist before they
 * are set up and wired, and the footer is made last, so layoutOverlays returns early until then.
 * Public calls name rows as source records (model rows), and proxyRowOf and recordOf translate
 * them to shown rows. m_userWidths holds fixed widths per column; an entry of zero lets
 * autoSizeColumns, the grow handler and fitFooterTexts size that column from its content.
 */
#include "DataGrid.h"
#include "GridParts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Room a cell needs for `text`: the style's text margins, the grid line and a little air.
int cellWidthFor(const QWidget *view, const QFontMetrics &fm, const QString &text)
{
    // Example: a focus frame margin of 2 gives a margin of 3, so text 50 pixels wide needs 50 + 6
    // + 10 = 66 pixels.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return fm.horizontalAdvance(text) + 2 * margin + 10;
}

} // namespace

using namespace GridInternal;

TDataGrid::TDataGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new TGridModel(this))
    , m_proxy(new GridProxy(this))
{
    buildViews();
    setUpViews();
    wireViews();
    wireModel();
    buildLayout();
}

// The main view and, laid over its left edge, the view of the frozen columns; both show the
// same proxy and share one selection.
void TDataGrid::buildViews()
{
    // With dynamic sorting and filtering off, the proxy only re-sorts or re-filters when the grid
    // asks it to, so an edit does not move or hide the row being edited.
    m_proxy->setSourceModel(m_model);
    m_proxy->setDynamicSortFilter(false);

    m_view = new GridView(this, this);
    m_header = new GridHeader(this, false, m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_proxy);
    m_delegate = new GridDelegate(this, this);
    m_view->setItemDelegate(m_delegate);

    // The frozen view is a child of the main view, which lets updateFrozenGeometry place it over
    // the main view's left edge; stackUnder keeps the main viewport beneath it.
    m_frozen = new QTableView(m_view);
    m_frozenHeader = new GridHeader(this, true, m_frozen);
    m_frozen->setHorizontalHeader(m_frozenHeader);
    m_frozen->setModel(m_proxy);
    // Because the selection model is shared, the current cell and the selection are always the
    // same in both views.
    m_frozen->setSelectionModel(m_view->selectionModel());
    // A delegate talks to one view only: the frozen part gets its own.
    m_frozen->setItemDelegate(new GridDelegate(this, m_frozen));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->viewport()->installEventFilter(this);
    m_frozen->hide();
    m_view->viewport()->stackUnder(m_frozen);
}

void TDataGrid::setUpViews()
{
    for (QTableView *v : {static_cast<QTableView *>(m_view), m_frozen}) {
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setAlternatingRowColors(true);
        v->setWordWrap(false);
        v->setTabKeyNavigation(false);
        // Rows have a fixed height of the font height plus 6; only setRowHeight calls, such as the
        // one for the detail row, change a row's height.
        v->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        v->verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 4);
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->horizontalHeader()->setSortIndicatorShown(true);
        // Section -1 means no indicator is shown until a header is clicked.
        v->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // Both headers report to onSortIndicator, which copies the indicator onto the other header
        // while m_syncingSort is set.
        connect(v->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &TDataGrid::onSortIndicator);
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
            // The signal carries the source record, not the proxy row.
            if (i.isValid())
                emit rowDoubleClicked(recordOf(i.row()));
        });
    }
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

// Keeps the two views, the header widths and the footer in step.
void TDataGrid::wireViews()
{
    // Each scroll bar drives the other. setValue with an unchanged value emits nothing, so the
    // pair stops after one round.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A width change on the main header is copied to the frozen copy of a frozen column. It is
    // also stored in m_userWidths, which fixes that column against auto-sizing, unless
    // m_settingWidths shows the grid's own sizing code made the change.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (c < m_frozenLogicalEnd && m_frozen->columnWidth(c) != size)
            m_frozen->setColumnWidth(c, size);
        if (c < m_userWidths.size() && !m_settingWidths)
            m_userWidths[c] = size;
        updateFrozenGeometry();
        m_footer->update();
    });
    // A resize made in the frozen header is passed to the main view, whose sectionResized handler
    // then records the width.
    connect(m_frozenHeader, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (m_view->columnWidth(c) != size)
            m_view->setColumnWidth(c, size);
    });
    // Row heights follow the main view, including the taller row that carries the detail panel.
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this, [this](int r, int, int size) {
        m_frozen->setRowHeight(r, size);
    });
    // With a detail panel factory, a click on a row header toggles the panel for that row. It
    // opens when the panel is closed or shown for another record, and closes when it is already
    // shown for this record.
    connect(m_view->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int r) {
        if (!m_detailMake)
            return;
        const int rec = recordOf(r);
        const bool open = !(isDetailShown() && m_detailRecord == rec);
        setCurrentRow(rec);
        showDetail(open);
    });
    connect(m_view->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { m_footer->update(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDataGrid::onSelectionChanged);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDataGrid::onCurrentChanged);
}

void TDataGrid::wireModel()
{
    // A panel hangs under one shown row: anything that moves rows closes it first.
    connect(m_proxy, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { closeDetail(); });
    // The selection order holds record numbers that may not exist after a reset, so it is cleared.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        closeDetail();
        m_selectionOrder.clear();
    });
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { closeDetail(); });
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { closeDetail(); });
    // After a reset the column state is applied again (hidden columns, widths, frozen part,
    // footer), and onCurrentChanged reports a changed current record.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnState();
        onCurrentChanged();
    });
    // Lines typed into a document arrive one by one: a column fitted to the empty grid widens
    // for a longer amount instead of cutting it off.
    auto grow = [this](int first, int last) {
        // Widening only: hidden columns and columns with a fixed width are skipped, and no width
        // shrinks. At most 201 rows of a batch are measured, and a result above 360 is capped
        // there. Example: inserting 5000 rows at 0 measures rows 0 to 200 only.
        const auto &cols = m_model->columns();
        if (first < 0 || last < first)
            return;
        QFont boldFont = m_view->font();
        boldFont.setBold(true);
        const QFontMetrics bold(boldFont);
        last = qMin(last, first + 200);
        // Set so the sectionResized handler does not store these widths as fixed ones.
        m_settingWidths = true;
        for (int c = 0; c < cols.size(); ++c) {
            if ((c < m_userWidths.size() && m_userWidths[c] > 0) || !cols[c].visible)
                continue;
            int w = m_view->columnWidth(c);
            // r is a proxy row, so recordOf turns it into the model record before its text is
            // measured.
            for (int r = first; r <= last && r < m_proxy->rowCount(); ++r)
                w = qMax(w, cellWidthFor(m_view, bold, m_model->displayText(recordOf(r), c)));
            // Only Sum footers are measured here; autoSizeColumns and fitFooterTexts measure every
            // footer kind except None.
            if (cols[c].footer == TFooterKind::Sum && isFooterShown())
                w = qMax(w, cellWidthFor(m_view, bold, footerText(c)));
            w = qMin(w, 360);
            if (w > m_view->columnWidth(c)) {
                m_view->setColumnWidth(c, w);
                if (c < m_frozenLogicalEnd)
                    m_frozen->setColumnWidth(c, w);
            }
        }
        m_settingWidths = false;
        updateFrozenGeometry();
    };
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this,
            [grow](const QModelIndex &, int first, int last) { grow(first, last); });
    // dataChanged passes its top and bottom rows, so an edited cell can widen its column too.
    connect(m_proxy, &QAbstractItemModel::dataChanged, this,
            [grow](const QModelIndex &from, const QModelIndex &to) { grow(from.row(), to.row()); });
    // Inserted or removed rows change the counts, so the footer is invalidated and the current
    // record is checked again; that closes a detail panel whose record is no longer current.
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_proxy, sig, this, [this] {
            refreshFooter();
            onCurrentChanged();
        });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] {
        refreshFooter();
        onCurrentChanged();
    });
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, [this] { refreshFooter(); });
    // the whole result's count arrives after its first page
    connect(m_proxy, &QAbstractItemModel::headerDataChanged, this, [this] { refreshFooter(); });
}

void TDataGrid::buildLayout()
{
    // The footer is created after the views; until then m_footer is null, which layoutOverlays
    // checks.
    m_footer = new GridFooter(this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);
    m_footer->hide();
    // Focus given to the grid goes to the main view.
    setFocusProxy(m_view);
}

TDataGrid::~TDataGrid() = default;

QTableView *TDataGrid::view() const
{
    return m_view;
}

void TDataGrid::setColumns(const QList<TGridColumn> &columns)
{
    // Widths from the column definitions become fixed widths; a width of 0 leaves the column to
    // size itself from its content.
    m_userWidths = QList<int>(columns.size(), 0);
    for (int c = 0; c < columns.size(); ++c)
        m_userWidths[c] = columns[c].width;
    // Filters are keyed by column index, so they are cleared before the new columns reset the
    // model.
    m_proxy->filters.clear();
    m_model->setColumns(columns); // resets the model, which applies the column state
}

void TDataGrid::setRowSet(const RowSet &rows)
{
    m_model->setRowSet(rows);
    // When there are rows, the first row's cell in the first visible column in header order
    // becomes current.
    if (m_proxy->rowCount() > 0) {
        const QList<int> vis = visibleColumns();
        m_view->setCurrentIndex(m_proxy->index(0, vis.isEmpty() ? 0 : vis.first()));
    }
    refreshFooter();
}

void TDataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_proxy->readOnly = readOnly;
    // An editable grid starts editing on a double-click, the platform's edit key or any typed key.
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed);
    // Making a single-selection grid editable switches it to cell selection; a multi-selection
    // grid keeps whole-row selection.
    if (!readOnly && !m_multiSelect)
        setRowSelect(false);
    m_proxy->invalidate();
}

void TDataGrid::setRowSelect(bool wholeRow)
{
    m_rowSelect = wholeRow;
    // Multi-selection always selects whole rows; in single selection, wholeRow decides.
    const auto b = wholeRow || m_multiSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    m_view->setSelectionBehavior(b);
    m_frozen->setSelectionBehavior(b);
}

void TDataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    const auto m = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_view->setSelectionMode(m);
    m_frozen->setSelectionMode(m);
    setRowSelect(m_rowSelect);
    // Leaving multi-selection keeps only the current record selected and forgets the order in
    // which rows were selected.
    if (!on) {
        const int cur = currentRow();
        m_view->clearSelection();
        m_selectionOrder.clear();
        if (cur >= 0)
            setCurrentRow(cur);
    }
}

void TDataGrid::setAlternateRowColor(bool on, const QColor &tint)
{
    for (QTableView *v : {static_cast<QTableView *>(m_view), m_frozen}) {
        v->setAlternatingRowColors(on);
        if (tint.isValid()) {
            QPalette pal = v->palette();
            pal.setColor(QPalette::AlternateBase, tint);
            v->setPalette(pal);
        }
    }
}

void TDataGrid::setFrozenColumns(int visibleColumns)
{
    // This is a count of visible columns to freeze, not a column index; recomputeFrozen turns it
    // into a logical end.
    m_frozenVisible = qMax(0, visibleColumns);
    applyColumnState();
}

void TDataGrid::setShowRowNumbers(bool on)
{
    m_view->verticalHeader()->setVisible(on || m_detailMake);
    layoutOverlays();
}

void TDataGrid::setFooterVisible(bool on)
{
    // Values 1 and 0 force the footer on or off. isFooterShown also treats -1 as shown when the
    // model has a footer, a mode this setter does not set.
    m_footerMode = on ? 1 : 0;
    m_footer->setVisible(isFooterShown());
}

void TDataGrid::setFooterColor(const QColor &color)
{
    m_footer->color = color;
    m_footer->update();
}

void TDataGrid::setFooterBold(bool bold)
{
    m_footer->bold = bold;
    m_footer->update();
}

void TDataGrid::setSortable(bool on)
{
    m_sortable = on;
    for (QHeaderView *h : {static_cast<QHeaderView *>(m_header), static_cast<QHeaderView *>(m_frozenHeader)}) {
        h->setSectionsClickable(on);
        h->setSortIndicatorShown(on);
    }
    // Turning sorting off also drops the current sort, so the proxy returns to source order.
    if (!on)
        clearSort();
}

int TDataGrid::columnWidth(int column) const
{
    return m_view->columnWidth(column);
}

void TDataGrid::setColumnWidth(int column, int width)
{
    // A width set here fixes the column the same way a user resize does. A column outside the list
    // goes to the view only.
    if (column >= 0 && column < m_userWidths.size())
        m_userWidths[column] = width;
    m_view->setColumnWidth(column, width);
}

bool TDataGrid::isFooterShown() const
{
    return m_footerMode == 1 || (m_footerMode == -1 && m_model->hasFooter());
}

// The order matters here. The frozen end is computed before the frozen view hides its columns,
// fixed widths are applied under m_settingWidths, auto-sizing then fills the remaining columns,
// and the headers, layouts, footer and overlays follow the new widths.
void TDataGrid::applyColumnState()
{
    const auto &cols = m_model->columns();
    // When the sizes differ, for example when columns were set on the model directly, every fixed
    // width is dropped.
    if (m_userWidths.size() != cols.size())
        m_userWidths = QList<int>(cols.size(), 0);
    recomputeFrozen();
    m_settingWidths = true;
    for (int c = 0; c < cols.size(); ++c) {
        m_view->setColumnHidden(c, !cols[c].visible);
        // The frozen view shows only the visible columns that lie before the logical end.
        m_frozen->setColumnHidden(c, !cols[c].visible || c >= m_frozenLogicalEnd);
        if (m_userWidths[c] > 0) {
            m_view->setColumnWidth(c, m_userWidths[c]);
            m_frozen->setColumnWidth(c, m_userWidths[c]);
        }
    }
    m_settingWidths = false;
    autoSizeColumns();
    m_header->rebuildEditors();
    m_frozenHeader->rebuildEditors();
    m_header->updateGeometry();
    m_frozenHeader->updateGeometry();
    m_view->relayout();
    m_frozen->doItemsLayout();
    m_footer->setVisible(isFooterShown());
    refreshFooter();
    layoutOverlays();
}

void TDataGrid::autoSizeColumns()
{
    const auto &cols = m_model->columns();
    const QFontMetrics fm(m_view->font());
    // Bold cells and totals are wider than the plain text of the same digits.
    QFont boldFont = m_view->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    // Only the first 200 shown rows are measured, which bounds the cost for large sets.
    const int rows = qMin(m_proxy->rowCount(), 200);
    m_settingWidths = true;
    for (int c = 0; c < cols.size(); ++c) {
        if (c < m_userWidths.size() && m_userWidths[c] > 0)
            continue;
        const QString cap = cols[c].caption;
        const int bar = int(cap.indexOf(u'|'));
        // For a caption containing '|', only the text after the first bar is measured. Example:
        // "A|Total" is measured as the width of "Total" plus 24.
        int w = fm.horizontalAdvance(bar >= 0 ? cap.mid(bar + 1) : cap) + 24;
        for (int r = 0; r < rows; ++r)
            w = qMax(w, cellWidthFor(m_view, bold, m_model->displayText(recordOf(r), c)));
        if (cols[c].footer != TFooterKind::None && isFooterShown())
            w = qMax(w, cellWidthFor(m_view, bold, footerText(c)));
        if (cols[c].kind == TColumnKind::Check)
            w = qMax(w, 40);
        // Every auto-sized column ends up between 40 and 360 pixels wide, whatever its text.
        w = qBound(40, w, 360);
        m_view->setColumnWidth(c, w);
        if (c < m_frozenLogicalEnd)
            m_frozen->setColumnWidth(c, w);
    }
    m_settingWidths = false;
    updateFrozenGeometry();
}


void TDataGrid::recomputeFrozen()
{
    const auto &cols = m_model->columns();
    int seen = 0;
    int end = 0;
    if (m_frozenVisible > 0) {
        // Logical columns are walked until m_frozenVisible visible ones have been counted, and
        // hidden columns in between are included. Example: freezing 2 visible columns when column
        // 1 is hidden gives visible 0, hidden 1, visible 2, so the end is 3. With fewer visible
        // columns than requested, the end is the column count.
        for (int c = 0; c < cols.size() && seen < m_frozenVisible; ++c) {
            if (cols[c].visible)
                ++seen;
            end = c + 1;
        }
    }
    m_frozenLogicalEnd = end;
}

int TDataGrid::frozenWidth() const
{
    int w = 0;
    // Adds the main view's widths of the shown columns that lie before the frozen end.
    for (int c = 0; c < m_frozenLogicalEnd; ++c)
        if (!m_view->isColumnHidden(c))
            w += m_view->columnWidth(c);
    return w;
}

void TDataGrid::updateFrozenGeometry()
{
    // No frozen columns, or only hidden ones, hides the overlay.
    if (m_frozenLogicalEnd <= 0 || frozenWidth() == 0) {
        m_frozen->hide();
        return;
    }
    // x skips the frame and, when it is shown, the row-number header, so the overlay starts at the
    // first data column. Its height covers the header and the viewport but not the horizontal
    // scroll bar.
    const int x = m_view->frameWidth()
                  + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    m_frozen->setGeometry(x, m_view->frameWidth(), frozenWidth(),
                          m_view->viewport()->height() + m_view->horizontalHeader()->height());
    if (!m_frozen->isVisible())
        m_frozen->show();
    // The frozen view is raised over the main view, and the detail panel is raised after it so the
    // panel stays on top.
    m_frozen->raise();
    if (m_detailWidget)
        m_detailWidget->raise();
}

void TDataGrid::layoutOverlays()
{
    if (!m_frozen || !m_footer) // the views lay themselves out while the grid is being built
        return;
    updateFrozenGeometry();
    positionDetail();
    m_header->layoutEditors();
    m_frozenHeader->layoutEditors();
    m_footer->update();
}

void TDataGrid::refreshFooter()
{
    m_footer->invalidate();
}

void TDataGrid::fitFooterTexts()
{
    if (!isFooterShown())
        return;
    QFont boldFont = m_view->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const auto &cols = m_model->columns();
    bool changed = false;
    m_settingWidths = true;
    for (int c = 0; c < cols.size(); ++c) {
        // Widening only: columns with a fixed width, without a footer or hidden are skipped, and
        // the frozen geometry is updated only when some width grew.
        if ((c < m_userWidths.size() && m_userWidths[c] > 0) || cols[c].footer == TFooterKind::None
            || m_view->isColumnHidden(c))
            continue;
        const int w = cellWidthFor(m_view, bold, footerText(c));
        if (w > m_view->columnWidth(c)) {
            m_view->setColumnWidth(c, w);
            if (c < m_frozenLogicalEnd)
                m_frozen->setColumnWidth(c, w);
            changed = true;
        }
    }
    m_settingWidths = false;
    if (changed)
        updateFrozenGeometry();
}

QString TDataGrid::footerText(int column) const
{
    return m_footer->text(column);
}

QVariant TDataGrid::footerSum(const QString &field) const
{
    // A field that is a column sums that column over the shown rows. Any other field goes to the
    // model's sum over the shown rows, and with no shown rows a default Money is returned without
    // asking the model.
    const int c = m_model->columnOf(field);
    if (c >= 0)
        return m_model->sumColumn(c, viewRows());
    const QList<int> rows = viewRows();
    return rows.isEmpty() ? QVariant::fromValue(Money()) : m_model->sum(field, rows);
}

// Filter ----------------------------------------------------------------------------

void TDataGrid::setFilterRowVisible(bool on)
{
    if (on == m_filterVisible)
        return;
    m_filterVisible = on;
    closeDetail();
    if (!on && !m_proxy->filters.isEmpty()) {
        // A hidden filter row must not keep hiding rows the operator can no longer see why.
        m_proxy->clearFilters();
    }
    // The filter editors are rebuilt for the new state, and both headers and both views are laid
    // out again.
    m_header->rebuildEditors();
    m_frozenHeader->rebuildEditors();
    m_header->updateGeometry();
    m_frozenHeader->updateGeometry();
    m_view->relayout();
    m_frozen->doItemsLayout();
    refreshFooter();
    // Showing the row puts focus in its first editor; hiding it returns focus to the rows.
    if (on) {
        if (QLineEdit *e = m_header->firstEditor())
            e->setFocus();
    } else {
        m_view->setFocus();
    }
    emit filterRowToggled(on);
}

void TDataGrid::filterEdited(int column, const QString &text)
{
    // A new filter changes which rows are shown, so the detail panel is closed before the proxy
    // changes.
    closeDetail();
    m_proxy->setFilter(column, text);
    refreshFooter();
}

void TDataGrid::setFilterText(int column, const QString &text)
{
    // columnOf gives a negative column for an unknown field, which ends here without effect.
    if (column < 0 || column >= m_model->columnCount())
        return;
    // Both headers get the text, so a frozen column shows the same filter in either view.
    m_header->setEditorText(column, text);
    m_frozenHeader->setEditorText(column, text);
    filterEdited(column, text);
}

void TDataGrid::setFilterText(const QString &field, const QString &text)
{
    setFilterText(m_model->columnOf(field), text);
}

QString TDataGrid::filterText(int column) const
{
    return m_proxy->filters.value(column);
}

void TDataGrid::clearFilter()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_header->setEditorText(c, QString());
        m_frozenHeader->setEditorText(c, QString());
    }
    closeDetail();
    m_proxy->clearFilters();
    refreshFooter();
}

// Sorting ---------------------------------------------------------------------------

void TDataGrid::onSortIndicator(int column, Qt::SortOrder order)
{
    // m_syncingSort stops the re-entry that the second header's setSortIndicator below would
    // cause.
    if (m_syncingSort)
        return;
    if (!m_sortable)
        return;
    m_syncingSort = true;
    for (QHeaderView *h : {static_cast<QHeaderView *>(m_header), static_cast<QHeaderView *>(m_frozenHeader)})
        h->setSortIndicator(column, order);
    m_syncingSort = false;
    // The views keep row heights across a sort; the detail row must be short again first.
    closeDetail();
    // The current record is remembered and made current again at its new proxy row after the sort.
    const int cur = currentRow();
    m_proxy->sort(column, order);
    if (cur >= 0)
        setCurrentRow(cur);
}

void TDataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    const int c = m_model->columnOf(field);
    if (c < 0)
        return;
    const bool was = m_sortable;
    // Sorting is forced on for this call, so code can sort a grid the user cannot sort.
    m_sortable = true;
    m_header->setSortIndicator(c, order); // emits sortIndicatorChanged -> onSortIndicator
    // setSortIndicator emits nothing when the indicator is already there, so onSortIndicator is
    // called directly when the proxy's sort still differs.
    if (m_proxy->sortColumn() != c || m_proxy->sortOrder() != order)
        onSortIndicator(c, order);
    m_sortable = was;
}

void TDataGrid::clearSort()
{
    closeDetail();
    m_syncingSort = true;
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_frozenHeader->setSortIndicator(-1, Qt::AscendingOrder);
    m_syncingSort = false;
    // Column -1 returns the proxy to source order.
    m_proxy->sort(-1);
}

int TDataGrid::sortColumn() const
{
    return m_proxy->sortColumn();
}

Qt::SortOrder TDataGrid::sortOrder() const
{
    return m_proxy->sortOrder();
}

// Rows ------------------------------------------------------------------------------

int TDataGrid::proxyRowOf(int record) const
{
    // A record out of range gives -1. A record that is filtered out maps to an invalid index,
    // whose row is also -1.
    if (record < 0 || record >= m_model->rowCount())
        return -1;
    return m_proxy->mapFromSource(m_model->index(record, 0)).row();
}

int TDataGrid::recordOf(int proxyRow) const
{
    if (proxyRow < 0 || proxyRow >= m_proxy->rowCount())
        return -1;
    return m_proxy->mapToSource(m_proxy->index(proxyRow, 0)).row();
}

int TDataGrid::shownRowCount() const
{
    return m_proxy->rowCount();
}

QList<int> TDataGrid::viewRows() const
{
    QList<int> out;
    const int n = m_proxy->rowCount();
    out.reserve(n);
    for (int r = 0; r < n; ++r)
        out.append(recordOf(r));
    return out;
}

int TDataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? recordOf(i.row()) : -1;
}

void TDataGrid::setCurrentRow(int row)
{
    const int pr = proxyRowOf(row);
    if (pr < 0)
        return;
    // The current column is kept. When there is none, or it is hidden, the first visible column in
    // header order is used.
    int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    if (col < 0 || m_view->isColumnHidden(col)) {
        const QList<int> vis = visibleColumns();
        col = vis.isEmpty() ? 0 : vis.first();
    }
    const QModelIndex idx = m_proxy->index(pr, col);
    // The Rows flag selects the whole row in row or multi-selection mode; otherwise only the cell
    // is selected.
    m_view->selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect
                 | (m_rowSelect || m_multiSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    m_view->scrollTo(idx);
}

void TDataGrid::setCurrentCell(int row, const QString &field)
{
    const int pr = proxyRowOf(row);
    const int c = m_model->columnOf(field);
    if (pr < 0 || c < 0)
        return;
    const QModelIndex idx = m_proxy->index(pr, c);
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect
                                                       | (m_rowSelect ? QItemSelectionModel::Rows
                                                                      : QItemSelectionModel::NoUpdate));
    m_view->scrollTo(idx);
}

QList<int> TDataGrid::selectedRows() const
{
    QList<int> out;
    auto *sm = m_view->selectionModel();
    // Records come back in the order they were selected. Records no longer shown, or no longer
    // selected, are skipped, and no record is listed twice.
    for (int rec : m_selectionOrder) {
        const int pr = proxyRowOf(rec);
        if (pr >= 0 && sm->isRowSelected(pr, {}) && !out.contains(rec))
            out.append(rec);
    }
    // Rows selected in ways the order list did not see (select all) follow in shown order.
    for (const QModelIndex &i : sm->selectedRows()) {
        const int rec = recordOf(i.row());
        if (!out.contains(rec))
            out.append(rec);
    }
    // With nothing selected, the current record stands alone as the selection.
    if (out.isEmpty() && currentRow() >= 0)
        out.append(currentRow());
    return out;
}

void TDataGrid::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Indexes come per cell, so a record may appear many times. A deselected cell removes its
    // record only when no cell of that row is still selected, and contains keeps a record from
    // being added twice.
    for (const QModelIndex &i : deselected.indexes()) {
        const int rec = recordOf(i.row());
        if (!m_view->selectionModel()->isRowSelected(i.row(), {}))
            m_selectionOrder.removeAll(rec);
    }
    for (const QModelIndex &i : selected.indexes()) {
        const int rec = recordOf(i.row());
        if (!m_selectionOrder.contains(rec))
            m_selectionOrder.append(rec);
    }
}

void TDataGrid::onCurrentChanged()
{
    const int rec = currentRow();
    // The panel closes when the current record moves off the panel's record. currentRowChanged is
    // emitted only when the record really differs, which also lets the model-signal handlers call
    // this freely.
    if (isDetailShown() && rec != m_detailRecord)
        closeDetail();
    if (rec != m_lastCurrent) {
        m_lastCurrent = rec;
        emit currentRowChanged(rec);
    }
}

bool TDataGrid::anyEditable() const
{
    // True only when the grid is editable and at least one visible column is not read-only.
    if (m_readOnly)
        return false;
    for (const auto &c : m_model->columns())
        if (!c.readOnly && c.visible)
            return true;
    return false;
}

void TDataGrid::moveToNextEditable()
{
    const QModelIndex cur = m_view->currentIndex();
    if (!cur.isValid())
        return;
    QHeaderView *h = m_view->horizontalHeader();
    const int rows = m_proxy->rowCount();
    auto editableAt = [&](int r, int logical) {
        return !m_view->isColumnHidden(logical)
               && (m_proxy->flags(m_proxy->index(r, logical)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    };
    // The search goes in visual order from the cell after the current one to the end of its row,
    // then along each following row from visual column 0, and stops at the first shown cell
    // flagged editable or checkable. Example: at visual column 3 of row 5 it tries columns 4 and
    // on in row 5, then 0 and on in row 6. When no such cell exists, nothing moves.
    int r = cur.row();
    int v = h->visualIndex(cur.column()) + 1;
    for (; r < rows; ++r, v = 0) {
        for (; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (editableAt(r, logical)) {
                const QModelIndex idx = m_proxy->index(r, logical);
                m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
                m_view->scrollTo(idx);
                return;
            }
        }
    }
}

QList<int> TDataGrid::visibleColumns() const
{
    QList<int> out;
    QHeaderView *h = m_view->horizontalHeader();
    // Returns logical indices in visual order, skipping hidden columns.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!m_view->isColumnHidden(logical))
            out.append(logical);
    }
    return out;
}

QString TDataGrid::columnCaption(int column) const
{
    return column >= 0 && column < m_model->columnCount() ? m_model->columns()[column].caption : QString();
}

// Detail panel ----------------------------------------------------------------------

void TDataGrid::setDetailPanel(std::function<QWidget *(int, QWidget *)> make, const QSize &size)
{
    // Closing first drops a panel made by the previous factory.
    closeDetail();
    m_detailMake = std::move(make);
    m_detailSize = size;
    // Clicks on row headers toggle the panel, so the headers are shown; clearing the factory does
    // not hide them again.
    if (m_detailMake)
        m_view->verticalHeader()->setVisible(true);
    layoutOverlays();
}

int TDataGrid::baseRowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

int TDataGrid::detailProxyRow() const
{
    return m_detailWidget ? proxyRowOf(m_detailRecord) : -1;
}

void TDataGrid::showDetail(bool on)
{
    if (!on) {
        closeDetail();
        return;
    }
    if (!m_detailMake)
        return;
    const int rec = currentRow();
    // A panel already shown for this record stays as it is; a panel for another record is closed
    // before a new one is made.
    if (rec < 0 || (m_detailWidget && m_detailRecord == rec))
        return;
    closeDetail();
    // The factory may return null to show nothing. The widget is reparented to the main view, and
    // closeDetail later deletes it.
    QWidget *w = m_detailMake(rec, m_view);
    if (!w)
        return;
    if (w->parentWidget() != m_view)
        w->setParent(m_view);
    w->setAutoFillBackground(true);
    m_detailRecord = rec;
    m_detailWidget = w;
    const int pr = proxyRowOf(rec);
    // The row grows by the panel's height, and positionDetail places the panel in that extra space
    // below the row's base height.
    m_view->setRowHeight(pr, baseRowHeight() + m_detailSize.height());
    m_view->scrollTo(m_proxy->index(pr, m_view->currentIndex().column()));
    w->show();
    positionDetail();
}

void TDataGrid::closeDetail()
{
    if (!m_detailWidget)
        return;
    const int pr = proxyRowOf(m_detailRecord);
    QWidget *w = m_detailWidget;
    m_detailWidget = nullptr;
    m_detailRecord = -1;
    // Focus inside the panel is moved to the main view before the panel is hidden and deleted.
    if (w->isAncestorOf(QApplication::focusWidget()))
        m_view->setFocus();
    w->hide();
    w->deleteLater();
    // The row's height is restored only when its record is still shown.
    if (pr >= 0)
        m_view->setRowHeight(pr, baseRowHeight());
}

void TDataGrid::positionDetail()
{
    if (!m_detailWidget)
        return;
    const int pr = proxyRowOf(m_detailRecord);
    if (pr < 0)
        return;
    QWidget *vp = m_view->viewport();
    // y is the row's top plus the base height, which is just under the row's own cells. The width
    // is capped at the viewport's width.
    const int y = vp->y() + m_view->rowViewportPosition(pr) + baseRowHeight();
    const QRect r(vp->x(), y, qMin(m_detailSize.width(), vp->width()), m_detailSize.height());
    m_detailWidget->setGeometry(r);
    // Any part of the panel outside the viewport, scrolled above or below it, is masked off; a
    // panel wholly out of view is hidden.
    const QRect vis = r.intersected(vp->geometry());
    if (vis.isEmpty()) {
        m_detailWidget->hide();
        return;
    }
    m_detailWidget->setMask(QRegion(vis.translated(-r.topLeft())));
    m_detailWidget->show();
    m_detailWidget->raise();
}

bool TDataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The frozen view never takes focus, so a press there hands focus to the main view without
    // consuming the press.
    if (watched == m_frozen->viewport() && event->type() == QEvent::MouseButtonPress) {
        m_view->setFocus();
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        // An edit of the filter row: Enter or Down goes back to the rows, F3 hides the row.
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Down) {
            m_view->setFocus();
            return true;
        }
        // F3 toggles the filter row only when m_filterByF3 is set, and then the key is consumed.
        if (ke->key() == Qt::Key_F3 && m_filterByF3) {
            toggleFilterRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
