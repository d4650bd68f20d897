#pragma once
// How a filled template becomes pages: the fixed layout resolution, the document font, the
// page set-up of a printer and the painting of pages. Shared by the report, its preview and
// its designer; not used elsewhere.
#include "Report.h"

#include <QFont>
#include <QTextDocument>
#include <memory>

class QPaintDevice;
class QPrinter;

namespace ReportInternal {

// Templates are laid out at 96 dots per inch whatever the screen or printer, so a template
// looks the same in the designer, the preview, on paper and in a PDF; painting scales to
// the printer's resolution.
constexpr double LayoutDpi = 96.0;

inline double mmToPx(double mm) { return mm / 25.4 * LayoutDpi; }
inline double pxToMm(double px) { return px / LayoutDpi * 25.4; }

QPaintDevice *layoutDevice();
QFont documentFont();

// What preview, print and PDF work from: the page HTML, its page set-up and where its
// images are found.
struct Prepared {
    QString html;
    TReportPage page;
    QString title;
    QString baseDir;
};

Prepared prepare(const TReport &report);
std::unique_ptr<QTextDocument> makeDocument(const Prepared &p);
double contentWidthPx(const TReportPage &page);
void applyPageSetup(QPrinter *printer, const Prepared &p);
bool paintDocument(QPrinter *printer, const Prepared &p, int copies);
bool exportPdf(const QString &path, const Prepared &p);

// A preview window as large as asked, but never beyond the screen it opens on (a shop's
// 1366 x 768 screen with its panel), centred there.
void FitPreviewToScreen(QWidget &dialog, QSize wanted);

} // namespace ReportInternal
