#include "Report.h"

#include "Money.h"
#include "MsgBox.h"

#include <kainjow/mustache.hpp>

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace mu = kainjow::mustache;

namespace {

// Templates are laid out at 96 dots per inch whatever the screen or printer, so a template
// looks the same in the designer, the preview, on paper and in a PDF; painting scales to
// the printer's resolution.
constexpr double LayoutDpi = 96.0;

double mmToPx(double mm) { return mm / 25.4 * LayoutDpi; }
double pxToMm(double px) { return px / LayoutDpi * 25.4; }

QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(LayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(LayoutDpi / 0.0254));
        return image;
    }();
    return &device;
}

QString defaultAppPath()
{
    QString path;
    const QByteArray env = qgetenv("VONA_APPPATH");
    if (!env.isEmpty()) {
        path = QDir(QString::fromLocal8Bit(env)).absolutePath();
    } else {
        const QFileInfo exe(QStringLiteral("/proc/self/exe"));
        path = exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath()
                            : QCoreApplication::applicationDirPath();
    }
    return path.endsWith(u'/') ? path : path + u'/';
}

QString withSlash(const QString &path)
{
    if (path.isEmpty())
        return defaultAppPath();
    return path.endsWith(u'/') || path.endsWith(u'\\') ? path : path + u'/';
}

// Quantities and other plain numbers: at most four decimals, no trailing zeros.
QString numberText(double d, int maxDecimals = 4)
{
    if (!qIsFinite(d))
        return QString::number(d);
    QString s = QString::number(d, 'f', maxDecimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

std::string utf8(const QString &s) { return s.toStdString(); }

// Null and empty values are false, so {{#x}}..{{/x}} hides a part whose value is empty.
mu::data toData(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return mu::data(false);
    const int type = v.userType();
    if (type == qMetaTypeId<Money>())
        return mu::data(utf8(v.value<Money>().toFixed(2)));
    switch (type) {
    case QMetaType::Bool:
        return mu::data(v.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return mu::data(utf8(numberText(v.toDouble())));
    case QMetaType::QDate:
        return mu::data(utf8(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))));
    case QMetaType::QDateTime:
        return mu::data(utf8(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        mu::data list{mu::data::type::list};
        for (const QVariant &item : v.toList())
            list << toData(item);
        return list;
    }
    default:
        break;
    }
    const QString s = v.toString();
    return s.isEmpty() ? mu::data(false) : mu::data(utf8(s));
}

// HTML-escapes a value; its line breaks become <br/> (receipt titles, multi-line remarks).
std::string escapeHtml(const std::string &s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\r':
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += "<br/>";
            break;
        case '\n': out += "<br/>"; break;
        default: out += c;
        }
    }
    return out;
}

const QString MoneyHelper = QStringLiteral("_money");
const QString QtyHelper = QStringLiteral("_qty");
const QString IndexName = QStringLiteral("_index");

// Every name the template refers to in a tag, as written, once each.
QStringList tagNames(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"re(\{\{[{&#^/]?\s*([^{}!>=\s][^{}]*?)\s*\}?\}\})re"));
    QStringList names;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name != QLatin1String(".") && !names.contains(name))
            names << name;
    }
    return names;
}

QString translateMustacheError(const QString &message)
{
    static const QRegularExpression section(QStringLiteral(R"re(^(Unclosed|Unopened) section "(.*)"$)re"));
    const auto m = section.match(message);
    if (m.hasMatch()) {
        const QString name = m.captured(2);
        if (m.captured(1) == QLatin1String("Unclosed"))
            return QStringLiteral("区段“%1”没有结束标签 {{/%1}}").arg(name);
        return QStringLiteral("结束标签 {{/%1}} 前面没有对应的开始标签 {{#%1}}").arg(name);
    }
    if (message == QLatin1String("Unclosed tag"))
        return QStringLiteral("标签没有结束，缺少 “}}”");
    if (message == QLatin1String("Invalid set delimiter tag"))
        return QStringLiteral("分隔符设置标签无效");
    if (message.startsWith(QLatin1String("Lambda with render argument")))
        return QStringLiteral("“%1”和“%2”只能成对使用，例如 {{#%1}}{{nmoney}}{{/%1}}")
            .arg(MoneyHelper, QtyHelper);
    return message;
}

// The library reports a byte offset into the UTF-8 text; the operator needs a line.
TReportResult syntaxError(const std::string &message, const std::string &text)
{
    static const QRegularExpression at(QStringLiteral(R"re(^(.*) at (\d+)$)re"));
    TReportResult result;
    QString msg = QString::fromStdString(message);
    const auto m = at.match(msg);
    if (m.hasMatch()) {
        const size_t pos = std::min<size_t>(m.captured(2).toULongLong(), text.size());
        result.line = 1 + int(std::count(text.begin(), text.begin() + qsizetype(pos), '\n'));
        msg = m.captured(1);
    }
    result.error = translateMustacheError(msg);
    return result;
}

mu::data formatHelper(bool money)
{
    return mu::data(mu::lambda2{[money](const std::string &text, const mu::renderer &render) {
        const std::string inner = render(text);
        const QString s = QString::fromStdString(inner).trimmed();
        if (s.isEmpty())
            return inner;
        if (money) {
            if (const auto value = Money::parse(s))
                return utf8(value->toFixed(2));
            return inner;
        }
        bool ok = false;
        const double d = QString(s).remove(u',').toDouble(&ok);
        return ok ? utf8(numberText(d)) : inner;
    }});
}

QString htmlEscaped(const QString &s) { return s.toHtmlEscaped(); }

// Latin and Chinese text in one line from two different fonts sit on different baselines and
// make table rows uneven (and split across pages), so documents use a font that has both.
// Unshaped glyphs keep digits next to letters ("CG2405180101") copyable from a PDF: the
// shaped variants of this font have no character code to map back to.
QFont documentFont()
{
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

struct Prepared {
    QString html;
    TReportPage page;
    QString title;
    QString baseDir;
};

std::unique_ptr<QTextDocument> makeDocument(const Prepared &p)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(layoutDevice());
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(documentFont());
    if (!p.baseDir.isEmpty())
        doc->setBaseUrl(QUrl::fromLocalFile(p.baseDir + u'/'));
    doc->setHtml(p.html);
    return doc;
}

double contentWidthPx(const TReportPage &page)
{
    return std::max(mmToPx(page.width - page.margins.left() - page.margins.right()), 10.0);
}

void applyPageSetup(QPrinter *printer, const Prepared &p)
{
    const TReportPage &page = p.page;
    double height = page.height;
    if (page.autoHeight) {
        auto doc = makeDocument(p);
        doc->setTextWidth(contentWidthPx(page));
        // Slack for the rounding of page sizes to whole points, so a roll never spills onto
        // a second page.
        height = pxToMm(doc->size().height()) + page.margins.top() + page.margins.bottom() + 2;
        height = std::max(height, 20.0);
    }
    const double w = page.width;
    const QPageLayout::Orientation orientation =
        w > height ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QPageSize size(QSizeF(std::min(w, height), std::max(w, height)), QPageSize::Millimeter,
                         QString(), page.autoHeight ? QPageSize::ExactMatch : QPageSize::FuzzyMatch);
    const QPageLayout layout(size, orientation, page.margins, QPageLayout::Millimeter);
    if (!printer->setPageLayout(layout)) {
        // The printer's hardware margins are wider than the template asks for.
        printer->setPageSize(size);
        printer->setPageOrientation(orientation);
        printer->setPageMargins(page.margins, QPageLayout::Millimeter);
    }
    printer->setDocName(p.title);
}

bool paintDocument(QPrinter *printer, const Prepared &p, int copies)
{
    const QRectF area = printer->pageLayout().paintRect(QPageLayout::Inch);
    const double w = area.width() * LayoutDpi;
    const double h = area.height() * LayoutDpi;
    if (w <= 0 || h <= 0)
        return false;
    auto doc = makeDocument(p);
    doc->setPageSize(QSizeF(w, h));
    const int pages = std::max(1, doc->pageCount());
    const double footerHeight = printer->pageLayout().margins(QPageLayout::Inch).bottom() * LayoutDpi;

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const double scale = printer->resolution() / LayoutDpi;
    bool first = true;
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int i = 0; i < pages; ++i) {
            if (!first && !printer->newPage())
                return false;
            first = false;
            painter.save();
            painter.scale(scale, scale);
            painter.save();
            painter.translate(0, -i * h);
            doc->drawContents(&painter, QRectF(0, i * h, w, h));
            painter.restore();
            if (!p.page.footer.isEmpty() && footerHeight > 0) {
                QString text = p.page.footer;
                text.replace(QLatin1String("[TotalPages]"), QString::number(pages), Qt::CaseInsensitive);
                text.replace(QLatin1String("[Page]"), QString::number(i + 1), Qt::CaseInsensitive);
                QFont font = doc->defaultFont();
                font.setPixelSize(12);
                painter.setFont(font);
                painter.drawText(QRectF(0, h, w, std::min(footerHeight, 24.0)),
                                 Qt::AlignCenter, text);
            }
            painter.restore();
        }
    }
    return painter.end();
}

bool exportPdf(const QString &path, const Prepared &p)
{
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    applyPageSetup(&printer, p);
    if (!paintDocument(&printer, p, 1))
        return false;
    return QFileInfo(path).size() > 0;
}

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

// A modal editor: the template on the left, the filled page on the right, errors with their
// line under it. The preview follows the typing after a short pause.
class ReportDesigner : public QDialog {
public:
    ReportDesigner(TReport &report, QWidget *parent)
        : QDialog(parent), m_report(report), m_original(report.TemplateText())
    {
        setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(report.TemplatePath()).fileName()));
        resize(1200, 760);

        auto *bar = new QToolBar(this);
        QAction *save = bar->addAction(QStringLiteral("保存"));
        save->setShortcut(QKeySequence::Save);
        QAction *preview = bar->addAction(QStringLiteral("打印预览"));
        bar->addSeparator();
        QAction *close = bar->addAction(QStringLiteral("关闭"));

        m_edit = new QPlainTextEdit(this);
        m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_edit->setTabStopDistance(4 * m_edit->fontMetrics().horizontalAdvance(u' '));
        m_edit->setProperty("ownEnter", true);

        m_view = new QTextBrowser(this);
        m_view->setOpenLinks(false);
        m_view->document()->setDefaultFont(documentFont());
        m_view->setLineWrapMode(QTextEdit::FixedPixelWidth);
        m_error = new QLabel(this);
        m_error->setWordWrap(true);
        m_error->setStyleSheet(QStringLiteral("color: #c00000;"));
        m_error->setTextFormat(Qt::RichText);
        m_error->hide();
        m_position = new QLabel(this);

        auto *right = new QWidget(this);
        auto *rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        rightLayout->addWidget(m_view, 1);
        rightLayout->addWidget(m_error);

        auto *split = new QSplitter(this);
        split->addWidget(m_edit);
        split->addWidget(right);
        split->setSizes({600, 600});

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(bar);
        layout->addWidget(split, 1);
        layout->addWidget(m_position);

        m_timer.setSingleShot(true);
        m_timer.setInterval(300);
        connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
        connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
            m_dirty = true;
            updateTitle();
            m_timer.start();
        });
        connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, [this] {
            const QTextCursor c = m_edit->textCursor();
            m_position->setText(QStringLiteral("第 %1 行，第 %2 列")
                                    .arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
        });
        connect(m_error, &QLabel::linkActivated, this, [this](const QString &link) {
            goToLine(link.mid(5).toInt());
        });
        connect(save, &QAction::triggered, this, [this] { saveTemplate(); });
        connect(preview, &QAction::triggered, this, [this] {
            m_report.SetTemplateText(m_edit->toPlainText());
            m_report.ShowPreview(this);
        });
        connect(close, &QAction::triggered, this, &QDialog::reject);

        m_edit->setPlainText(m_original.isEmpty() ? skeleton() : m_original);
        m_dirty = m_original.isEmpty();
        updateTitle();
        refresh();
    }

    bool saved() const { return m_saved; }

    void reject() override
    {
        if (m_dirty) {
            QMessageBox box(QMessageBox::Question, SysHintTitle,
                            QStringLiteral("报表模板已修改，是否保存？"),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
            box.setDefaultButton(QMessageBox::Yes);
            const int answer = box.exec();
            if (answer == QMessageBox::Cancel)
                return;
            if (answer == QMessageBox::Yes && !saveTemplate())
                return;
        }
        // Whatever was typed but not saved does not stay in the report.
        m_report.SetTemplateText(m_saved ? m_savedText : m_original);
        QDialog::reject();
    }

    void refresh()
    {
        const QString text = m_edit->toPlainText();
        m_report.SetTemplateText(text);
        const TReportResult r = m_report.Render();
        const TReportPage page = r.ok() ? TReportPage::fromTemplate(text) : TReportPage();
        const int scroll = m_view->verticalScrollBar()->value();
        m_view->setLineWrapColumnOrWidth(int(contentWidthPx(page)));
        m_view->document()->setBaseUrl(
            QUrl::fromLocalFile(QFileInfo(m_report.TemplatePath()).absolutePath() + u'/'));
        m_view->setHtml(r.ok() ? r.html : TReport::ErrorPageHtml(m_report.TemplatePath(), r, text));
        m_view->verticalScrollBar()->setValue(scroll);
        if (r.ok()) {
            m_error->hide();
            m_error->clear();
        } else {
            m_error->setText(r.line > 0
                ? QStringLiteral("<a href=\"line:%1\">第 %1 行</a>：%2").arg(r.line).arg(htmlEscaped(r.error))
                : htmlEscaped(r.error));
            m_error->show();
        }
    }

    QString errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }
    QPlainTextEdit *editor() const { return m_edit; }
    QTextBrowser *view() const { return m_view; }

    bool saveTemplate()
    {
        const QString path = m_report.TemplatePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        const QString text = m_edit->toPlainText();
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            ShowError(this, QStringLiteral("保存报表模板失败：%1\n%2").arg(path, file.errorString()));
            return false;
        }
        m_saved = true;
        m_savedText = text;
        m_dirty = false;
        updateTitle();
        return true;
    }

private:
    void updateTitle()
    {
        const QString name = QFileInfo(m_report.TemplatePath()).fileName();
        setWindowTitle(QStringLiteral("报表设计 - %1%2").arg(name, m_dirty ? QStringLiteral(" *") : QString()));
    }

    void goToLine(int line)
    {
        const QTextBlock block = m_edit->document()->findBlockByNumber(line - 1);
        if (!block.isValid())
            return;
        QTextCursor c(block);
        m_edit->setTextCursor(c);
        m_edit->centerCursor();
        m_edit->setFocus();
    }

    QString skeleton() const
    {
        const QString title = QFileInfo(m_report.TemplatePath()).completeBaseName();
        return QStringLiteral(
                   "<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                   "<meta name=\"page\" content=\"width: 210mm; height: 297mm; margin: 10mm\">\n"
                   "</head>\n<body>\n<h2 align=\"center\">{{公司名称}}</h2>\n"
                   "<h3 align=\"center\">%1</h3>\n</body>\n</html>\n").arg(htmlEscaped(title));
    }

    TReport &m_report;
    QString m_original;
    QString m_savedText;
    QPlainTextEdit *m_edit = nullptr;
    QTextBrowser *m_view = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_position = nullptr;
    QTimer m_timer;
    bool m_dirty = false;
    bool m_saved = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TReportPage TReportPage::fromTemplate(const QString &templateText)
{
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
            const QStringList words = value.split(u' ', Qt::SkipEmptyParts);
            for (const QString &word : words) {
                if (word == QLatin1String("a4")) { page.width = 210; page.height = 297; }
                else if (word == QLatin1String("a5")) { page.width = 148; page.height = 210; }
                else if (word == QLatin1String("b5")) { page.width = 176; page.height = 250; }
                else if (word == QLatin1String("landscape")) landscape = true;
            }
        } else if (key == QLatin1String("margin")) {
            QList<double> v;
            for (const QString &w : value.split(u' ', Qt::SkipEmptyParts)) {
                const double len = parseLength(w, &ok);
                if (!ok)
                    break;
                v << len;
            }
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
    if (landscape && page.width < page.height)
        std::swap(page.width, page.height);
    return page;
}

TReport::TReport(const QString &appPath) : m_appPath(withSlash(appPath)) {}

QString TReport::ResolveTemplatePath(const QString &name, const QString &appPath)
{
    QString n = name.trimmed();
    n.replace(u'\\', u'/');
    if (QFileInfo(n).isAbsolute())
        return n;
    QString base = QFileInfo(n).fileName();
    static const QRegularExpression ext(QStringLiteral(R"re(\.(fr3|html?)$)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    base.remove(ext);
    const QDir dir(withSlash(appPath) + QStringLiteral("report"));
    QString found;
    const QStringList files = dir.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html"),
                                             QStringLiteral("*.HTM"), QStringLiteral("*.HTML")},
                                            QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString stem = QFileInfo(file).completeBaseName();
        if (stem == base)
            return dir.filePath(file);
        if (found.isEmpty() && stem.compare(base, Qt::CaseInsensitive) == 0)
            found = dir.filePath(file);
    }
    return found.isEmpty() ? dir.filePath(base + QStringLiteral(".htm")) : found;
}

bool TReport::LoadFromFile(const QString &name)
{
    m_path = ResolveTemplatePath(name, m_appPath);
    m_template.clear();
    m_loadError.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = file.exists()
            ? QStringLiteral("无法读取报表模板：%1（%2）").arg(m_path, file.errorString())
            : QStringLiteral("找不到报表模板：%1").arg(m_path);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_template = text;
    return true;
}

void TReport::SetTemplateText(const QString &text)
{
    m_template = text;
    m_loadError.clear();
}

void TReport::AddDataSet(const QString &name, const RowSet &rows)
{
    AddDataSet(name, rows.columns, rows.rows);
}

void TReport::AddDataSet(const QString &name, const QStringList &columns, const QList<QVariantList> &rows)
{
    for (DataSet &ds : m_dataSets) {
        if (ds.name == name) {
            ds.columns = columns;
            ds.rows = rows;
            return;
        }
    }
    m_dataSets.append({name, columns, rows});
}

void TReport::AddDataSet(const QString &name, const QObject *table)
{
    QStringList columns;
    QList<QVariantList> rows;
    if (table) {
        auto *obj = const_cast<QObject *>(table);
        const QMetaObject *mo = table->metaObject();
        if (mo->indexOfMethod("fields()") >= 0 && mo->indexOfMethod("recordCount()") >= 0
            && mo->indexOfMethod("value(int,QString)") >= 0) {
            int count = 0;
            QMetaObject::invokeMethod(obj, "fields", Qt::DirectConnection, Q_RETURN_ARG(QStringList, columns));
            QMetaObject::invokeMethod(obj, "recordCount", Qt::DirectConnection, Q_RETURN_ARG(int, count));
            for (int r = 0; r < count; ++r) {
                QVariantList row;
                for (const QString &field : std::as_const(columns)) {
                    QVariant v;
                    QMetaObject::invokeMethod(obj, "value", Qt::DirectConnection, Q_RETURN_ARG(QVariant, v),
                                              Q_ARG(int, r), Q_ARG(QString, field));
                    row << v;
                }
                rows << row;
            }
        } else if (auto *model = qobject_cast<const QAbstractItemModel *>(table)) {
            for (int c = 0; c < model->columnCount(); ++c)
                columns << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            for (int r = 0; r < model->rowCount(); ++r) {
                QVariantList row;
                for (int c = 0; c < model->columnCount(); ++c)
                    row << model->data(model->index(r, c), Qt::EditRole);
                rows << row;
            }
        }
    }
    AddDataSet(name, columns, rows);
}

void TReport::ClearDataSets() { m_dataSets.clear(); }

void TReport::SetVariable(const QString &name, const QVariant &value)
{
    for (auto &var : m_variables) {
        if (var.first == name) {
            var.second = value;
            return;
        }
    }
    m_variables.append({name, value});
}

void TReport::ClearVariables() { m_variables.clear(); }

void TReport::SetVariableProvider(std::function<QVariant(const QString &)> provider)
{
    m_provider = std::move(provider);
}

void TReport::SetCompanyInfo(const QString &name, const QString &address, const QString &tel,
                             const QString &receiptLines)
{
    SetVariable(QStringLiteral("公司名称"), name);
    SetVariable(QStringLiteral("公司地址"), address);
    SetVariable(QStringLiteral("公司电话"), tel);
    SetVariable(QStringLiteral("小票附言"), receiptLines.trimmed());
}

void TReport::SetCompanyInfo(const RowSet &companyInfo)
{
    if (companyInfo.isEmpty()) {
        SetCompanyInfo(QString(), QString(), QString(), QString());
        return;
    }
    SetCompanyInfo(companyInfo.text(0, QStringLiteral("companyname")),
                   companyInfo.text(0, QStringLiteral("address")),
                   companyInfo.text(0, QStringLiteral("tel")),
                   companyInfo.text(0, QStringLiteral("receiptlines")));
}

TReportResult TReport::Render() const
{
    if (!m_loadError.isEmpty())
        return {QString(), m_loadError, 0};

    const std::string text = utf8(m_template);
    mu::mustache tmpl{text};
    if (!tmpl.is_valid())
        return syntaxError(tmpl.error_message(), text);
    tmpl.set_custom_escape(&escapeHtml);

    const QStringList tags = tagNames(m_template);
    auto findSet = [&](const QString &n) -> const DataSet * {
        for (const DataSet &ds : m_dataSets)
            if (ds.name == n)
                return &ds;
        for (const DataSet &ds : m_dataSets)
            if (ds.name.compare(n, Qt::CaseInsensitive) == 0)
                return &ds;
        return nullptr;
    };
    auto findVar = [&](const QString &n) -> const QVariant * {
        for (const auto &var : m_variables)
            if (var.first == n)
                return &var.second;
        for (const auto &var : m_variables)
            if (var.first.compare(n, Qt::CaseInsensitive) == 0)
                return &var.second;
        return nullptr;
    };
    auto isColumn = [&](const QString &n) {
        for (const DataSet &ds : m_dataSets)
            for (const QString &c : ds.columns)
                if (c.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    };
    // A row answers to its column names as given, in lower case and as the template spells them.
    auto rowsOf = [&](const DataSet &ds) {
        QList<std::vector<std::string>> keys;
        for (const QString &c : ds.columns) {
            QStringList names{c, c.toLower()};
            for (const QString &t : tags)
                if (t.compare(c, Qt::CaseInsensitive) == 0)
                    names << t;
            names.removeDuplicates();
            std::vector<std::string> k;
            for (const QString &n : std::as_const(names))
                k.push_back(utf8(n));
            keys << k;
        }
        mu::data list{mu::data::type::list};
        for (qsizetype r = 0; r < ds.rows.size(); ++r) {
            mu::data row;
            const QVariantList &values = ds.rows[r];
            for (qsizetype c = 0; c < ds.columns.size(); ++c) {
                const mu::data value = toData(c < values.size() ? values[c] : QVariant());
                for (const std::string &k : keys[c])
                    row.set(k, value);
            }
            row.set(utf8(IndexName), mu::data(std::to_string(r + 1)));
            list << row;
        }
        return list;
    };

    mu::data root;
    root.set(utf8(MoneyHelper), formatHelper(true));
    root.set(utf8(QtyHelper), formatHelper(false));
    for (const auto &var : m_variables)
        root.set(utf8(var.first), toData(var.second));
    for (const DataSet &ds : m_dataSets)
        root.set(utf8(ds.name), rowsOf(ds));
    // Totals of a data set: {{<set>_count}} and {{<set>_sum.<column>}}, exact to 1/10000.
    auto sumsOf = [&](const DataSet &ds) {
        mu::data sums;
        for (qsizetype c = 0; c < ds.columns.size(); ++c) {
            Money total;
            for (const QVariantList &row : ds.rows)
                if (c < row.size())
                    total += Money::fromVariant(row[c]);
            const mu::data value(utf8(total.toString()));
            QStringList names{ds.columns[c], ds.columns[c].toLower()};
            for (const QString &t : tags) {
                const qsizetype dot = t.indexOf(u'.');
                if (dot > 0 && t.mid(dot + 1).compare(ds.columns[c], Qt::CaseInsensitive) == 0)
                    names << t.mid(dot + 1);
            }
            names.removeDuplicates();
            for (const QString &n : std::as_const(names))
                sums.set(utf8(n), value);
        }
        return sums;
    };
    static const QString SumSuffix = QStringLiteral("_sum");
    static const QString CountSuffix = QStringLiteral("_count");
    QStringList sumPrefixes;
    for (const QString &tag : tags) {
        if (tag == MoneyHelper || tag == QtyHelper || tag == IndexName)
            continue;
        if (const DataSet *ds = findSet(tag)) {
            if (ds->name != tag)
                root.set(utf8(tag), rowsOf(*ds));
            continue;
        }
        if (const qsizetype dot = tag.indexOf(u'.'); dot > 0) {
            const QString prefix = tag.left(dot);
            if (prefix.endsWith(SumSuffix, Qt::CaseInsensitive)) {
                if (const DataSet *ds = findSet(prefix.chopped(SumSuffix.size()))) {
                    if (!sumPrefixes.contains(prefix)) {
                        sumPrefixes << prefix;
                        root.set(utf8(prefix), sumsOf(*ds));
                    }
                    continue;
                }
            }
        }
        if (tag.endsWith(CountSuffix, Qt::CaseInsensitive)) {
            if (const DataSet *ds = findSet(tag.chopped(CountSuffix.size()))) {
                root.set(utf8(tag), mu::data(std::to_string(ds->rows.size())));
                continue;
            }
        }
        if (const QVariant *v = findVar(tag)) {
            root.set(utf8(tag), toData(*v));
            continue;
        }
        if (isColumn(tag) || !m_provider)
            continue;
        const QVariant v = m_provider(tag);
        if (v.isValid())
            root.set(utf8(tag), toData(v));
    }

    const std::string out = tmpl.render(root);
    if (!tmpl.is_valid())
        return syntaxError(tmpl.error_message(), text);
    return {QString::fromStdString(out), QString(), 0};
}

QString TReport::ErrorPageHtml(const QString &templatePath, const TReportResult &error,
                               const QString &templateText)
{
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>报表模板有错误</title></head>"
        "<body style=\"font-size:11pt\">"
        "<h2 style=\"color:#c00000\">报表模板有错误</h2>");
    if (!templatePath.isEmpty())
        html += QStringLiteral("<p>模板文件：%1</p>").arg(htmlEscaped(QDir::toNativeSeparators(templatePath)));
    if (error.line > 0)
        html += QStringLiteral("<p style=\"color:#c00000\"><b>第 %1 行：</b>%2</p>")
                    .arg(error.line).arg(htmlEscaped(error.error));
    else
        html += QStringLiteral("<p style=\"color:#c00000\"><b>%1</b></p>").arg(htmlEscaped(error.error));

    if (error.line > 0) {
        const QStringList lines = templateText.split(u'\n');
        const int from = std::max(1, error.line - 3);
        const int to = std::min(int(lines.size()), error.line + 3);
        html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
                               "style=\"border:1px solid #999; font-family:monospace; font-size:9pt\">");
        for (int n = from; n <= to; ++n) {
            QString line = lines[n - 1];
            line.remove(u'\r');
            html += QStringLiteral("<tr%1><td align=\"right\" width=\"40\">%2</td><td>%3</td></tr>")
                        .arg(n == error.line ? QStringLiteral(" style=\"background-color:#ffd8d8\"") : QString())
                        .arg(n)
                        .arg(htmlEscaped(line).replace(u' ', QStringLiteral("&nbsp;")));
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("<p>请用“设计报表”修改模板后再打印。</p></body></html>");
    return html;
}

QString TReport::PageHtml() const
{
    const TReportResult r = Render();
    return r.ok() ? r.html : ErrorPageHtml(m_path, r, m_template);
}

TReportPage TReport::PageSetup() const
{
    return Render().ok() ? TReportPage::fromTemplate(m_template) : TReportPage();
}

namespace {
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
    p.title = QFileInfo(report.TemplatePath()).completeBaseName();
    if (!report.TemplatePath().isEmpty())
        p.baseDir = QFileInfo(report.TemplatePath()).absolutePath();
    return p;
}
} // namespace

int TReport::PageCount() const
{
    const Prepared p = prepare(*this);
    if (p.page.autoHeight)
        return 1;
    auto doc = makeDocument(p);
    doc->setPageSize(QSizeF(contentWidthPx(p.page),
                            std::max(mmToPx(p.page.height - p.page.margins.top() - p.page.margins.bottom()), 10.0)));
    return std::max(1, doc->pageCount());
}

void TReport::ShowPreview(QWidget *parent) const
{
    const Prepared p = prepare(*this);
    QPrinter printer(QPrinter::HighResolution);
    applyPageSetup(&printer, p);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(p.title.isEmpty() ? QStringLiteral("打印预览")
                                            : QStringLiteral("打印预览 - %1").arg(p.title));
    dialog.resize(1000, 760);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&p](QPrinter *target) { paintDocument(target, p, 1); });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("导出PDF"));
        pdf->setObjectName(QStringLiteral("exportPdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &p] {
            QString path = QFileDialog::getSaveFileName(
                &dialog, QStringLiteral("导出PDF"),
                QDir::home().filePath((p.title.isEmpty() ? QStringLiteral("report") : p.title)
                                      + QStringLiteral(".pdf")),
                QStringLiteral("PDF 文件 (*.pdf)"));
            if (path.isEmpty())
                return;
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            if (!exportPdf(path, p))
                ShowError(&dialog, QStringLiteral("导出PDF失败：%1").arg(path));
        });
    }
    dialog.exec();
}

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
    const int loops = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    return paintDocument(&printer, p, loops) && printer.printerState() != QPrinter::Error;
}

bool TReport::ExportPdf(const QString &path) const
{
    return exportPdf(path, prepare(*this));
}

bool TReport::Design(QWidget *parent)
{
    if (m_path.isEmpty())
        m_path = ResolveTemplatePath(QStringLiteral("report"), m_appPath);
    const QString loadError = m_loadError;
    m_loadError.clear();
    ReportDesigner designer(*this, parent);
    designer.exec();
    if (!designer.saved())
        m_loadError = loadError;
    return designer.saved();
}
