/*
 * Opens a modal editor on a report's template. Each edit marks the dialog dirty and restarts a 300
 * ms single-shot timer; when it fires, refresh() hands the editor text to the report, renders it
 * and shows the filled page, or an error page with the failing line as a link back into the
 * editor. While the dialog is open, the report's template text follows the editor. reject() puts
 * back the last saved text, or the text the dialog opened with. TReport::Design runs the dialog
 * and returns whether anything was saved.
 */
#include "Report.h"
#include "ReportLayout.h"

#include "MsgBox.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace ReportInternal;

namespace {

// Used for the error message in the rich-text error label and for the title put into the skeleton
// template, so that markup characters show as text.
QString htmlEscaped(const QString &s) { return s.toHtmlEscaped(); }

// A modal editor: the template on the left, the filled page on the right, errors with their
// line under it. The preview follows the typing after a short pause.
class ReportDesigner : public QDialog {
public:
    // m_original keeps the template text as it was on opening, so reject() can put it back when
    // nothing is saved.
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
        // The preview uses the same font as printing and PDF export, so the page in the designer
        // wraps like the printed one.
        m_view->document()->setDefaultFont(documentFont());
        // The wrap width is set in pixels by refresh() from the template's page width, so the
        // preview lines break where the paper does.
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

        // Single-shot and restarted on every keystroke, so rendering runs once, 300 ms after
        // typing stops, rather than on every character.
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
        // The editor text is handed to the report first, so the preview shows what is typed even
        // if the timer has not fired yet.
        connect(preview, &QAction::triggered, this, [this] {
            m_report.SetTemplateText(m_edit->toPlainText());
            m_report.ShowPreview(this);
        });
        connect(close, &QAction::triggered, this, &QDialog::reject);

        // An empty template starts from skeleton(). setPlainText fires textChanged, which sets
        // m_dirty and starts the timer; the next line must come after it to decide the real
        // starting state.
        m_edit->setPlainText(m_original.isEmpty() ? skeleton() : m_original);
        // An empty template counts as changed, so closing asks whether to save the skeleton;
        // otherwise the loaded text starts clean.
        m_dirty = m_original.isEmpty();
        updateTitle();
        // Renders once at once rather than waiting 300 ms for the timer started by setPlainText.
        refresh();
    }

    bool saved() const { return m_saved; }

    // Reached from the Close action and from the dialog's own close paths. Cancel keeps the dialog
    // open; Yes keeps it open when saving fails; No discards the edits.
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

    // Leaves the report holding the editor text. The preview keeps its scroll position across
    // setHtml, so the page does not jump to the top on each keystroke.
    void refresh()
    {
        const QString text = m_edit->toPlainText();
        m_report.SetTemplateText(text);
        const TReportResult r = m_report.Render();
        // When rendering fails, a default page is used, so the error page is laid out at the
        // default page width.
        const TReportPage page = r.ok() ? TReportPage::fromTemplate(text) : TReportPage();
        const int scroll = m_view->verticalScrollBar()->value();
        m_view->setLineWrapColumnOrWidth(int(contentWidthPx(page)));
        // The trailing slash makes the template's folder the base, so relative image paths in the
        // template resolve inside that folder.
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

    // Empty while the template renders; otherwise the label's rich text, link markup included.
    QString errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }
    QPlainTextEdit *editor() const { return m_edit; }
    QTextBrowser *view() const { return m_view; }

    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old template in place. The folder is created first because a new template's
    // directory may not exist.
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

    // Takes a 1-based line number; a number outside the document, such as 0, gives an invalid
    // block and is ignored.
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

    // Starting template for an empty file: an A4 page with 10 mm margins, a company-name
    // placeholder and the file's base name as heading.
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
    // The template text the dialog opened with; restored by reject() when nothing was saved.
    QString m_original;
    // Text of the last successful save; reject() restores it instead of m_original once m_saved is
    // set.
    QString m_savedText;
    QPlainTextEdit *m_edit = nullptr;
    QTextBrowser *m_view = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_position = nullptr;
    QTimer m_timer;
    // Set by every edit and cleared by a successful save; shown as " *" in the title and checked
    // by reject().
    bool m_dirty = false;
    // Stays true once any save succeeds, even if later edits are discarded.
    bool m_saved = false;
};

} // namespace

// With no template path yet, one is resolved for "report" beside the application. The pending load
// error is cleared while designing and put back only when nothing was saved, so a saved template
// clears it.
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
