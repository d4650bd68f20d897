/*
 * Prints or previews a TDataGrid by painting its shown rows, in their shown order, and its visible
 * columns onto printer pages. PrintGrid and PrintPreviewGrid both apply the options' orientation
 * and margins through setUp and then give the printer to paint; the preview calls paint again on
 * each paintRequested. paint takes the column widths in screen pixels and scales the painter so
 * those widths fill the page width or keep a 96-dpi size. It then works out how many rows fit on a
 * page and draws each page: header band, column titles (two levels when any caption has a bar),
 * rows, the footer row after the last row, and the page footer band. It returns the page count, or
 * 0 when the painter cannot begin.
 */
#include "GridPrint.h"
#include "DataGrid.h"
#include "GridModel.h"
#include "ReportLayout.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>

namespace {

void setUp(QPrinter *printer, const TGridPrintOptions &o)
{
    printer->setPageOrientation(o.orientation);
    printer->setPageMargins(o.marginsMm, QPageLayout::Millimeter);
}

// Fills only when a background is given and always draws a hairline frame (pen width 0). Text is
// clipped to the cell with 3 units of padding on each side. save/restore keeps the colour and bold
// changes from reaching the next cell.
void drawCell(QPainter &p, const QRectF &r, const QString &text, int align, const QColor &bg = {},
              const QColor &fg = {}, bool bold = false)
{
    if (bg.isValid())
        p.fillRect(r, bg);
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(r);
    if (text.isEmpty())
        return;
    p.save();
    p.setClipRect(r);
    if (fg.isValid())
        p.setPen(fg);
    if (bold) {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
    }
    p.drawText(r.adjusted(3, 0, -3, 0), align | Qt::TextSingleLine, text);
    p.restore();
}

int paint(QPrinter *printer, TDataGrid *grid, const TGridPrintOptions &o)
{
    const TGridModel *m = grid->model();
    const QList<int> cols = grid->visibleColumns();
    const QList<int> rows = grid->viewRows();
    QList<double> widths;
    double total = 0;
    for (int c : cols) {
        // Each column prints at least 20 units wide, so a zero-width column still gets a cell.
        widths << qMax(20, grid->columnWidth(c));
        total += widths.last();
    }
    // With no visible columns total is 0, and 1 keeps the scale below finite.
    if (total <= 0)
        total = 1;

    QPainter p;
    if (!p.begin(printer))
        return 0;
    const QRectF pageRect = printer->pageLayout().paintRectPixels(printer->resolution());
    // Column widths are screen pixels; the page is drawn in those units, scaled to the paper.
    const double s = o.fitToPageWidth ? pageRect.width() / total : printer->resolution() / 96.0;
    // lw and lh are the page size in the scaled units, so all later layout is in screen-pixel
    // units: a 4000-pixel printable width with columns totalling 800 gives s = 5 and lw = 800.
    const double lw = pageRect.width() / s;
    const double lh = pageRect.height() / s;
    p.scale(s, s);

    // One Chinese font for every character: with the printer's default font the Chinese
    // glyphs came from a fallback font and sat below the Latin baseline.
    QFont body = ReportInternal::documentFont();
    body.setPixelSize(12);
    QFont titleFont = body;
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    p.setFont(body);

    // When any visible caption has a bar, every column's title area is two rows high, and a
    // caption without a bar spans both rows.
    bool twoLevels = false;
    for (int c : cols)
        if (m->columns()[c].caption.contains(u'|'))
            twoLevels = true;
    const double rowH = 20;
    const double headerBand = (o.title.isEmpty() && o.headerLeft.isEmpty()) ? 0 : 34;
    const double footerBand = (o.footerText.isEmpty() && !o.pageNumbers) ? 0 : 28;
    const double titleRows = rowH * (twoLevels ? 2 : 1);
    const bool footerRow = grid->isFooterShown();
    // For example, lh = 1000 with both bands and two title rows gives (1000 - 34 - 28 - 40) / 20 =
    // 44.9, so 44 rows per page. The minimum of 1 keeps each page making progress on a very short
    // page.
    const int perPage = qMax(1, int(std::floor((lh - headerBand - footerBand - titleRows) / rowH)));
    // The footer row counts as one more line, so it can fall alone on a last page. 89 lines at 44
    // per page round up to 3 pages. An empty grid still prints one page of titles.
    const int lines = int(rows.size()) + (footerRow ? 1 : 0);
    const int pages = qMax(1, (lines + perPage - 1) / perPage);

    // Footer texts are read once for all pages, in the same order as cols.
    QStringList footers;
    if (footerRow)
        for (int c : cols)
            footers << grid->footerText(c);

    // line runs on across pages. Values below rows.size() are data rows, and the value equal to it
    // is the footer row.
    int line = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer->newPage();
        double y = 0;
        if (headerBand > 0) {
            p.setFont(titleFont);
            p.drawText(QRectF(0, 0, lw, headerBand - 6), Qt::AlignHCenter | Qt::AlignVCenter, o.title);
            p.setFont(body);
            p.drawText(QRectF(0, 0, lw, headerBand - 4), Qt::AlignLeft | Qt::AlignBottom, o.headerLeft);
            y = headerBand;
        }
        // Titles.
        double x = 0;
        for (int i = 0; i < cols.size();) {
            const QString cap = m->columns()[cols[i]].caption;
            const int bar = int(cap.indexOf(u'|'));
            // A column whose caption has no bar gets a single title cell of the full title height.
            if (!twoLevels || bar < 0) {
                drawCell(p, QRectF(x, y, widths[i], titleRows), bar >= 0 ? cap.mid(bar + 1) : cap,
                         Qt::AlignCenter, QColor(232, 232, 232), {}, true);
                x += widths[i];
                ++i;
                continue;
            }
            // Neighbouring columns with the same upper text are gathered. Their lower texts go in
            // the second row, then one upper cell spans their summed width. The first column
            // always matches itself, so gw is never 0.
            const QString upper = cap.left(bar);
            int j = i;
            double gw = 0;
            while (j < cols.size()) {
                const QString cj = m->columns()[cols[j]].caption;
                const int bj = int(cj.indexOf(u'|'));
                if (bj < 0 || cj.left(bj) != upper)
                    break;
                drawCell(p, QRectF(x + gw, y + rowH, widths[j], rowH), cj.mid(bj + 1), Qt::AlignCenter,
                         QColor(232, 232, 232), {}, true);
                gw += widths[j];
                ++j;
            }
            drawCell(p, QRectF(x, y, gw, rowH), upper, Qt::AlignCenter, QColor(232, 232, 232), {}, true);
            x += gw;
            i = j;
        }
        y += titleRows;
        // Rows, and the footer row after the last one.
        for (int k = 0; k < perPage && line < lines; ++k, ++line) {
            x = 0;
            if (line < rows.size()) {
                const int r = rows[line];
                for (int i = 0; i < cols.size(); ++i) {
                    const TCellStyle st = m->cellStyle(r, cols[i]);
                    // Alignment comes from the model. 0, when none is set, falls back to left.
                    const int align = m->data(m->index(r, cols[i]), Qt::TextAlignmentRole).toInt();
                    QString text = m->displayText(r, cols[i]);
                    // Check columns print a mark for a nonzero value instead of their display
                    // text.
                    if (m->columns()[cols[i]].kind == TColumnKind::Check)
                        text = m->cellValue(r, cols[i]).toInt() ? QStringLiteral("√") : QString();
                    drawCell(p, QRectF(x, y, widths[i], rowH), text, align ? align : int(Qt::AlignLeft | Qt::AlignVCenter),
                             st.background, st.foreground, st.bold);
                    x += widths[i];
                }
            } else {
                for (int i = 0; i < cols.size(); ++i) {
                    // In the footer row every cell is bold: Sum columns are right-aligned and the
                    // rest left. value(i) gives an empty text when a column has no footer.
                    const bool sum = m->columns()[cols[i]].footer == TFooterKind::Sum;
                    drawCell(p, QRectF(x, y, widths[i], rowH), footers.value(i),
                             int((sum ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter), {}, {}, true);
                    x += widths[i];
                }
            }
            y += rowH;
        }
        if (footerBand > 0) {
            // The page footer is anchored at the bottom of the page, however many rows the page
            // holds.
            const double fy = lh - footerBand;
            p.drawText(QRectF(0, fy, lw, 18), Qt::AlignHCenter | Qt::AlignVCenter, o.footerText);
            if (o.pageNumbers)
                p.drawText(QRectF(0, fy, lw, 18), Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages));
            // The double line under the footer text is drawn only when there is footer text.
            if (!o.footerText.isEmpty()) {
                p.setPen(QPen(Qt::black, 0));
                p.drawLine(QPointF(0, fy + 20), QPointF(lw, fy + 20));
                p.drawLine(QPointF(0, fy + 23), QPointF(lw, fy + 23));
            }
        }
    }
    p.end();
    return pages;
}

} // namespace

int PrintGrid(QPrinter *printer, TDataGrid *grid, const TGridPrintOptions &options)
{
    // A null printer or grid returns 0 pages before the printer is touched.
    if (!printer || !grid)
        return 0;
    setUp(printer, options);
    return paint(printer, grid, options);
}

void PrintPreviewGrid(QWidget *parent, TDataGrid *grid, const TGridPrintOptions &options)
{
    if (!grid)
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUp(&printer, options);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(options.title.isEmpty() ? QStringLiteral("打印预览")
                                               : QStringLiteral("打印预览 - %1").arg(options.title));
    // options is captured by reference. It stays alive because exec() runs the dialog, and every
    // repaint of the preview, before this function returns.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [grid, &options](QPrinter *pr) { paint(pr, grid, options); });
    ReportInternal::FitPreviewToScreen(dlg, QSize(900, 700));
    dlg.exec();
}
