/*
 * Lists the storage documents of one kind for a date period, an optional document code and the
 * current shop, and shows the lines of whichever document is current. Tag() picks the kind, which
 * sets the window title, the grid columns, the query and the line lookup. Query fills the upper
 * grid and then calls showLines. showLines also runs whenever the current document row moves.
 * DeleteCurrent asks for confirmation and a reason before removing a document, then queries again.
 */
#include "pOtherStorageBDQuery.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "MsgBox.h"
#include "PeriodChooser.h"
#include "StorageRules.h"
#include "pCommandIds.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pWorkContext.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Tags 0 to 3 map directly onto the four kinds; any other tag, such as 7 or -1, falls back to
// OtherChange.
TStorageDocKind kindOf(int tag)
{
    return tag >= 0 && tag <= 3 ? TStorageDocKind(tag) : TStorageDocKind::OtherChange;
}

// Builds a grid column from a field name and a caption. A width of 0 is passed through to
// withWidth unchanged.
TGridColumn col(const char *field, const char *caption, int width = 0)
{
    return TGridColumn(QString::fromLatin1(field), QString::fromUtf8(caption)).withWidth(width);
}

} // namespace

// The toolbar becomes the layout's menu bar, with the filter bar below it and a vertical splitter
// under that. The splitter holds the document list on top and its lines beneath, and only the
// splitter takes stretch.
TOtherStorageBDQueryFrm::TOtherStorageBDQueryFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("其它库存变动查询"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(960, 640);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actDelete = AddToolCommand(ToolBar, {QStringLiteral("删除单据"), "actDelete", {CommandId::DeleteStorageDocument}});
    actExport = AddToolCommand(ToolBar, {QStringLiteral("导出EXCEL"), "actExport"});
    actPrint = AddToolCommand(ToolBar, {QStringLiteral("打印单据"), "actPrint"});
    ToolBar->addSeparator();
    actClose = AddToolCommand(ToolBar, {QStringLiteral("关闭窗口"), "actClose"});

    auto *bar = new QWidget(this);
    period = new TPeriodChooser(bar);
    period->setObjectName(QStringLiteral("period"));
    txtCode = new QLineEdit(bar);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setProperty("ownEnter", true);
    btnQuery = new QPushButton(QStringLiteral("查询"), bar);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("查询日期："), bar));
    bl->addWidget(period);
    bl->addWidget(new QLabel(QStringLiteral("单据编号："), bar));
    bl->addWidget(txtCode);
    bl->addWidget(btnQuery);
    bl->addStretch();

    auto *docs = new QGroupBox(QStringLiteral("单据列表"), this);
    DBGridEh1 = new TDataGrid(docs);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setShowRowNumbers(true);
    // Both grids have their own F3 filter turned off. The window-wide F3 action below toggles the
    // filter row of the lines grid only.
    DBGridEh1->setFilterByF3(false);
    (new QVBoxLayout(docs))->addWidget(DBGridEh1);
    auto *lines = new QGroupBox(QStringLiteral("单据明细"), this);
    DBGridEh2 = new TDataGrid(lines);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setShowRowNumbers(true);
    DBGridEh2->setFilterByF3(false);
    (new QVBoxLayout(lines))->addWidget(DBGridEh2);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(docs);
    split->addWidget(lines);

    auto *root = new QVBoxLayout(this);
    root->setMenuBar(ToolBar);
    root->addWidget(bar);
    root->addWidget(split, 1);

    QAction *filterKey = new QAction(this);
    filterKey->setShortcut(QKeySequence(Qt::Key_F3));
    filterKey->setShortcutContext(Qt::WindowShortcut);
    addAction(filterKey);
    connect(filterKey, &QAction::triggered, DBGridEh2, &TDataGrid::toggleFilterRow);
    // Export writes the lines grid, while print previews the document list grid. Both use the
    // current window title, which FormShow sets per kind.
    connect(actExport, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh2, windowTitle()); });
    connect(actPrint, &QAction::triggered, this, [this] {
        TGridPrintOptions o;
        o.title = windowTitle();
        PrintPreviewGrid(this, DBGridEh1, o);
    });
    // Closing goes through reject, so the form ends like a cancelled dialog.
    connect(actClose, &QAction::triggered, this, &TOtherStorageBDQueryFrm::reject);
    connect(btnQuery, &QPushButton::clicked, this, &TOtherStorageBDQueryFrm::Query);
    // Pressing Enter in the code box runs the same query as the button.
    connect(txtCode, &QLineEdit::returnPressed, this, &TOtherStorageBDQueryFrm::Query);
    // Moving to another document reloads the lines grid through showLines.
    connect(DBGridEh1, &TDataGrid::currentRowChanged, this, &TOtherStorageBDQueryFrm::showLines);
}

void TOtherStorageBDQueryFrm::FormShow()
{
    // The captions follow the kind order 0 to 3. kindOf keeps the index inside the array for any
    // tag.
    static const char16_t *const captions[] = {u"其它库存变动查询", u"库存盘点查询", u"库存调拨查询", u"拆分组装查询"};
    const int tag = int(kindOf(Tag()));
    setWindowTitle(QString::fromUtf16(captions[tag]));
    // Columns are set before Query fills the grids, and the period starts at today, so the first
    // list shows only today's documents.
    applyLayout();
    period->resetToToday();
    ApplyOperRights(this);
    Query();
}

void TOtherStorageBDQueryFrm::applyLayout()
{
    // This shared footer text is the count summary for the first column of each grid, except the
    // other-change document list, which uses a label and a count.
    const QString count = QStringLiteral("合计：0条记录");
    switch (kindOf(Tag())) {
    case TStorageDocKind::OtherChange:
        DBGridEh1->setColumns({col("transcode", "单据编号", 130).footerLabel(QStringLiteral("合计")),
                               col("transdate", "单据日期", 130).count(QStringLiteral("0条记录")),
                               col("transtype", "单据类型", 100),
                               col("transmoney", "单据金额", 90).money().sum(QStringLiteral("￥0.00")),
                               col("remark", "备注信息", 200), col("staffname", "经办人", 80),
                               col("opername", "操作员", 80)});
        DBGridEh2->setColumns({col("goodsid", "商品编号", 120).count(count), col("goodsname", "商品名称", 150),
                               col("unit", "单位", 50), col("spec", "规格型号", 80),
                               col("goodscost", "单价", 80).money(), col("num", "数量", 70).number().sum(),
                               col("nmoney", "合计金额", 90).money().sum(QStringLiteral("￥0.00"))});
        break;
    case TStorageDocKind::Stocktaking:
        DBGridEh1->setColumns({col("transcode", "单据编号", 150).count(count), col("transdate", "单据日期", 150),
                               col("remark", "备注信息", 200), col("staffname", "经办人", 100),
                               col("opername", "操作员", 100)});
        DBGridEh2->setColumns({col("goodsid", "商品编号", 150).count(count), col("goodsname", "商品名称", 150),
                               col("barcode", "商品条码", 100), col("unit", "单位", 40), col("spec", "规格", 80),
                               col("goodscost", "单价", 80).money(),
                               col("storagecount", "库存数量", 70).number().sum(),
                               col("pdcount", "盘点数量", 70).number().sum(),
                               col("cycount", "差异数量", 70).number().sum(),
                               col("cymoney", "差异金额", 70).money().sum(QStringLiteral("￥0.00"))});
        break;
    // Transfers set columns only on the document list; the lines grid keeps whatever columns it
    // already had.
    case TStorageDocKind::Transfer:
        DBGridEh1->setColumns({col("transcode", "单据编号", 130).count(count), col("transdate", "单据日期", 130),
                               col("ostorage", "调出仓库", 100), col("istorage", "调入仓库", 100),
                               col("remark", "备注信息", 200), col("staffname", "经办人", 80),
                               col("opername", "操作员", 100)});
        break;
    // Split and assembly documents carry their main goods, price, quantity and amount on the
    // document row itself. The lines grid then lists the component goods.
    case TStorageDocKind::SplitAssembly:
        DBGridEh1->setColumns({col("transcode", "单据编号", 100), col("transdate", "单据日期", 130),
                               col("transtype", "单据类型", 100), col("goodsid", "商品编号", 100),
                               col("goodsname", "商品名称", 100), col("unit", "商品单位", 60),
                               col("spec", "规格型号", 60), col("goodsprice", "单价", 60).money(),
                               col("num", "数量", 60).number(), col("nmoney", "金额", 60).money(),
                               col("remark", "备注信息", 200), col("staffname", "经办人", 80),
                               col("opername", "操作员", 100)});
        DBGridEh2->setColumns({col("goodsid", "商品编号", 120).count(count), col("goodsname", "商品名称", 150),
                               col("unit", "单位", 50), col("spec", "规格型号", 80),
                               col("goodscost", "单价", 80).money(), col("num", "数量", 70).number().sum(),
                               col("nmoney", "合计金额", 90).money().sum(QStringLiteral("￥0.00"))});
        break;
    }
}

void TOtherStorageBDQueryFrm::Query()
{
    GuardSlot(this, [&] {
        // Passes the code box text unchanged to QueryStorageDocs, together with the kind, the
        // period bounds and the shop of the current work context.
        DBGridEh1->setRowSet(QueryStorageDocs(DBOperator(), kindOf(Tag()), period->fromDate(), period->toDate(),
                                              txtCode->text(), CurrentWorkContext().ShopID));
        // Refreshes the lines for whatever row is current after the reload, so the lines grid
        // never shows a document from the previous result.
        showLines();
    });
}

void TOtherStorageBDQueryFrm::showLines()
{
    const int r = DBGridEh1->currentRow();
    // The code is read outside the guard. When there is no current row or the code is empty, the
    // lines grid is given an empty RowSet instead of being queried.
    const QString code = r < 0 ? QString() : DBGridEh1->model()->text(r, QStringLiteral("transcode"));
    GuardSlot(this, [&] {
        DBGridEh2->setRowSet(code.isEmpty() ? RowSet() : StorageDocLines(DBOperator(), kindOf(Tag()), code));
    });
}

void TOtherStorageBDQueryFrm::DeleteCurrent()
{
    const int r = DBGridEh1->currentRow();
    // Nothing happens when the list has no current row.
    if (r < 0)
        return;
    // The code is taken before any dialog opens, so the document removed is the one that was
    // current when the command started.
    const QString code = DBGridEh1->model()->text(r, QStringLiteral("transcode"));
    if (!AskYesNo(this, QStringLiteral("删除单据后将不能恢复，您确定删除该单据吗？")))
        return;
    bool ok = false;
    const QString reason = QInputDialog::getText(this, SysHintTitle, QStringLiteral("请填写删除原因"), QLineEdit::Normal,
                                                 QString(), &ok);
    // A cancelled dialog or a reason of only blanks ends the removal silently, after the
    // confirmation was already given.
    if (!ok || reason.trimmed().isEmpty())
        return;
    // The list is queried again only when GuardSlot reports true for the removal.
    if (GuardSlot(this, [&] { RemoveStorageDoc(DBOperator(), CurrentWorkContext(), code, reason); }))
        Query();
}
