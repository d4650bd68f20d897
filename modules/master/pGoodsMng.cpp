/*
 * Builds the goods list window: a toolbar of commands above a TGoodsBrowser, which owns the
 * category tree, search edit, query button and grid, while this form supplies the search and count
 * queries and adds a state filter. The form keeps pointers to the browser's widgets, so
 * buildBrowser must run before wireCommands connects to them. Add and edit open TGoodsEditFrm
 * modally with this form as its ParentFrm. Delete checks the database first, then asks, deletes
 * and lists again. FormShow loads the categories, lists everything, applies the operator's rights
 * and focuses the search edit.
 */
#include "pGoodsMng.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GoodsRules.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "MsgBox.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pGoodsBrowser.h"
#include "pFormGuard.h"
#include "pGoodsEdit.h"
#include "pImport.h"
#include "pKernel.h"
#include "pScaleBarcode.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shared by export and print, so the exported file and the printed page carry the same title.
const QString ListTitle = QStringLiteral("商品基础资料");
}

TGoodsMngFrm::TGoodsMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("商品基础资料管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    // The toolbar and browser must exist before the layout adds them, and wireCommands runs last
    // because it connects to edtSearch, cmbState and Grid, which only exist once buildBrowser has
    // run.
    buildToolbar();
    buildBrowser();
    auto *top = new QVBoxLayout(this);
    top->addWidget(ToolBar);
    top->addWidget(FBrowser, 1);
    resize(1000, 620);
    wireCommands();
}

void TGoodsMngFrm::buildToolbar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAdd = AddToolCommand(ToolBar, {QStringLiteral("添加"), "actAdd", {CommandId::MasterAdd}}, [this] { addGoods(); });
    actEdit = AddToolCommand(ToolBar, {QStringLiteral("修改"), "actEdit", {CommandId::MasterEdit}}, [this] { editGoods(); });
    actDelete = AddToolCommand(ToolBar, {QStringLiteral("删除"), "actDelete", {CommandId::MasterDelete}, {}, true}, [this] { deleteGoods(); });
    // The list is searched again only when the import dialog is accepted; a cancelled import
    // leaves the list as it was.
    actImport = AddToolCommand(ToolBar, {QStringLiteral("导入"), "actImport", {}, {}, true}, [this] {
        if (TImportFrm::ShowForm(0, this) == QDialog::Accepted)
            Query();
    });
    ToolBar->addSeparator();
    actExport = AddToolCommand(ToolBar, {QStringLiteral("导出"), "actExport", {CommandId::MasterExport}},
                               [this] { ExportGrid(this, Grid, ListTitle); });
    actExportScale = AddToolCommand(ToolBar, {QStringLiteral("导出秤用商品"), "actExportScale", {CommandId::MasterExport}},
                                    [this] { exportScaleGoods(); });
    actExportScale->setToolTip(QStringLiteral("把计重商品导出为电子秤导入用的CSV文件（秤码、品名、单价、单位）"));
    actPrint = AddToolCommand(ToolBar, {QStringLiteral("打印"), "actPrint", {CommandId::MasterPrint}}, [this] {
        TGridPrintOptions options;
        options.title = ListTitle;
        // Landscape gives the sixteen grid columns more width on the page.
        options.orientation = QPageLayout::Landscape;
        PrintPreviewGrid(this, Grid, options);
    });
    ToolBar->addSeparator();
    actClose = AddToolCommand(ToolBar, {QStringLiteral("关闭窗口"), "actClose"}, [this] { reject(); });
}

void TGoodsMngFrm::exportScaleGoods()
{
    // The dialog opens on a file in the home folder, and setDefaultSuffix appends ".csv" when the
    // operator types a name without one.
    QFileDialog dlg(this, QStringLiteral("导出计重商品"), QDir::home().absoluteFilePath(QStringLiteral("计重商品.csv")));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(QStringLiteral("CSV 文件 (*.csv)"));
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString file = dlg.selectedFiles().constFirst();
    // Stays empty when WriteWeighedGoodsCsv succeeds and holds its message otherwise; when
    // GuardSlot returns false, nothing more is shown here.
    std::optional<QString> failed;
    if (!GuardSlot(this, [&] { failed = WriteWeighedGoodsCsv(DBOperator(), file); }))
        return;
    if (failed)
        ShowError(this, *failed);
    else
        ShowInfo(this, QStringLiteral("计重商品已导出到 %1").arg(QDir::toNativeSeparators(file)));
}

void TGoodsMngFrm::buildBrowser()
{
    FBrowser = new TGoodsBrowser(this);
    FBrowser->setKeepCurrent(true);
    // Both query lambdas read cmbState when they run, not when they are set, so creating cmbState
    // below them works as long as no search runs inside buildBrowser. qBound turns the -1 of an
    // empty selection into 0, and the combo index is cast straight to TGoodsState, so the combo's
    // item order must match that enum.
    FBrowser->setQuery([this](const TGoodsSearch &s) {
        return SearchGoods(DBOperator(), s.Text, CategoryFilter(s.CategoryID),
                           static_cast<TGoodsState>(qBound(0, cmbState->currentIndex(), 2)), s.Page);
    });
    FBrowser->setCountQuery([this](const TGoodsSearch &s) {
        return CountGoods(DBOperator(), s.Text, CategoryFilter(s.CategoryID),
                          static_cast<TGoodsState>(qBound(0, cmbState->currentIndex(), 2)));
    });
    // These widgets belong to the browser; the form only keeps pointers so the rest of its code
    // and ApplyOperRights can reach them by name.
    TV = FBrowser->categoryTree();
    edtSearch = FBrowser->searchEdit();
    btnQuery = FBrowser->queryButton();
    cmbState = new QComboBox(FBrowser);
    cmbState->setObjectName(QStringLiteral("cmbState"));
    cmbState->addItems({QStringLiteral("显示在用"), QStringLiteral("显示停用"), QStringLiteral("显示所有")});
    FBrowser->searchRow()->insertWidget(2, cmbState);

    Grid = FBrowser->grid();
    Grid->setObjectName(QStringLiteral("Grid"));
    // Two decimals are always shown, and a third only when the value has one: 1.5 shows as 1.50,
    // 1.255 as 1.255.
    const QString fmt = QStringLiteral("#0.00#");
    Grid->setColumns({
        TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")).count(QStringLiteral("0条记录")),
        TGridColumn(QStringLiteral("SimpleCode"), QStringLiteral("简码")),
        TGridColumn(QStringLiteral("Unit"), QStringLiteral("基本单位")),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("规格")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
        TGridColumn(QStringLiteral("inprice"), QStringLiteral("进价"), fmt).money(),
        TGridColumn(QStringLiteral("saleprice1"), QStringLiteral("零售价"), fmt).money(),
        TGridColumn(QStringLiteral("saleprice2"), QStringLiteral("会员价"), fmt).money(),
        TGridColumn(QStringLiteral("saleprice3"), QStringLiteral("批发价"), fmt).money(),
        TGridColumn(QStringLiteral("LowestPrice"), QStringLiteral("最低售价"), fmt).money(),
        TGridColumn(QStringLiteral("mincount"), QStringLiteral("最低库存"), fmt).number(),
        TGridColumn(QStringLiteral("CostPrice"), QStringLiteral("成本价"), fmt).money(),
        TGridColumn(QStringLiteral("Category"), QStringLiteral("商品类别")),
        TGridColumn(QStringLiteral("placeoforigin"), QStringLiteral("产地")),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
    });
    Grid->setReadOnly(true);
    // Rows are coloured only in the "显示所有" view (index 2), where in-use and stopped goods are
    // mixed: a nonzero isstop gives red, otherwise white. Other views get an empty QColor, since
    // every row there has the same state.
    Grid->setRowColorRule([this](int row) {
        if (cmbState->currentIndex() != 2)
            return QColor();
        return Grid->model()->value(row, QStringLiteral("isstop")).toInt() != 0 ? QColor(255, 0, 0)
                                                                               : QColor(Qt::white);
    });
}

void TGoodsMngFrm::wireCommands()
{
    // textEdited fires only on the operator's typing, not on setText, so this never calls itself
    // again. The cursor position is saved and restored because setText moves the cursor to the
    // end.
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = edtSearch->cursorPosition();
            edtSearch->setText(upper);
            edtSearch->setCursorPosition(pos);
        }
    });
    // activated fires only on the operator's choice, so setting the combo from code does not start
    // a search.
    connect(cmbState, &QComboBox::activated, this, [this] { Query(); });
    connect(Grid, &TDataGrid::rowDoubleClicked, this, [this] {
        // A double click is the edit command, with the same right.
        if (actEdit->isEnabled())
            actEdit->trigger();
    });
}

void TGoodsMngFrm::FormShow()
{
    FBrowser->loadCategories();
    FBrowser->showAll();
    ApplyOperRights(this);
    edtSearch->setFocus();
}

void TGoodsMngFrm::Query()
{
    FBrowser->search();
}

QString TGoodsMngFrm::currentGoodsID() const
{
    // An empty key is what editGoods and deleteGoods treat as "nothing selected".
    return FBrowser->currentKey();
}

void TGoodsMngFrm::addGoods()
{
    // A modal dialog on the stack; ParentFrm is how the editor reaches this list.
    TGoodsEditFrm ed(this);
    ed.setTag(TEditMode::Add);
    ed.setParentFrm(this);
    ed.exec();
}

void TGoodsMngFrm::editGoods()
{
    const QString id = currentGoodsID();
    if (id.isEmpty())
        return;
    TGoodsEditFrm ed(this);
    ed.setTag(TEditMode::Edit);
    // The editor loads the goods item by this goodsid.
    ed.setInCode(id);
    ed.setParentFrm(this);
    ed.exec();
}

void TGoodsMngFrm::deleteGoods()
{
    const QString id = currentGoodsID();
    if (id.isEmpty())
        return;
    // The guard covers the usage check and the delete alike. The check runs before the question,
    // so the operator is never asked to confirm a delete that cannot happen; Query runs only after
    // a delete.
    GuardSlot(this, [&] {
        if (!CanDeleteGoods(DBOperator(), id)) {
            ShowError(this, QStringLiteral("该商品已经发生业务记录，不能删除！"));
            return;
        }
        if (!AskYesNo(this, QStringLiteral("确定删除选择记录吗？")))
            return;
        DeleteGoods(DBOperator(), id);
        Query();
    });
}
