#pragma once
// What the four stock report screens share: the tool bar with export, print and close, a
// read-only grid with row numbers, alternate rows and a yellow footer, and the export.
#include "BaseForm.h"

class QAction;
class RowSet;
class QToolBar;
class QVBoxLayout;
class TDataGrid;

class TStockReportForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TStockReportForm(const QString &caption, QWidget *parent = nullptr);

    TDataGrid *Grid() const { return DBGridEh1; }
    // A list read in pages: the next page, when the view is scrolled to its end; false when
    // none is left or it could not be read.
    bool readMore();
    // The rows not read yet, in one statement: export, print and the filter row take the whole
    // list. A list read at once has nothing to read.
    void readAll();
    void setPageSize(int rows) { m_pageSize = rows; }

protected:
    // A list read in pages gives the rows after the grid's row `lastRow` (the last one read):
    // `limit` of them, or all the rest (0).
    virtual RowSet readAfter(int lastRow, int limit);
    int pageSize() const { return m_pageSize; }
    // Shows the first page of a list read in pages; true when it is full, so more may come
    // (the caller then sets the footer of the whole list).
    bool showFirstPage(const RowSet &rows);
    // The grid's printout: the default shows the grid's print preview with this title.
    virtual void print();
    QString printTitle() const { return m_printTitle; }
    void setPrintTitle(const QString &title) { m_printTitle = title; }

    QToolBar *ToolBar;
    QAction *actExport;
    QAction *actPrint;
    QAction *actClose;
    QVBoxLayout *body; // the screen's own controls go above the grid
    TDataGrid *DBGridEh1;

private:
    bool readRows(int limit);

    QString m_printTitle;
    bool m_more = false;
    int m_pageSize = 500;
};
