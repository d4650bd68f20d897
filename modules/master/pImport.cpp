/*
 * Builds the spreadsheet import dialog and runs the import. OpenFile reads the workbook into FBook
 * and lists its sheets. SheetChosen copies one sheet into the grid for preview, and StartClick
 * hands that same sheet to ImportSheet. The import's per-row callback moves the progress bar and
 * polls FCancel, which CancelClick sets. FFlag picks goods or members for both the tool-tip hint
 * and the import. FImported decides whether "关闭" accepts or rejects, and that choice is what
 * ShowForm returns.
 */
#include "pImport.h"

#include "DataGrid.h"
#include "ImportRules.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TImportFrm::TImportFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto *fileBox = new QGroupBox(QStringLiteral("选择要导入的EXCEL文件"), this);
    btnChoose = new QPushButton(QStringLiteral("点击选择文件"), fileBox);
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    btnChoose->setFlat(true);
    btnChoose->setCursor(Qt::PointingHandCursor);
    btnChoose->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lblPath = new QLabel(fileBox);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    auto *fileRow = new QHBoxLayout(fileBox);
    fileRow->addWidget(btnChoose);
    fileRow->addWidget(lblPath, 1);

    auto *sheetBox = new QGroupBox(QStringLiteral("选择EXCEL工作表"), this);
    cbSheet = new QComboBox(sheetBox);
    cbSheet->setObjectName(QStringLiteral("cbSheet"));
    (new QHBoxLayout(sheetBox))->addWidget(cbSheet);

    auto *listBox = new QGroupBox(QStringLiteral("EXCEL数据列表"), this);
    DBGrid = new TDataGrid(listBox);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setShowRowNumbers(true);
    (new QVBoxLayout(listBox))->addWidget(DBGrid);

    auto *progressBox = new QGroupBox(QStringLiteral("操作进度"), this);
    Progress = new QProgressBar(progressBox);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setValue(0);
    (new QHBoxLayout(progressBox))->addWidget(Progress);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    btnStart = new QPushButton(QStringLiteral("开始"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel has nothing to stop until StartClick runs. StartClick enables it for the length of
    // the import and disables it again afterwards.
    btnCancel->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, none of these buttons becomes the dialog's default button when it
    // takes focus, so pressing Enter does not start, cancel or close by accident.
    for (QPushButton *b : {btnChoose, btnStart, btnCancel, btnClose})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(btnStart);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnClose);

    auto *top = new QVBoxLayout(this);
    top->addWidget(fileBox);
    top->addWidget(sheetBox);
    top->addWidget(listBox, 1);
    top->addWidget(progressBox);
    top->addLayout(bottom);
    resize(900, 600);
    // This runs only after lblPath and btnChoose exist, because setIFlag writes their tool tips.
    // It shows the goods hint until ShowForm or the iFlag property sets another mode.
    setIFlag(0);

    connect(btnChoose, &QPushButton::clicked, this, [this] { ChooseFileClick(); });
    connect(cbSheet, &QComboBox::activated, this, [this](int i) { SheetChosen(i); });
    connect(btnStart, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Close accepts once any run in this dialog added at least one row, so exec, and with it
    // ShowForm, returns 1 (QDialog::Accepted). Otherwise it returns 0.
    connect(btnClose, &QPushButton::clicked, this, [this] { FImported ? accept() : reject(); });
}

int TImportFrm::ShowForm(int mode, QWidget *parent)
{
    // The mode is applied before exec, so the title, the hint and the import kind all match it
    // from the first paint.
    TImportFrm f(parent);
    f.setIFlag(mode);
    return f.exec();
}

void TImportFrm::setIFlag(int flag)
{
    FFlag = flag;
    // Only 1 means members; any other value, including 0, is treated as goods, here and in
    // StartClick.
    setWindowTitle(flag == 1 ? QStringLiteral("导入会员信息资料") : QStringLiteral("导入商品信息资料"));
    const QStringList cols = RequiredImportColumns(flag == 1 ? TImportKind::Members : TImportKind::Goods);
    QString hint = QStringLiteral("工作表第一行为列名，必须有：") + cols.join(QStringLiteral("、"));
    // Only the member import lists optional columns in the hint. The goods hint names the required
    // ones alone.
    if (flag == 1)
        hint += QStringLiteral("；可以有：") + OptionalMemberColumns().join(QStringLiteral("、"));
    lblPath->setToolTip(hint);
    btnChoose->setToolTip(hint);
}

QString TImportFrm::status() const
{
    return lblStatus->text();
}

void TImportFrm::ChooseFileClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), QString(),
                                                      QStringLiteral("Excel文件(*.xls *.xlsx);;文本文件(*.csv);;所有文件(*)"));
    if (!path.isEmpty())
        OpenFile(path);
}

bool TImportFrm::OpenFile(const QString &path)
{
    lblPath->setText(path);
    cbSheet->clear();
    // The previous workbook and preview are dropped before reading. A failed read therefore leaves
    // an empty sheet list and grid, not the old file's rows under the new path.
    FBook = {};
    DBGrid->setRowSet(RowSet());
    const TOutcome<TWorkbook> book = ReadWorkbook(path);
    if (!book) {
        ShowError(this, book.refusal().message);
        return false;
    }
    FBook = *book;
    cbSheet->addItems(FBook.sheetNames());
    cbSheet->setCurrentIndex(0);
    // Filling the combo in code does not emit activated, so the first sheet's preview is loaded
    // explicitly here.
    SheetChosen(0);
    return true;
}

void TImportFrm::SheetChosen(int index)
{
    RowSet rs;
    QList<TGridColumn> columns;
    // An index out of range, such as -1 from an empty combo, gives a grid with no columns and a
    // status of 0 records.
    if (index >= 0 && index < FBook.Sheets.size()) {
        const TSheet &s = FBook.Sheets[index];
        // Field names of our own: a sheet's column names may be empty or repeated.
        for (int c = 0; c < s.Header.size(); ++c) {
            rs.columns << QStringLiteral("c%1").arg(c);
            columns << TGridColumn(rs.columns.last(), s.Header[c]).withWidth(0);
            columns.last().kind = TColumnKind::Text;
        }
        for (const QStringList &r : s.Rows) {
            QVariantList row;
            for (int c = 0; c < s.Header.size(); ++c)
                row << (c < r.size() ? r[c] : QString());
            rs.rows << row;
        }
    }
    DBGrid->setColumns(columns);
    DBGrid->setRowSet(rs);
    for (int c = 0; c < rs.columns.size(); ++c) {
        // Widths are capped at 200 once the rows are in, so one long cell cannot push the other
        // columns out of view.
        if (DBGrid->columnWidth(c) > 200)
            DBGrid->setColumnWidth(c, 200);
    }
    lblStatus->setText(QStringLiteral("共%1条记录").arg(rs.count()));
}

void TImportFrm::StartClick()
{
    const int index = cbSheet->currentIndex();
    // The import refuses to run with no file, no sheet, or a sheet with only a header row.
    if (index < 0 || index >= FBook.Sheets.size() || FBook.Sheets[index].Rows.isEmpty()) {
        ShowError(this, QStringLiteral("没有要导入的数据！"));
        return;
    }
    const TSheet &sheet = FBook.Sheets[index];
    // FCancel is reset on each run, so a cancel left over from an earlier run cannot stop this one
    // at its first row.
    FCancel = false;
    setBusy(true);
    // Start, Close, file and sheet are locked while processEvents lets clicks through. Otherwise a
    // new file or sheet could replace FBook while ImportSheet still reads `sheet`, a reference
    // into it.
    for (QWidget *w : std::initializer_list<QWidget *>{btnStart, btnClose, btnChoose, cbSheet})
        w->setEnabled(false);
    btnCancel->setEnabled(true);
    Progress->setMaximum(int(sheet.Rows.size()));
    Progress->setValue(0);
    TImportResult result;
    const bool done = GuardSlot(this, [&] {
        result = ImportSheet(DBOperator(), CurrentWorkContext(), FFlag == 1 ? TImportKind::Members : TImportKind::Goods,
                             sheet, [this](int row, int) {
                                 Progress->setValue(row);
                                 // The label update and event processing run only when row % 100
                                 // == 1, for example rows 1, 101 and 201. processEvents is what
                                 // lets a click on "取消" reach CancelClick. Returning !FCancel then
                                 // tells ImportSheet to stop.
                                 if (row % 100 == 1) {
                                     lblStatus->setText(QStringLiteral("正在导入第%1条记录").arg(row));
                                     QApplication::processEvents();
                                 }
                                 return !FCancel;
                             });
    });
    // The controls are restored on both success and failure, before the outcome is reported.
    setBusy(false);
    for (QWidget *w : std::initializer_list<QWidget *>{btnStart, btnClose, btnChoose, cbSheet})
        w->setEnabled(true);
    btnCancel->setEnabled(false);
    // If GuardSlot reports failure, the bar is reset and the status states that no data was
    // imported.
    if (!done) {
        Progress->setValue(0);
        lblStatus->setText(QStringLiteral("导入失败，没有导入任何数据。"));
        return;
    }
    // Once true, FImported stays true, so a later run that adds nothing does not turn Close back
    // into reject.
    FImported = FImported || result.Added > 0;
    Progress->setValue(Progress->maximum());
    // The skipped count is mentioned only when at least one row was skipped. For example, 8 added
    // and 2 skipped reads "新增8条，已存在未导入2条".
    lblStatus->setText(result.Skipped > 0
                           ? QStringLiteral("导入完成！新增%1条，已存在未导入%2条。").arg(result.Added).arg(result.Skipped)
                           : QStringLiteral("导入完成！新增%1条。").arg(result.Added));
}
