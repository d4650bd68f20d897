#pragma once
// The data grid of every list and document screen: a table view over a TGridModel with
// captions in one or two levels, display formats, a footer row of sums and counts, a filter
// row (F3), sorting by title click, alternate row tint, frozen leading columns, whole-row
// and multi-row selection, row colours by rule and a detail panel under the current row.
//
// Rows are addressed by their index in the model (the "record"), whatever the sort order
// or filter shows; viewRows() gives the records in the order the grid shows them.
#include "corepack_global.h"
#include "GridModel.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>

class QTableView;
class QSortFilterProxyModel;
class QItemSelection;

namespace GridInternal {
class GridView;
class GridHeader;
class GridFooter;
class GridProxy;
class GridDelegate;
} // namespace GridInternal

class COREPACK_EXPORT TDataGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool filterRowVisible READ isFilterRowVisible WRITE setFilterRowVisible)
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)

public:
    explicit TDataGrid(QWidget *parent = nullptr);
    ~TDataGrid() override;

    TGridModel *model() const { return m_model; }
    QTableView *view() const;

    // Columns and data ---------------------------------------------------------------
    void setColumns(const QList<TGridColumn> &columns);
    // Loads a query result; sort order and filter stay, the first shown row becomes current.
    void setRowSet(const RowSet &rows);
    // Grid-wide read-only switch on top of the columns' own flags (default true).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Looks ------------------------------------------------------------------------
    void setRowSelect(bool wholeRow);          // default true
    void setMultiSelect(bool on);              // Ctrl/Shift pick several rows; implies whole-row
    bool isMultiSelect() const { return m_multiSelect; }
    void setAlternateRowColor(bool on, const QColor &tint = {}); // default on
    void setFrozenColumns(int visibleColumns); // leading columns that stay when scrolling sideways
    int frozenColumns() const { return m_frozenVisible; }
    void setShowRowNumbers(bool on);           // record-number column at the left
    void setFooterVisible(bool on);            // default: shown when a column has a footer
    void setFooterColor(const QColor &color);
    void setFooterBold(bool bold);
    void setSortable(bool on);                 // default true: title click sorts
    void setRowColorRule(std::function<QColor(int row)> rule) { m_model->setRowColorRule(std::move(rule)); }
    void setCellStyleRule(std::function<void(int row, int column, TCellStyle &)> rule)
    {
        m_model->setCellStyleRule(std::move(rule));
    }
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    // Filter row -------------------------------------------------------------------
    // A line of edits under the titles; a row is shown when every non-empty edit matches
    // its cell: plain text is found anywhere in the cell text (any case); "=x", "<>x",
    // ">x", ">=x", "<x", "<=x" compare numbers as numbers and other text as text.
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const { return m_filterVisible; }
    void toggleFilterRow() { setFilterRowVisible(!m_filterVisible); }
    void setFilterByF3(bool on) { m_filterByF3 = on; } // default true, while the grid has focus
    void setFilterText(int column, const QString &text);
    void setFilterText(const QString &field, const QString &text);
    QString filterText(int column) const;
    void clearFilter();

    // Sorting ----------------------------------------------------------------------
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // Rows -------------------------------------------------------------------------
    int shownRowCount() const;
    QList<int> viewRows() const;               // records in the order shown
    int currentRow() const;                    // record, -1 when none
    void setCurrentRow(int row);
    void setCurrentCell(int row, const QString &field);
    QVariant currentValue(const QString &field) const { return m_model->value(currentRow(), field); }
    // Selected records in the order they were picked (the current one when nothing is).
    QList<int> selectedRows() const;

    // Footer -----------------------------------------------------------------------
    bool isFooterShown() const;
    QString footerText(int column) const;      // as shown, over the shown rows
    QVariant footerSum(const QString &field) const; // Money for money columns

    // Detail panel -----------------------------------------------------------------
    // `make` builds the panel for a record; it opens under the current row (Ctrl+Down or a
    // click on the row's number) and closes with Ctrl+Up, Esc or when the current row changes.
    void setDetailPanel(std::function<QWidget *(int row, QWidget *parent)> make, const QSize &size);
    void showDetail(bool on);
    bool isDetailShown() const { return m_detailWidget != nullptr; }
    QWidget *detailWidget() const { return m_detailWidget; }

    // Visible columns in the order shown.
    QList<int> visibleColumns() const;
    QString columnCaption(int column) const;

signals:
    void currentRowChanged(int row);
    void rowActivated(int row);      // Enter on a read-only grid
    void rowDoubleClicked(int row);
    void deleteKeyPressed();
    void filterRowToggled(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridInternal::GridView;
    friend class GridInternal::GridHeader;
    friend class GridInternal::GridFooter;
    friend class GridInternal::GridDelegate;

    void buildViews();
    void setUpViews();
    void wireViews();
    void wireModel();
    void buildLayout();
    void applyColumnState();
    void autoSizeColumns();
    void layoutOverlays();
    void updateFrozenGeometry();
    int frozenWidth() const;
    int frozenLogicalEnd() const { return m_frozenLogicalEnd; }
    void recomputeFrozen();
    void refreshFooter();
    // Widens the columns whose footer text no longer fits (a whole result's count or sum
    // arrives after the first page), so a footer is never cut.
    void fitFooterTexts();
    int proxyRowOf(int record) const;
    int recordOf(int proxyRow) const;
    void moveToNextEditable();
    bool anyEditable() const;
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onCurrentChanged();
    void onSortIndicator(int column, Qt::SortOrder order);
    void closeDetail();
    void positionDetail();
    int baseRowHeight() const;
    int detailProxyRow() const;
    void filterEdited(int column, const QString &text);

    TGridModel *m_model;
    GridInternal::GridProxy *m_proxy;
    GridInternal::GridView *m_view = nullptr;
    QTableView *m_frozen = nullptr;
    GridInternal::GridHeader *m_header = nullptr;
    GridInternal::GridHeader *m_frozenHeader = nullptr;
    GridInternal::GridFooter *m_footer = nullptr;
    GridInternal::GridDelegate *m_delegate = nullptr;

    bool m_readOnly = true;
    bool m_rowSelect = true;
    bool m_multiSelect = false;
    bool m_filterVisible = false;
    bool m_filterByF3 = true;
    bool m_sortable = true;
    int m_footerMode = -1; // -1 auto, 0 off, 1 on
    int m_frozenVisible = 0;
    int m_frozenLogicalEnd = 0;
    bool m_syncingSort = false;
    bool m_settingWidths = false;
    int m_lastCurrent = -1;
    QList<int> m_selectionOrder;
    QList<int> m_userWidths; // widths set by the user or the screen; 0 = automatic

    std::function<QWidget *(int, QWidget *)> m_detailMake;
    QSize m_detailSize;
    QPointer<QWidget> m_detailWidget;
    int m_detailRecord = -1;
};
