/*
 * Prints goods labels. A TGoodsBrowser supplies the category tree, the search box and the
 * candidate grid. Its panels are rearranged into splitters around a second grid, DBGridEh2, that
 * holds the chosen rows. Double-click or activation copies a candidate's LabelFields into
 * DBGridEh2, and only that grid feeds printing. The layout combo picks a template, remembered in
 * QSettings. printLabels and designLabels each load the template, add company info and the chosen
 * rows through PrepareReport, then open the preview or the designer.
 */
#include "pPrintBarcode.h"

#include "Barcode.h"
#include "DataGrid.h"
#include "GridModel.h"
#include "LabelRules.h"
#include "MsgBox.h"
#include "Report.h"
#include "pCommandUI.h"
#include "pCommon.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pGoodsBrowser.h"
#include "pKernel.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QList<TGridColumn> labelColumns()
{
    const QString fmt = QStringLiteral("#0.00#");
    return {
        TGridColumn(QStringLiteral("category"), QStringLiteral("商品类别")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")).count(QStringLiteral("0条记录")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("规格")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品条码")),
        TGridColumn(QStringLiteral("saleprice1"), QStringLiteral("零售价"), fmt).money(),
        TGridColumn(QStringLiteral("placeoforigin"), QStringLiteral("产地")),
    };
}

// A fresh settings object is made on each use. The "Layout" key is read when the toolbar is built
// and written whenever the operator picks a layout.
QSettings labelSettings()
{
    return QSettings(QStringLiteral("vonamng"), QStringLiteral("labels"));
}

// Only the fields in LabelFields are copied, matching the fields DBGridEh2 gets through setFields,
// so both grids hold the same shape of row.
QVariantMap labelValues(const TGridModel *model, int row)
{
    QVariantMap values;
    for (const QString &field : LabelFields())
        values.insert(field, model->value(row, field));
    return values;
}

} // namespace

TPrintBarcodeFrm::TPrintBarcodeFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("商品标签/条码打印"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    // The order matters. buildPanels adds ToolBar to the layout, so the toolbar must exist first,
    // and wireCommands connects grids that buildPanels creates.
    buildToolbar();
    buildPanels();
    wireCommands();
    resize(1000, 680);
}

void TPrintBarcodeFrm::buildToolbar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSelectAll = AddToolCommand(ToolBar, {QStringLiteral("全选"), "actSelectAll", {CommandId::LabelsSelectAll}}, [this] { SelectAll(); });
    actClearAll = AddToolCommand(ToolBar, {QStringLiteral("全消"), "actClearAll", {CommandId::LabelsSelectNone}}, [this] { ClearAll(); });
    ToolBar->addSeparator();
    actPrint = AddToolCommand(ToolBar, {QStringLiteral("打印条码"), "actPrint", {CommandId::LabelsPrint}}, [this] { printLabels(); });
    actDesign = AddToolCommand(ToolBar, {QStringLiteral("设计打印"), "actDesign"}, [this] { designLabels(); });
    ToolBar->addSeparator();
    ToolBar->addWidget(new QLabel(QStringLiteral(" 标签样式："), ToolBar));
    cmbLayout = new QComboBox(ToolBar);
    cmbLayout->setObjectName(QStringLiteral("cmbLayout"));
    for (const TLabelLayout &layout : LabelLayouts())
        cmbLayout->addItem(layout.Caption, layout.Template);
    // The workstation keeps to the labels its printer takes.
    const int last = cmbLayout->findData(labelSettings().value(QStringLiteral("Layout")).toString());
    // findData returns -1 when nothing was saved or the saved template is no longer listed. The
    // first layout is used in that case.
    cmbLayout->setCurrentIndex(std::max(0, last));
    connect(cmbLayout, &QComboBox::activated, this,
            [this] { labelSettings().setValue(QStringLiteral("Layout"), TemplateName()); });
    ToolBar->addWidget(cmbLayout);
    ToolBar->addSeparator();
    actClose = AddToolCommand(ToolBar, {QStringLiteral("关闭窗口"), "actClose"}, [this] { reject(); });
}

void TPrintBarcodeFrm::buildPanels()
{
    FBrowser = new TGoodsBrowser(this);
    FBrowser->setQuery([](const TGoodsSearch &s) {
        return LabelCandidates(DBOperator(), s.Text, s.CategoryID, s.Page);
    });
    TV = FBrowser->categoryTree();
    edtSearch = FBrowser->searchEdit();
    edtSearch->setPlaceholderText(QStringLiteral("商品编号、条码或简码"));
    DBGridEh1 = FBrowser->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(labelColumns());

    // The browser's two panels are placed apart here: the tree down the whole left side, the
    // candidates over the selected list on the right. The browser keeps driving them.
    auto *treePanel = TV->parentWidget();
    // When the candidate grid's parent is not a QGroupBox this is null. The title and label are
    // then left alone, and the grid itself goes into the splitter.
    auto *candidatePanel = qobject_cast<QGroupBox *>(DBGridEh1->parentWidget());
    if (candidatePanel) {
        candidatePanel->setTitle(QStringLiteral("待选商品（双击记录添加到已选列表）"));
        if (auto *label = candidatePanel->findChild<QLabel *>())
            label->setText(QStringLiteral("模糊查询："));
    }
    // The browser itself is hidden. QSplitter::addWidget below reparents the tree and candidate
    // panels out of it, so they stay visible.
    FBrowser->hide();

    auto *selectedPanel = new QGroupBox(QStringLiteral("已选商品（双击记录移除）"), this);
    DBGridEh2 = new TDataGrid(selectedPanel);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns(labelColumns());
    DBGridEh2->model()->setFields(LabelFields());
    DBGridEh2->setReadOnly(true);
    auto *sl = new QVBoxLayout(selectedPanel);
    sl->addWidget(DBGridEh2);

    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(candidatePanel ? static_cast<QWidget *>(candidatePanel) : DBGridEh1);
    right->addWidget(selectedPanel);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(treePanel);
    split->addWidget(right);
    // Only the right side stretches when the window resizes; the tree keeps its width.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});

    auto *top = new QVBoxLayout(this);
    top->addWidget(ToolBar);
    top->addWidget(split, 1);
}

void TPrintBarcodeFrm::wireCommands()
{
    connect(DBGridEh1, &TDataGrid::rowDoubleClicked, this, [this](int row) { AddCandidate(row); });
    // Activating a row adds it just as a double-click does.
    connect(DBGridEh1, &TDataGrid::rowActivated, this, [this](int row) { AddCandidate(row); });
    connect(DBGridEh2, &TDataGrid::rowDoubleClicked, this, [this](int row) { RemoveSelected(row); });
    // The Delete key removes the current row. RemoveSelected ignores -1 when no row is current.
    connect(DBGridEh2, &TDataGrid::deleteKeyPressed, this, [this] { RemoveSelected(DBGridEh2->currentRow()); });
}

void TPrintBarcodeFrm::FormShow()
{
    // Categories are loaded before showAll so the tree exists when the first search fills the
    // candidates. Rights are applied after both.
    FBrowser->loadCategories();
    FBrowser->showAll();
    ApplyOperRights(this);
    edtSearch->setFocus();
}

void TPrintBarcodeFrm::AddCandidate(int row)
{
    // The bounds check guards against signals carrying -1 or a row beyond the loaded records.
    if (row < 0 || row >= DBGridEh1->model()->recordCount())
        return;
    // No duplicate check is made, so adding the same goods twice puts it in the list twice and
    // prints its labels twice.
    DBGridEh2->model()->appendRow(labelValues(DBGridEh1->model(), row));
}

void TPrintBarcodeFrm::RemoveSelected(int row)
{
    if (row >= 0 && row < DBGridEh2->model()->recordCount())
        DBGridEh2->model()->deleteRow(row);
}

void TPrintBarcodeFrm::SelectAll()
{
    // Every goods item the last search found, not only the rows read into the list so far.
    GuardSlot(this, [&] {
        const TGoodsSearch &last = FBrowser->lastSearch();
        // The browser's query passes a page, but this call is made without one. The result is
        // appended to the rows already chosen, not put in their place, so earlier picks stay and
        // may repeat.
        const RowSet all = LabelCandidates(DBOperator(), last.Text, last.CategoryID);
        // Repainting is suspended during the bulk append, so the grid redraws once after it is
        // filled rather than while it fills.
        DBGridEh2->setUpdatesEnabled(false);
        DBGridEh2->model()->appendRowSet(all);
        DBGridEh2->setUpdatesEnabled(true);
    });
}

void TPrintBarcodeFrm::ClearAll()
{
    DBGridEh2->model()->clearRows();
}

QString TPrintBarcodeFrm::TemplateName() const
{
    const QString name = cmbLayout->currentData().toString();
    // When the combo's current item has no template data, the first layout's template is used.
    return name.isEmpty() ? LabelLayouts().first().Template : name;
}

void TPrintBarcodeFrm::PrepareReport(TReport &report, QStringList *unencodable) const
{
    // The data set is built from DBGridEh2's rows through LabelPrintRows, so printing reflects
    // only the chosen list.
    const RowSet rows = LabelPrintRows(DBGridEh2->model()->rowSet());
    report.AddDataSet(QStringLiteral("frxDBDataset1"), rows);
    // designLabels passes no list, so the barcode check runs only for printing.
    if (!unencodable)
        return;
    for (int r = 0; r < rows.rows.size(); ++r) {
        const TBarcodePlan plan = PlanBarcode(rows.text(r, QStringLiteral("barcode")));
        if (plan.Kind != TBarcodeKind::Invalid)
            continue;
        // Each line reads as goodsid, then goodsname, then the barcode text in brackets and the
        // problem after a colon. For example, "001 Apple（12AB）：…".
        const QString line = QStringLiteral("%1 %2（%3）：%4")
                                 .arg(rows.text(r, QStringLiteral("goodsid")), rows.text(r, QStringLiteral("goodsname")),
                                      plan.Text, plan.Problem);
        // The same goods chosen twice yields one warning line, not two.
        if (!unencodable->contains(line))
            unencodable->append(line);
    }
}

void TPrintBarcodeFrm::printLabels()
{
    GuardSlot(this, [&] {
        TReport report;
        // A template that fails to load stops before any data is prepared, and the load error is
        // shown instead.
        if (!report.LoadFromFile(TemplateName())) {
            ShowError(this, report.LoadError());
            return;
        }
        report.SetCompanyInfo(CompanyInfoRows(DBOperator()));
        QStringList unencodable;
        PrepareReport(report, &unencodable);
        if (!unencodable.isEmpty()) {
            // At most 20 lines are listed, followed by a total. For example, 25 bad barcodes show
            // 20 lines and then "……共 25 个".
            constexpr int shown = 20;
            QStringList lines = unencodable.mid(0, shown);
            if (unencodable.size() > shown)
                lines << QStringLiteral("……共 %1 个").arg(unencodable.size());
            ShowWarning(this, QStringLiteral("以下商品的条码无法生成条码图形，标签上只印出条码号码：\n")
                                  + lines.join(u'\n'));
        }
        // The preview opens after the warning, whether or not any barcodes were invalid.
        report.ShowPreview(this);
    });
}

void TPrintBarcodeFrm::designLabels()
{
    GuardSlot(this, [&] {
        TReport report;
        report.LoadFromFile(TemplateName()); // a missing template is made new and saved there
        report.SetCompanyInfo(CompanyInfoRows(DBOperator()));
        // The designer opens with the chosen rows attached, even when the list is empty.
        PrepareReport(report);
        report.Design(this);
    });
}
