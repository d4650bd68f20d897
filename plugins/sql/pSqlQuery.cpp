/*
 * The SQL console form: an editor above, and below it a tab of results and a tab of messages.
 * Execute takes the selection or the whole text to RunSql; a query's cursor is kept in FCursor and
 * read a page at a time as the grid is scrolled to its end, until the cursor runs out or the row
 * limit is met, when FCapped is set and the cursor closed. closeQuery must come before each new
 * statement and before the form closes. Scripts are loaded and saved as files, and the row limit
 * and last folder persist in QSettings.
 */
#include "pSqlQuery.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GridModel.h"
#include "MsgBox.h"
#include "SqlQueryRules.h"
#include "pCommandUI.h"
#include "pDBOperator.h"
#include "pDbCursor.h"
#include "pKernel.h"
#include "pRefusal.h"
#include "pWorkContext.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QSaveFile>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A file larger than this is no script anyone types; it is refused rather than loaded.
constexpr qint64 MaxScriptBytes = 16 * 1024 * 1024;
const QString FileFilter = QStringLiteral("SQL 文件 (*.sql);;所有文件 (*)");

QFont editorFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // 13 pixels on a 96 dpi screen; the editor takes sizes in points only
    font.setPointSize(10);
    return font;
}

QSettings consoleSettings()
{
    // Each call opens the same store by the same names, so a value written through one object is
    // read by the next.
    return QSettings(QStringLiteral("vonamng"), QStringLiteral("sqlquery"));
}

// UTF-8 (with or without its mark), else the Chinese Windows code page; null when the bytes
// are no text in either (a NUL byte never is).
QString decodeText(const QByteArray &bytes)
{
    // Tested first, since a NUL byte can be valid UTF-8 and would otherwise pass.
    if (bytes.contains('\0'))
        return {};
    // The whole file is decoded in one call, so hasError() covers every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QStringDecoder gbk("GB18030");
    // When this build of Qt lacks the codec, the file counts as no text.
    if (!gbk.isValid())
        return {};
    text = gbk.decode(bytes);
    return gbk.hasError() ? QString() : text;
}

QString cappedNote(int rows)
{
    return QStringLiteral("只显示了前%1行，还有更多的行没有显示（可在“最多显示行数”中调大）。\n").arg(rows);
}

// Restores the normal cursor however the run ends.
struct WaitCursor {
    // The destructor restores the cursor even when an exception leaves the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TSqlQueryFrm::TSqlQueryFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("数据库查询工具"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    buildToolbar();
    buildEditors();
    buildLayout();
    wireCommands();
    resize(736, 480);
}

TSqlQueryFrm::~TSqlQueryFrm() = default;

void TSqlQueryFrm::buildToolbar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1 = AddToolCommand(ToolBar1, {QStringLiteral("导入SQL"), "ToolButton1", {}, QKeySequence::Open},
                                 [this] { importSql(); });
    ToolButton2 = AddToolCommand(ToolBar1, {QStringLiteral("保存SQL"), "ToolButton2", {}, QKeySequence::Save},
                                 [this] { saveSql(); });
    ToolButton3 = AddToolCommand(ToolBar1, {QStringLiteral("执行"), "ToolButton3", {}, Qt::Key_F9},
                                 [this] { Execute(); });
    ToolBar1->addSeparator();
    actExport = AddToolCommand(ToolBar1, {QStringLiteral("导出结果"), "actExport"},
                               [this] { ExportGrid(this, DBGridEh1, QStringLiteral("查询结果")); });
    ToolBar1->addWidget(new QLabel(QStringLiteral(" 最多显示行数："), ToolBar1));
    spnMaxRows = new QSpinBox(ToolBar1);
    spnMaxRows->setObjectName(QStringLiteral("spnMaxRows"));
    // The limit never falls below one page, so a first fetch of min(PageRows, limit) is always a
    // full page.
    spnMaxRows->setRange(PageRows, 1000000);
    spnMaxRows->setSingleStep(1000);
    spnMaxRows->setValue(consoleSettings().value(QStringLiteral("MaxRows"), 10000).toInt());
    ToolBar1->addWidget(spnMaxRows);
    ToolBar1->addSeparator();
    ToolButton5 = AddToolCommand(ToolBar1, {QStringLiteral("关闭窗口"), "ToolButton5"}, [this] { reject(); });
}

void TSqlQueryFrm::buildEditors()
{
    SynMemo1 = new QsciScintilla(this);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    auto *lexer = new QsciLexerSQL(SynMemo1);
    lexer->setDefaultFont(editorFont());
    lexer->setFont(editorFont(), -1);
    SynMemo1->setLexer(lexer);
    SynMemo1->setUtf8(true);
    SynMemo1->setIndentationsUseTabs(false);
    SynMemo1->setTabWidth(4);
    SynMemo1->setAutoIndent(true);
    SynMemo1->setTabIndents(true);
    SynMemo1->setBackspaceUnindents(true);
    SynMemo1->setMarginType(0, QsciScintilla::NumberMargin);
    SynMemo1->setMarginsFont(editorFont());
    // The margin is as wide as five digits, enough for line numbers up to 99999.
    SynMemo1->setMarginWidth(0, QStringLiteral("00000"));
    SynMemo1->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // Enter is the editor's own: a new line, not the next control.
    SynMemo1->setProperty("ownEnter", true);

    SynMemo2 = new QsciScintilla(this);
    SynMemo2->setObjectName(QStringLiteral("SynMemo2"));
    SynMemo2->setUtf8(true);
    SynMemo2->setFont(editorFont());
    SynMemo2->setReadOnly(true);
    SynMemo2->setWrapMode(QsciScintilla::WrapWord);
    SynMemo2->setProperty("ownEnter", true);

    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setShowRowNumbers(true);
    DBGridEh1->setReadOnly(false);
}

void TSqlQueryFrm::buildLayout()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(DBGridEh1, QStringLiteral("执行结果"));
    PageControl1->addTab(SynMemo2, QStringLiteral("信息反馈"));

    auto *Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(SynMemo1);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({287, 193});

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(ToolBar1);
    top->addWidget(Splitter1, 1);
}

void TSqlQueryFrm::wireCommands()
{
    // The next page is read when the last rows come into sight.
    connect(DBGridEh1->view()->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // FetchMore returns at once when no query is open or the limit is met, so scrolling any
        // other result reads nothing.
        if (value >= DBGridEh1->view()->verticalScrollBar()->maximum())
            FetchMore();
    });
    connect(spnMaxRows, &QSpinBox::editingFinished, this,
            [this] { consoleSettings().setValue(QStringLiteral("MaxRows"), spnMaxRows->value()); });
    auto *find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] { findText(); });
    auto *findNext = new QAction(this);
    findNext->setShortcut(QKeySequence::FindNext);
    connect(findNext, &QAction::triggered, this, [this] { SynMemo1->findNext(); });
    auto *runKey = new QAction(this);
    runKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(runKey, &QAction::triggered, this, [this] { Execute(); });
    // Added to the form, so the shortcuts work wherever the focus is inside it.
    addActions({find, findNext, runKey});
}

void TSqlQueryFrm::FormShow()
{
    // Typing starts in the editor: digits typed into the row limit would change a stored setting.
    SynMemo1->setFocus();
}

int TSqlQueryFrm::maxRows() const
{
    return spnMaxRows->value();
}

void TSqlQueryFrm::closeQuery()
{
    // Closed before being released so the query's transaction ends now rather than whenever the
    // object goes.
    if (FCursor)
        FCursor->close();
    FCursor.reset();
    // A new query starts uncapped.
    FCapped = false;
}

void TSqlQueryFrm::showError(const QString &message)
{
    SynMemo2->setText(message);
    PageControl1->setCurrentWidget(SynMemo2);
}

void TSqlQueryFrm::Execute()
{
    const QString sql = SqlToRun(SynMemo1->text(), SynMemo1->selectedText());
    if (sql.isEmpty()) {
        ShowError(this, QStringLiteral("没有选择要执行的SQL语句！"));
        return;
    }
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    // The last result goes first: its cursor would keep the tables a statement may change.
    closeQuery();
    // Cleared before running, so a failing statement leaves no rows of the previous one on show.
    DBGridEh1->setRowSet(RowSet());
    // The console's output is the engine's own message, shown in its pane rather than a box.
    try {
        TSqlRun run = RunSql(DBOperator(), CurrentWorkContext(), sql);
        const bool query = run.isQuery();
        if (query) {
            FCursor = std::move(run.Cursor);
            DBGridEh1->setRowSet(FCursor->fetch(std::min(PageRows, maxRows())));
            // Capped only when rows are still unread and the limit is reached; a result that ends
            // within the limit stays uncapped.
            FCapped = !FCursor->atEnd() && DBGridEh1->model()->recordCount() >= maxRows();
        } else {
            DBGridEh1->setRowSet(run.Rows);
        }
        SynMemo2->append(QStringLiteral("-----------执行时间-------------\n"));
        // Milliseconds to seconds with two decimals: 1234 ms shows as 1.23.
        SynMemo2->append(QStringLiteral("执行时间：%1秒\n").arg(clock.elapsed() / 1000.0, 0, 'f', 2));
        if (run.Affected >= 0)
            SynMemo2->append(QStringLiteral("影响记录：%1行\n").arg(run.Affected));
        if (FCapped) {
            // nothing more is read: the query's transaction need not stay open
            FCursor->close();
            SynMemo2->append(cappedNote(maxRows()));
        }
        // rows to look at, or else what the statement did
        const bool rows = query || !run.Rows.columns.isEmpty();
        // The cast gives both branches of the conditional a common type.
        PageControl1->setCurrentWidget(rows ? static_cast<QWidget *>(DBGridEh1) : SynMemo2);
    } catch (const TRefused &e) {
        closeQuery();
        showError(e.message());
    } catch (const DbError &e) {
        closeQuery();
        showError(e.message());
    }
}

bool TSqlQueryFrm::FetchMore()
{
    if (!FCursor || FCursor->atEnd() || FCapped)
        return false;
    const int shown = DBGridEh1->model()->recordCount();
    // With a limit of 10000 and 9500 rows shown, room is 500 and at most min(PageRows, 500) rows
    // are read.
    const int room = maxRows() - shown;
    // The limit was lowered below the rows already shown: nothing more is read.
    if (room <= 0) {
        FCapped = true;
        return false;
    }
    try {
        // Inside the try, so the normal cursor is back before an error is shown.
        WaitCursor wait;
        const RowSet page = FCursor->fetch(std::min(PageRows, room));
        DBGridEh1->model()->appendRowSet(page);
    } catch (const DbError &e) {
        closeQuery();
        showError(e.message());
        return false;
    }
    // The same rule as after the first page: rows unread and the limit met close the cursor.
    if (!FCursor->atEnd() && DBGridEh1->model()->recordCount() >= maxRows()) {
        FCapped = true;
        FCursor->close();
        SynMemo2->append(cappedNote(maxRows()));
    }
    // True only when this call added rows.
    return DBGridEh1->model()->recordCount() > shown;
}

bool TSqlQueryFrm::LoadSqlFile(const QString &path)
{
    QFile file(path);
    // Checked before opening, so an oversized file is never read into memory.
    if (file.size() > MaxScriptBytes) {
        showError(QStringLiteral("文件太大，不是SQL脚本：%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("无法打开文件：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QString text = decodeText(bytes);
    // An empty file decodes to nothing and is still loaded, clearing the editor.
    if (text.isNull() && !bytes.isEmpty()) {
        showError(QStringLiteral("文件不是文本文件，没有导入：%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    SynMemo1->clear();
    SynMemo1->setText(text);
    return true;
}

bool TSqlQueryFrm::SaveSqlFile(const QString &path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file whole; the text is always written as UTF-8 without a mark.
    if (!file.open(QIODevice::WriteOnly) || file.write(SynMemo1->text().toUtf8()) < 0 || !file.commit()) {
        ShowError(this, QStringLiteral("保存文件失败：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

void TSqlQueryFrm::importSql()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入SQL"),
                                                      consoleSettings().value(QStringLiteral("Folder"), QDir::homePath()).toString(),
                                                      FileFilter);
    if (path.isEmpty())
        return;
    // The folder is remembered once chosen, even if loading then fails.
    consoleSettings().setValue(QStringLiteral("Folder"), QFileInfo(path).absolutePath());
    LoadSqlFile(path);
}

void TSqlQueryFrm::saveSql()
{
    // A blank editor has nothing to save, so no dialog opens.
    if (SynMemo1->text().trimmed().isEmpty())
        return;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存SQL"),
                                                consoleSettings().value(QStringLiteral("Folder"), QDir::homePath()).toString(),
                                                FileFilter);
    if (path.isEmpty())
        return;
    // A name without a suffix gets .sql; "query.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sql");
    consoleSettings().setValue(QStringLiteral("Folder"), QFileInfo(path).absolutePath());
    SaveSqlFile(path);
}

void TSqlQueryFrm::findText()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："),
                                               QLineEdit::Normal, SynMemo1->selectedText(), &ok);
    // Plain text, case-insensitive, not whole words, wrapping past the end; findNext continues
    // this same search.
    if (ok && !text.isEmpty() && !SynMemo1->findFirst(text, false, false, false, true))
        ShowInfo(this, QStringLiteral("没有找到“%1”。").arg(text));
}

void TSqlQueryFrm::reject()
{
    // Answering no keeps the form and any open query as they are.
    if (AskYesNo(this, QStringLiteral("确定关闭窗口吗？"))) {
        closeQuery();
        TBaseForm::reject();
    }
}
