/*
 * Turns a report into printed pages. prepare() renders the report into a Prepared, holding the
 * HTML, the page set-up read from the template's page metas, the title and the image folder.
 * makeDocument() lays that HTML out at the fixed LayoutDpi. applyPageSetup() sizes the printer,
 * and paintDocument() then reads the printer's page layout back to cut the document into pages and
 * draw the footers, so the two must run in that order. exportPdf() prints to a file and then
 * patches the file's text maps. Page count, preview, printing and PDF export all go through
 * prepare().
 */
#include "ReportLayout.h"

#include "MsgBox.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

namespace ReportInternal {

// A 1 x 1 image whose dots per metre give LayoutDpi: 96 / 0.0254 = 3779.5, rounded to 3780. Fonts
// are measured on it, so layout never depends on the screen or printer resolution. It is built
// once and shared.
QPaintDevice *layoutDevice()
{
    // Built once on first call and kept for the life of the program; callers get a pointer to this
    // one image.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(LayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(LayoutDpi / 0.0254));
        return image;
    }();
    return &device;
}

// Latin and Chinese text in one line from two different fonts sit on different baselines and
// make table rows uneven (and split across pages), so documents use a font that has both.
// Unshaped glyphs keep digits next to letters ("CG2405180101") copyable from a PDF: the
// shaped variants of this font have no character code to map back to.
QFont documentFont()
{
    // The first installed family from the list, looked up once. If none is installed, the family
    // stays empty and the font keeps the default family.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *name : {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                                 "Microsoft YaHei", "SimSun"})
            if (installed.contains(QLatin1String(name)))
                return QString::fromLatin1(name);
        return QString();
    }();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(10);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The paint device is set before setHtml so the layout is measured at LayoutDpi. Margins are zero
// because page margins come from the printer's page layout. The caller owns the returned document.
std::unique_ptr<QTextDocument> makeDocument(const Prepared &p)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(layoutDevice());
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(documentFont());
    // The trailing slash makes relative image paths resolve inside baseDir rather than beside it.
    if (!p.baseDir.isEmpty())
        doc->setBaseUrl(QUrl::fromLocalFile(p.baseDir + u'/'));
    doc->setHtml(p.html);
    return doc;
}

double contentWidthPx(const TReportPage &page)
{
    // Page width less left and right margins, in layout pixels: 210 mm less 10 mm on each side is
    // 190 mm, 190 / 25.4 * 96 = 718.1 px. The 10 px floor keeps the layout going when the margins
    // are wider than the page.
    return std::max(mmToPx(page.width - page.margins.left() - page.margins.right()), 10.0);
}

void applyPageSetup(QPrinter *printer, const Prepared &p)
{
    const TReportPage &page = p.page;
    double height = page.height;
    // An auto-height page, such as a roll, is laid out at content width, and its height becomes
    // the content plus the margins: 378 px of content is 100 mm, plus 10 + 10 mm margins and 2 mm
    // slack gives 122 mm.
    if (page.autoHeight) {
        auto doc = makeDocument(p);
        doc->setTextWidth(contentWidthPx(page));
        // Slack for the rounding of page sizes to whole points, so a roll never spills onto
        // a second page.
        height = pxToMm(doc->size().height()) + page.margins.top() + page.margins.bottom() + 2;
        // At least 20 mm, so an empty document still gets a page.
        height = std::max(height, 20.0);
    }
    const double w = page.width;
    const QPageLayout::Orientation orientation =
        w > height ? QPageLayout::Landscape : QPageLayout::Portrait;
    // QPageSize is built from the short side first, and the orientation carries which side is the
    // width. ExactMatch keeps a computed roll height as it is; FuzzyMatch lets a size close to a
    // standard one, such as 210 x 297, match that standard.
    const QPageSize size(QSizeF(std::min(w, height), std::max(w, height)), QPageSize::Millimeter,
                         QString(), page.autoHeight ? QPageSize::ExactMatch : QPageSize::FuzzyMatch);
    const QPageLayout layout(size, orientation, page.margins, QPageLayout::Millimeter);
    // When the whole layout is refused, size, orientation and margins are set one by one, so size
    // and orientation still take effect.
    if (!printer->setPageLayout(layout)) {
        // The printer's hardware margins are wider than the template asks for.
        printer->setPageSize(size);
        printer->setPageOrientation(orientation);
        printer->setPageMargins(page.margins, QPageLayout::Millimeter);
    }
    printer->setDocName(p.title);
}

// Paints `copies` sets of all pages; a copies value below 1 paints one set. Returns false when the
// printable area is empty, the painter cannot start or a new page fails.
bool paintDocument(QPrinter *printer, const Prepared &p, int copies)
{
    // The printable area in inches times LayoutDpi gives the page's content size in layout pixels,
    // which is what the document is split by.
    const QRectF area = printer->pageLayout().paintRect(QPageLayout::Inch);
    const double w = area.width() * LayoutDpi;
    const double h = area.height() * LayoutDpi;
    if (w <= 0 || h <= 0)
        return false;
    auto doc = makeDocument(p);
    doc->setPageSize(QSizeF(w, h));
    // At least one page, so an empty document still prints a sheet.
    const int pages = std::max(1, doc->pageCount());
    // The footer goes in the bottom margin, so a zero bottom margin means no footer is drawn.
    const double footerHeight = printer->pageLayout().margins(QPageLayout::Inch).bottom() * LayoutDpi;

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // Layout pixels to printer dots: at 1200 dpi each layout pixel is 12.5 dots.
    const double scale = printer->resolution() / LayoutDpi;
    bool first = true;
    // Every page after the very first, across all copies, starts with newPage(), so copies follow
    // one another in one job.
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int i = 0; i < pages; ++i) {
            if (!first && !printer->newPage())
                return false;
            first = false;
            painter.save();
            painter.scale(scale, scale);
            painter.save();
            // Page i is drawn by shifting the document up by i page heights and clipping to that
            // slice, so each sheet shows only its own part.
            painter.translate(0, -i * h);
            doc->drawContents(&painter, QRectF(0, i * h, w, h));
            painter.restore();
            // The footer text comes from the template's page-footer meta. [TotalPages] and [Page]
            // are replaced without regard to case, so "[page] / [totalpages]" on page 2 of 3
            // prints "2 / 3".
            if (!p.page.footer.isEmpty() && footerHeight > 0) {
                QString text = p.page.footer;
                text.replace(QLatin1String("[TotalPages]"), QString::number(pages), Qt::CaseInsensitive);
                text.replace(QLatin1String("[Page]"), QString::number(i + 1), Qt::CaseInsensitive);
                QFont font = doc->defaultFont();
                font.setPixelSize(12);
                painter.setFont(font);
                // Drawn just below the content area, centred, at most 24 px high even with a wider
                // bottom margin.
                painter.drawText(QRectF(0, h, w, std::min(footerHeight, 24.0)),
                                 Qt::AlignCenter, text);
            }
            painter.restore();
        }
    }
    return painter.end();
}

namespace {

bool isRadical(uint c)
{
    return c >= 0x2E80 && c <= 0x2FDF; // CJK radicals supplement and Kangxi radicals
}

// The ideograph a radical stands for in the documents: the one the document font draws with
// the same glyph, else its compatibility form.
char16_t ideographOf(char16_t radical)
{
    // Built once from the document font. For each radical the font draws with a real glyph (glyph
    // 0 is the font's missing-glyph entry), it looks through the two ideograph blocks in ascending
    // order for a code with the same glyph and keeps the first one found. An invalid font leaves
    // the map empty, so only the normalisation below applies.
    static const QHash<char16_t, char16_t> byGlyph = [] {
        QHash<char16_t, char16_t> out;
        const QRawFont raw = QRawFont::fromFont(documentFont());
        if (!raw.isValid())
            return out;
        QString radicals;
        for (uint c = 0x2E80; c <= 0x2FDF; ++c)
            radicals += QChar(char16_t(c));
        const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
        QMultiHash<quint32, char16_t> wanted;
        for (qsizetype i = 0; i < radicalGlyphs.size() && i < radicals.size(); ++i)
            if (radicalGlyphs[i] != 0)
                wanted.insert(radicalGlyphs[i], radicals[i].unicode());
        // The lowest ideograph of a shared glyph, as the engine would have found it had the
        // radicals not come first.
        for (const auto &[from, to] : {std::pair<uint, uint>{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}}) {
            QString block;
            for (uint c = from; c <= to; ++c)
                block += QChar(char16_t(c));
            const QList<quint32> glyphs = raw.glyphIndexesForString(block);
            for (qsizetype i = 0; i < glyphs.size() && i < block.size(); ++i)
                for (const char16_t r : wanted.values(glyphs[i]))
                    if (!out.contains(r))
                        out.insert(r, block[i].unicode());
        }
        return out;
    }();
    if (const auto it = byGlyph.constFind(radical); it != byGlyph.cend())
        return *it;
    // Fallback for radicals with no shared glyph: compatibility normalisation. The result is used
    // only when it is a single character that is not itself a radical; otherwise the radical comes
    // back unchanged and the caller leaves it alone.
    const QString k = QString(QChar(radical)).normalized(QString::NormalizationForm_KC);
    return k.size() == 1 && !isRadical(k[0].unicode()) ? k[0].unicode() : radical;
}

// The PDF engine names each embedded glyph after the lowest code point that reaches it in the
// font's character map, and CJK fonts draw a radical and its ideograph with one glyph: "文"
// would be read back from the file as the Kangxi radical "⽂", which no search finds. The text
// maps (ToUnicode) of the written file are put right in place; every code keeps its four hex
// digits, so no offset in the file moves.
void restoreIdeographs(QByteArray &pdf)
{
    // Matches exactly four hex digits between angle brackets, so only 16-bit codes are looked at;
    // longer codes, such as surrogate pairs, do not match and stay as they are.
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    qsizetype from = 0;
    while (true) {
        const qsizetype begin = pdf.indexOf("beginbfrange", from);
        if (begin < 0)
            return;
        const qsizetype end = pdf.indexOf("endbfrange", begin);
        if (end < 0)
            return;
        from = end;
        // Each bfrange section is read line by line, starting after the line that holds
        // "beginbfrange" and stopping at "endbfrange". from moves past each section so the next
        // search finds the next one.
        qsizetype lineStart = pdf.indexOf('\n', begin) + 1;
        while (lineStart > 0 && lineStart < end) {
            qsizetype lineEnd = pdf.indexOf('\n', lineStart);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            const QString line = QString::fromLatin1(pdf.mid(lineStart, lineEnd - lineStart));
            // "<first> <last> <code>" or "<first> <last> [<code> ...]": the two glyph numbers
            // stay; a run of glyphs on consecutive codes has no single code to put right.
            QList<QRegularExpressionMatch> codes;
            for (auto it = hex.globalMatch(line); it.hasNext();)
                codes << it.next();
            // In each line the first two codes are glyph numbers and any further codes are text
            // codes. A single text code after two different glyph numbers stands for consecutive
            // codes, so that line is left alone.
            const bool run = codes.size() == 3 && !line.contains(u'[') && codes[0].captured(1) != codes[1].captured(1);
            for (qsizetype i = 2; i < codes.size() && !run; ++i) {
                const char16_t code = char16_t(codes[i].captured(1).toUShort(nullptr, 16));
                if (!isRadical(code))
                    continue;
                const char16_t real = ideographOf(code);
                if (real == code)
                    continue;
                // The new code is padded to four hex digits, so the replacement has the same
                // length, and lineStart, lineEnd and end stay valid after the change.
                const QByteArray digits = QByteArray::number(uint(real), 16).rightJustified(4, '0');
                pdf.replace(lineStart + codes[i].capturedStart(1), 4, digits);
            }
            lineStart = lineEnd + 1;
        }
    }
}

} // namespace

// Any existing file is removed first. After printing, the file is read back, its text maps are
// patched in memory and written over it at offset 0. Since the patch never changes the length, no
// truncation is needed, and a size mismatch fails the export.
bool exportPdf(const QString &path, const Prepared &p)
{
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    applyPageSetup(&printer, p);
    if (!paintDocument(&printer, p, 1))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray pdf = f.readAll();
    const qsizetype size = pdf.size();
    restoreIdeographs(pdf);
    if (pdf.size() != size || !f.seek(0) || f.write(pdf) != size)
        return false;
    // An empty output file counts as failure even when every step before it succeeded.
    return size > 0;
}

// When rendering fails, the HTML is the error page and the page set-up stays the default one, so
// an error prints on a default page. baseDir is left empty without a template path, and
// makeDocument then sets no base URL.
Prepared prepare(const TReport &report)
{
    Prepared p;
    const TReportResult r = report.Render();
    if (r.ok()) {
        p.html = r.html;
        p.page = TReportPage::fromTemplate(report.TemplateText());
    } else {
        p.html = TReport::ErrorPageHtml(report.TemplatePath(), r, report.TemplateText());
    }
    p.title = report.DocumentTitle();
    if (!report.TemplatePath().isEmpty())
        p.baseDir = QFileInfo(report.TemplatePath()).absolutePath();
    return p;
}

} // namespace ReportInternal

using namespace ReportInternal;

namespace {

// A number with an optional unit of mm, cm or in; millimetres when no unit is given. "2.5cm" gives
// 25 and "1in" gives 25.4. Signs, a leading dot and other units fail and set *ok to false.
double parseLength(const QString &text, bool *ok)
{
    static const QRegularExpression re(QStringLiteral(R"re(^\s*([0-9]+(?:\.[0-9]+)?)\s*(mm|cm|in)?\s*$)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    *ok = m.hasMatch();
    if (!*ok)
        return 0;
    double v = m.captured(1).toDouble();
    const QString unit = m.captured(2).toLower();
    if (unit == QLatin1String("cm"))
        v *= 10;
    else if (unit == QLatin1String("in"))
        v *= 25.4;
    return v;
}

// The content of <meta name="..." content="..."> (either attribute order), or a null string.
QString metaContent(const QString &text, const QString &name)
{
    // Each meta tag is checked in order, and the first one whose trimmed name matches without
    // regard to case and that has a content attribute wins. A matching tag with no content is
    // skipped. Values may be in single or double quotes.
    static const QRegularExpression metaRe(QStringLiteral(R"re(<meta\b[^>]*>)re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attrRe(QStringLiteral(R"re(\b(name|content)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto it = metaRe.globalMatch(text); it.hasNext();) {
        const QString tag = it.next().captured(0);
        QString metaName, content;
        bool hasContent = false;
        for (auto a = attrRe.globalMatch(tag); a.hasNext();) {
            const auto m = a.next();
            // Group 2 holds a double-quoted value and group 3 a single-quoted one; only one of
            // them takes part in a match.
            const QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
            if (m.captured(1).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
                metaName = value;
            } else {
                content = value;
                hasContent = true;
            }
        }
        if (hasContent && metaName.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return content;
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------

TReportPage TReportPage::fromTemplate(const QString &templateText)
{
    // The page-footer meta gives the footer. The page meta is a list of "key: value" parts split
    // on ";", for example "width: 210mm; height: auto; margin: 10mm 5mm". Parts are applied in
    // order, so a later width or size overrides an earlier one. Unknown keys, parts with no colon
    // and bad lengths are ignored.
    TReportPage page;
    page.footer = metaContent(templateText, QStringLiteral("page-footer"));
    const QString spec = metaContent(templateText, QStringLiteral("page"));
    if (spec.isEmpty())
        return page;
    bool landscape = false;
    for (const QString &part : spec.split(u';', Qt::SkipEmptyParts)) {
        const int colon = part.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = part.left(colon).trimmed().toLower();
        const QString value = part.mid(colon + 1).trimmed().toLower();
        bool ok = false;
        if (key == QLatin1String("width")) {
            const double v = parseLength(value, &ok);
            if (ok && v > 0)
                page.width = v;
        } else if (key == QLatin1String("height")) {
            if (value == QLatin1String("auto")) {
                page.autoHeight = true;
            } else {
                const double v = parseLength(value, &ok);
                if (ok && v > 0)
                    page.height = v;
            }
        } else if (key == QLatin1String("size")) {
            // Each recognised paper name sets both width and height in millimetres. The word
            // "landscape" only sets a flag, which is applied after all parts are read.
            const QStringList words = value.split(u' ', Qt::SkipEmptyParts);
            for (const QString &word : words) {
                if (word == QLatin1String("a4")) { page.width = 210; page.height = 297; }
                else if (word == QLatin1String("a5")) { page.width = 148; page.height = 210; }
                else if (word == QLatin1String("b5")) { page.width = 176; page.height = 250; }
                else if (word == QLatin1String("landscape")) landscape = true;
            }
        } else if (key == QLatin1String("margin")) {
            QList<double> v;
            // Reading stops at the first word that is not a length, and the lengths read so far
            // are used. "10mm x 5mm" therefore counts as one value.
            for (const QString &w : value.split(u' ', Qt::SkipEmptyParts)) {
                const double len = parseLength(w, &ok);
                if (!ok)
                    break;
                v << len;
            }
            // Follows the CSS shorthand order: one value for all sides; two for top/bottom and
            // left/right; three for top, left/right and bottom; four for top, right, bottom and
            // left. QMarginsF takes left, top, right, bottom.
            if (v.size() == 1)
                page.margins = QMarginsF(v[0], v[0], v[0], v[0]);
            else if (v.size() == 2)
                page.margins = QMarginsF(v[1], v[0], v[1], v[0]);
            else if (v.size() == 3)
                page.margins = QMarginsF(v[1], v[0], v[1], v[2]);
            else if (v.size() >= 4)
                page.margins = QMarginsF(v[3], v[0], v[1], v[2]);
        }
    }
    // Landscape swaps the sides only when the page is taller than wide, so "size: a4 landscape"
    // gives 297 x 210 mm.
    if (landscape && page.width < page.height)
        std::swap(page.width, page.height);
    return page;
}

int TReport::PageCount() const
{
    const Prepared p = prepare(*this);
    // An auto-height page grows to fit its content, so it is always one page.
    if (p.page.autoHeight)
        return 1;
    auto doc = makeDocument(p);
    // The page height less top and bottom margins, with the same 10 px floor as the width, so the
    // count matches how paintDocument splits pages.
    doc->setPageSize(QSizeF(contentWidthPx(p.page),
                            std::max(mmToPx(p.page.height - p.page.margins.top() - p.page.margins.bottom()), 10.0)));
    return std::max(1, doc->pageCount());
}

void TReport::ShowPreview(QWidget *parent) const
{
    const Prepared p = prepare(*this);
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set up before the dialog opens, so the preview starts on the template's page
    // size.
    applyPageSetup(&printer, p);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(p.title.isEmpty() ? QStringLiteral("打印预览")
                                            : QStringLiteral("打印预览 - %1").arg(p.title));
    FitPreviewToScreen(dialog, QSize(1000, 760));
    // p is captured by reference; this is fine because exec() below blocks until the dialog
    // closes, while p is still alive.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&p](QPrinter *target) { paintDocument(target, p, 1); });
    // The export action goes on the first toolbar found in the dialog; if there is none, the
    // preview has no PDF button.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("导出PDF"));
        pdf->setObjectName(QStringLiteral("exportPdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &p] {
            QString path = QFileDialog::getSaveFileName(
                &dialog, QStringLiteral("导出PDF"),
                QDir::home().filePath(TReport::PdfFileName(p.title)),
                QStringLiteral("PDF 文件 (*.pdf)"));
            if (path.isEmpty())
                return;
            // A name typed without the extension gets ".pdf" added, so the file is written where
            // the user expects it.
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            if (!exportPdf(path, p))
                ShowError(&dialog, QStringLiteral("导出PDF失败：%1").arg(path));
        });
    }
    dialog.exec();
}

// The named printer is used only if it is installed here. Copies below 1 become 1. The page set-up
// is applied before the optional dialog, so the dialog shows the template's page. Cancelling the
// dialog returns false without printing.
bool TReport::Print(const QString &printerName, int copies, bool showDialog, QWidget *parent) const
{
    const Prepared p = prepare(*this);
    QPrinter printer(QPrinter::HighResolution);
    // A receipt printer that is not installed here falls back to the default printer rather
    // than losing the receipt.
    if (!printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printerName))
        printer.setPrinterName(printerName);
    printer.setCopyCount(std::max(1, copies));
    applyPageSetup(&printer, p);
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    // If the printer handles copies itself, the pages are painted once; otherwise they are painted
    // copyCount times. copyCount is read after the dialog, so a number chosen there is used.
    const int loops = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    return paintDocument(&printer, p, loops) && printer.printerState() != QPrinter::Error;
}

bool TReport::ExportPdf(const QString &path) const
{
    return exportPdf(path, prepare(*this));
}

namespace ReportInternal {

// The parent's screen is used when there is a parent, otherwise the dialog's own screen, then the
// primary screen. With no screen at all the dialog just takes the wanted size.
void FitPreviewToScreen(QWidget &dialog, QSize wanted)
{
    const QScreen *screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : dialog.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        dialog.resize(wanted);
        return;
    }
    const QRect avail = screen->availableGeometry();
    // Room for the window frame and title bar, which resize() does not count.
    const QSize room = avail.size() - QSize(16, 48);
    dialog.resize(wanted.boundedTo(room));
    // The extra 32 px moves the window up by half a title bar, so the frame and the window
    // together sit centred.
    dialog.move(avail.center() - QPoint(dialog.width() / 2, (dialog.height() + 32) / 2));
}

} // namespace ReportInternal

// Backslash, slash, colon, star, question mark, double quote, angle brackets, bar and control
// characters each become "_". "A/B: 1" gives "A_B_ 1.pdf", and an empty or blank title gives
// "report.pdf".
QString TReport::PdfFileName(const QString &title)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = title.trimmed();
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("report");
    return name + QStringLiteral(".pdf");
}

