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
#include "pFormGuard.h"
#include "pGoodsEdit.h"
#include "pImport.h"
#include "pKernel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString ListTitle = QStringLiteral("商品基础资料");
}

TGoodsMngFrm::TGoodsMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("商品基础资料管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAdd = AddToolCommand(ToolBar, {QStringLiteral("添加"), "actAdd", {110}}, [this] { addGoods(); });
    actEdit = AddToolCommand(ToolBar, {QStringLiteral("修改"), "actEdit", {111}}, [this] { editGoods(); });
    actDelete = AddToolCommand(ToolBar, {QStringLiteral("删除"), "actDelete", {112}, {}, true}, [this] { deleteGoods(); });
    actImport = AddToolCommand(ToolBar, {QStringLiteral("导入"), "actImport", {}, {}, true}, [this] {
        if (TImportFrm::ShowForm(0, this) == QDialog::Accepted)
            Query();
    });
    ToolBar->addSeparator();
    actExport = AddToolCommand(ToolBar, {QStringLiteral("导出"), "actExport", {113}},
                               [this] { ExportGrid(this, Grid, ListTitle); });
    actPrint = AddToolCommand(ToolBar, {QStringLiteral("打印"), "actPrint", {114}}, [this] {
        TGridPrintOptions options;
        options.title = ListTitle;
        options.orientation = QPageLayout::Landscape;
        PrintPreviewGrid(this, Grid, options);
    });
    ToolBar->addSeparator();
    actClose = AddToolCommand(ToolBar, {QStringLiteral("关闭窗口"), "actClose"}, [this] { reject(); });

    auto *treeGroup = new QGroupBox(QStringLiteral("商品类别"));
    TV = new QTreeWidget(treeGroup);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setHeaderHidden(true);
    auto *tl = new QVBoxLayout(treeGroup);
    tl->addWidget(TV);

    auto *listGroup = new QGroupBox(QStringLiteral("商品资料"));
    edtSearch = new QLineEdit(listGroup);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("请输入商品编号、条码、名称、简码"));
    edtSearch->setProperty("ownEnter", true);
    edtSearch->installEventFilter(this);
    cmbState = new QComboBox(listGroup);
    cmbState->setObjectName(QStringLiteral("cmbState"));
    cmbState->addItems({QStringLiteral("显示在用"), QStringLiteral("显示停用"), QStringLiteral("显示所有")});
    btnQuery = new QPushButton(QStringLiteral("查询"), listGroup);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("查询内容："), listGroup);
    searchLabel->setBuddy(edtSearch);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(edtSearch, 1);
    searchRow->addWidget(cmbState);
    searchRow->addWidget(btnQuery);

    Grid = new TDataGrid(listGroup);
    Grid->setObjectName(QStringLiteral("Grid"));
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
    Grid->setRowColorRule([this](int row) {
        if (cmbState->currentIndex() != 2)
            return QColor();
        return Grid->model()->value(row, QStringLiteral("isstop")).toInt() != 0 ? QColor(255, 0, 0)
                                                                               : QColor(Qt::white);
    });
    auto *ll = new QVBoxLayout(listGroup);
    ll->addLayout(searchRow);
    ll->addWidget(Grid, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(treeGroup);
    split->addWidget(listGroup);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    auto *top = new QVBoxLayout(this);
    top->addWidget(ToolBar);
    top->addWidget(split, 1);
    resize(1000, 620);

    connect(btnQuery, &QPushButton::clicked, this, [this] { Query(); });
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { Query(); });
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = edtSearch->cursorPosition();
            edtSearch->setText(upper);
            edtSearch->setCursorPosition(pos);
        }
    });
    connect(cmbState, &QComboBox::activated, this, [this] { Query(); });
    connect(TV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        m_clickedNode = item;
        Query();
        m_clickedNode = nullptr;
    });
    connect(Grid, &TDataGrid::rowDoubleClicked, this, [this] {
        // A double click is the edit command, with the same right.
        if (actEdit->isEnabled())
            actEdit->trigger();
    });
}

void TGoodsMngFrm::FormShow()
{
    fillTree();
    LoadData(QString(), QStringLiteral("%"));
    ApplyOperRights(this);
    edtSearch->setFocus();
}

void TGoodsMngFrm::fillTree()
{
    TV->clear();
    GuardSlot(this, [&] {
        LoadCategoryRows(DBOperator());
    });
    m_root = new QTreeWidgetItem(TV, {QStringLiteral("所有类别")});
    FillCategoryTree(QStringLiteral("0"), m_root);
    m_root->setExpanded(true);
    TV->setCurrentItem(m_root);
}

bool TGoodsMngFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSearch && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease))
        QTimer::singleShot(0, edtSearch, [e = edtSearch] { e->selectAll(); });
    return TBaseForm::eventFilter(watched, event);
}

void TGoodsMngFrm::Query()
{
    QString category = QStringLiteral("%");
    if (m_clickedNode && m_clickedNode != m_root)
        category = CategoryFilter(m_clickedNode->data(0, CategoryIdRole).toString());
    LoadData(edtSearch->text(), category);
    edtSearch->selectAll();
}

void TGoodsMngFrm::LoadData(const QString &value, const QString &categoryFilter)
{
    const QString current = currentGoodsID();
    RowSet rows;
    if (!GuardSlot(this, [&] {
        rows = SearchGoods(DBOperator(), value, categoryFilter,
                           static_cast<TGoodsState>(qBound(0, cmbState->currentIndex(), 2)));
    }))
        return;
    Grid->setRowSet(rows);
    if (!current.isEmpty()) {
        const int row = Grid->model()->findRow(QStringLiteral("goodsid"), current);
        if (row >= 0)
            Grid->setCurrentRow(row);
    }
}

QString TGoodsMngFrm::currentGoodsID() const
{
    const int row = Grid->currentRow();
    return row < 0 ? QString() : Grid->model()->text(row, QStringLiteral("goodsid")).trimmed();
}

void TGoodsMngFrm::addGoods()
{
    TGoodsEditFrm ed(this);
    ed.setTag(0);
    ed.setParentFrm(this);
    ed.exec();
}

void TGoodsMngFrm::editGoods()
{
    const QString id = currentGoodsID();
    if (id.isEmpty())
        return;
    TGoodsEditFrm ed(this);
    ed.setTag(1);
    ed.setInCode(id);
    ed.setParentFrm(this);
    ed.exec();
}

void TGoodsMngFrm::deleteGoods()
{
    const QString id = currentGoodsID();
    if (id.isEmpty())
        return;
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
