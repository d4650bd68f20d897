/*
 * Provides three helper windows, each opened by a free function: a keypad calculator, a UTF-8
 * notepad and a help browser. The calculator passes every key to TMoneyCalculator and shows that
 * object's display text after each key. The calculator and the notepad are built anew on each call
 * and delete themselves when closed. Only one help window exists at a time; it is kept in a static
 * guarded pointer and rebuilt after it has been closed.
 */
#include "pAuxTools.h"

#include "MoneyEdit.h"
#include "MsgBox.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The desk calculator: CorePack's money calculator behind a keypad, so sums come out exact.
class TDeskCalculator : public QDialog {
public:
    explicit TDeskCalculator(QWidget *parent)
        : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("计算器"));
        // Closing the window frees it, so a pointer returned by ShowCalculator must not be used
        // after the window closes.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        m_display = new QLineEdit(this);
        m_display->setReadOnly(true);
        // The display and every button refuse focus, so typed keys always reach this dialog's
        // keyPressEvent.
        m_display->setFocusPolicy(Qt::NoFocus);
        m_display->setAlignment(Qt::AlignRight);
        QFont f = m_display->font();
        f.setPixelSize(26);
        m_display->setFont(f);
        m_display->setMinimumHeight(44);
        layout->addWidget(m_display);
        auto *grid = new QGridLayout;
        // caption and the calculator's key for it
        const struct {
            const char16_t *caption;
            char16_t key;
        } keys[5][4] = {{{u"C", u'C'}, {u"CE", u'E'}, {u"←", u'\b'}, {u"÷", u'/'}},
                        {{u"7", u'7'}, {u"8", u'8'}, {u"9", u'9'}, {u"×", u'*'}},
                        {{u"4", u'4'}, {u"5", u'5'}, {u"6", u'6'}, {u"-", u'-'}},
                        {{u"1", u'1'}, {u"2", u'2'}, {u"3", u'3'}, {u"+", u'+'}},
                        {{u"%", u'%'}, {u"0", u'0'}, {u".", u'.'}, {u"=", u'='}}};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) {
                auto *b = new QPushButton(QString::fromUtf16(keys[r][c].caption), this);
                b->setMinimumSize(56, 44);
                b->setFocusPolicy(Qt::NoFocus);
                QFont bf = b->font();
                bf.setPixelSize(18);
                b->setFont(bf);
                const QChar key(keys[r][c].key);
                connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
                grid->addWidget(b, r, c);
            }
        layout->addLayout(grid);
        // The display shows the calculator's starting text before any key is pressed.
        m_calc.clear();
        refresh();
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Return and Enter mean "=" here instead of pressing a default button. Escape is left to
        // QDialog, which closes the window.
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            press(u'=');
            return;
        case Qt::Key_Backspace:
            press(u'\b');
            return;
        case Qt::Key_Delete:
            press(u'C');
            return;
        case Qt::Key_Escape:
            QDialog::keyPressEvent(e);
            return;
        default:
            break;
        }
        // Other keys count only as single characters from this set. Typing "7" presses 7, while a
        // letter such as "c" goes to QDialog, so CE has no keyboard key.
        const QString t = e->text();
        if (t.size() == 1 && QStringLiteral("0123456789.+-*/=%").contains(t))
            press(t[0]);
        else
            QDialog::keyPressEvent(e);
    }

private:
    void press(QChar key)
    {
        m_calc.input(key);
        refresh();
    }

    void refresh() { m_display->setText(m_calc.displayText()); }

    QLineEdit *m_display = nullptr;
    TMoneyCalculator m_calc;
};

// A plain text editor for notes: open, save, save as; UTF-8.
class TNotePad : public QDialog {
public:
    explicit TNotePad(QWidget *parent)
        : QDialog(parent)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // Adds the minimize and maximize buttons that a dialog's title bar lacks by default.
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
        resize(720, 520);
        auto *layout = new QVBoxLayout(this);
        auto *buttons = new QHBoxLayout;
        auto *open = new QPushButton(QStringLiteral("打开..."), this);
        auto *save = new QPushButton(QStringLiteral("保存"), this);
        auto *saveAs = new QPushButton(QStringLiteral("另存为..."), this);
        for (QPushButton *b : {open, save, saveAs}) {
            // None of these buttons may become the dialog's default button, which Enter would
            // press.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
        m_edit = new QPlainTextEdit(this);
        layout->addWidget(m_edit, 1);
        connect(open, &QPushButton::clicked, this, &TNotePad::openFile);
        // A text that has never been saved has an empty m_file, so Save falls through to the
        // save-as prompt in saveTo.
        connect(save, &QPushButton::clicked, this, [this] { saveTo(m_file); });
        connect(saveAs, &QPushButton::clicked, this, [this] { saveTo(QString()); });
        // modificationChanged fires only when the modified flag flips, which is when the title
        // gains or drops its " *".
        connect(m_edit->document(), &QTextDocument::modificationChanged, this, &TNotePad::updateTitle);
        updateTitle();
    }

protected:
    // Escape and the title bar's close button both end up here. The question is asked only if
    // there are unsaved changes, and answering no keeps the window open.
    void reject() override
    {
        if (m_edit->document()->isModified() && !AskYesNo(this, QStringLiteral("文本还没有保存，确定要关闭吗？")))
            return;
        QDialog::reject();
    }

private:
    void updateTitle()
    {
        // For example, a modified "/home/a/notes.txt" gives the title "notes.txt * - 记事本".
        const QString name = m_file.isEmpty() ? QStringLiteral("无标题") : QFileInfo(m_file).fileName();
        setWindowTitle(name + (m_edit->document()->isModified() ? QStringLiteral(" *") : QString()) +
                       QStringLiteral(" - 记事本"));
    }

    void openFile()
    {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                          QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
        if (path.isEmpty())
            return;
        QFile f(path);
        // If the file cannot be opened, the current text and file name stay as they were.
        if (!f.open(QIODevice::ReadOnly)) {
            ShowError(this, QStringLiteral("无法打开文件：") + f.errorString());
            return;
        }
        m_edit->setPlainText(QString::fromUtf8(f.readAll()));
        m_file = path;
        // The loaded text counts as unchanged, so closing right away asks nothing.
        m_edit->document()->setModified(false);
        updateTitle();
    }

    void saveTo(QString path)
    {
        if (path.isEmpty())
            path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), QString(),
                                                QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
        if (path.isEmpty())
            return;
        // QSaveFile replaces the target only on commit, so a failed write leaves the old file
        // whole. Any failing step shows the error and keeps the current path and modified flag.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(m_edit->toPlainText().toUtf8()) < 0 || !f.commit()) {
            ShowError(this, QStringLiteral("无法保存文件：") + f.errorString());
            return;
        }
        m_file = path;
        m_edit->document()->setModified(false);
        updateTitle();
    }

    QPlainTextEdit *m_edit = nullptr;
    QString m_file;
};

} // namespace

QWidget *ShowCalculator(QWidget *parent)
{
    auto *w = new TDeskCalculator(parent);
    w->show();
    return w;
}

QWidget *ShowTextEditor(QWidget *parent)
{
    auto *w = new TNotePad(parent);
    w->show();
    return w;
}

QWidget *ShowHelpWindow(QWidget *parent, const QString &folder)
{
    // The pointer outlives each call and becomes null once the window deletes itself on close.
    // While the window is open, later calls only bring it forward, and their parent and folder are
    // not used.
    static QPointer<QDialog> window;
    if (!window) {
        window = new QDialog(parent, Qt::Window);
        window->setObjectName(QStringLiteral("HelpWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("软件帮助"));
        auto *browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        browser->setOpenExternalLinks(false);
        // folder must end with a separator, because readme.htm is appended to it directly. For
        // example, "/opt/help/" gives "/opt/help/readme.htm". Relative links and images resolve
        // against the same folder.
        browser->setSearchPaths({folder});
        browser->setSource(QUrl::fromLocalFile(folder + QStringLiteral("readme.htm")));
        // A missing file leaves the document empty, so a note naming the path is shown instead.
        // The path is escaped so it is never read as markup.
        if (browser->document()->isEmpty())
            browser->setHtml(QStringLiteral("<p>没有找到帮助文件：%1readme.htm</p>").arg(folder.toHtmlEscaped()));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        window->resize(760, 560);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
