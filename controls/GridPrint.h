#pragma once
// Printing a grid as it is shown: the shown rows in the shown order, the visible columns with
// their titles, the footer row at the end, a page header and footer on every page.
#include "corepack_global.h"
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

class QPrinter;
class QWidget;
class TDataGrid;

struct TGridPrintOptions {
    QString title;        // centred in the page header
    QString headerLeft;   // left in the page header, e.g. the period of a report
    QString footerText;   // centred in the page footer, above a double line
    bool fitToPageWidth = true; // scale the columns to the printable width
    QMarginsF marginsMm{10, 10, 10, 10};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool pageNumbers = true; // "第 n 页 共 m 页" at the right of the page footer
};

// Shows the print preview (from which the operator prints).
COREPACK_EXPORT void PrintPreviewGrid(QWidget *parent, TDataGrid *grid, const TGridPrintOptions &options);
// Prints on a set-up printer (a PDF file printer in tests); returns the number of pages.
COREPACK_EXPORT int PrintGrid(QPrinter *printer, TDataGrid *grid, const TGridPrintOptions &options);
