#pragma once
// What the four stock report screens share: the tool bar with export, print and close, a
// read-only grid with row numbers, alternate rows and a yellow footer, and the export.
#include "BaseForm.h"

#include <functional>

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
    // Reads the rows of a list read in pages that are not read yet, in one statement: export,
    // print and the filter row take the whole list. A list read at once has nothing to read.
    virtual void readAll() {}

protected:
    // For a list read in pages: `readMore` reads the next one when the view is scrolled to
    // its end, while `more` says there is one.
    void readPagesOnScroll(const std::function<bool()> &more, const std::function<void()> &readMore);
    // Adds a further page of rows to the grid, keeping its current row.
    void appendPage(const RowSet &rows);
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
    QString m_printTitle;
};
