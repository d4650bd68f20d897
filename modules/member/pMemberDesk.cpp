/*
 * Runs the member list window: a toolbar of commands tied to command ids, a search row, a category
 * tree and a paged grid. LoadData starts a new list. It keeps its filters in FList, reads the
 * first 200 rows, and takes the footer totals from a summary query when more rows remain.
 * Scrolling to the bottom calls readMore for the next page, and print and export call readAll
 * first. The windows it opens get this form as their parent frame.
 */
#include "pMemberDesk.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "MemberRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pCommandIds.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pMemChangeCard.h"
#include "pMemFill.h"
#include "pMemIntegralLog.h"
#include "pMemTransfer.h"
#include "pMemberEdit.h"
#include "pModuleForms.h"
#include "pModuleTable.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QScrollBar>
#include <QTableView>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Query holds the filters of the last LoadData, and every later page repeats them. More is true
// while the last read came back full. Fetching blocks a second read from starting while one is
// running.
struct TMemberDeskFrm::TListState {
    TMemberListQuery Query;
    bool More = false;
    bool Fetching = false;
};

namespace {
// A result of exactly 200 rows still sets More; the next read then returns nothing and clears it.
constexpr int MemberPage = 200;
}

using namespace FormUi;
using namespace MemberUi;

TMemberDeskFrm::TMemberDeskFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员资料管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A right of 0 gives the command an empty rights list; ActPointsLog and ActClose are created
    // that way.
    auto cmd = [this](const QString &text, const char *name, int right, const QKeySequence &key, std::function<void()> run) {
        return AddToolCommand(ToolBar1, {text, name, right ? QList<int>{right} : QList<int>{}, key, true}, std::move(run));
    };
    ActAdd = cmd(QStringLiteral("添加"), "ActAdd", CommandId::MemberAdd, Qt::Key_F2, [this] { AddClick(); });
    ActEdit = cmd(QStringLiteral("修改"), "ActEdit", CommandId::MemberEdit, Qt::Key_F5, [this] { EditClick(); });
    ActDelete = cmd(QStringLiteral("删除"), "ActDelete", CommandId::MemberDelete, {}, [this] { DeleteClick(); });
    ActFill = cmd(QStringLiteral("充值"), "ActFill", CommandId::MemberRecharge, {}, [this] { FillClick(); });
    ActTransfer = cmd(QStringLiteral("卡间转账"), "ActTransfer", CommandId::MemberTransfer, {}, [this] { TransferClick(); });
    ActChangeCard = cmd(QStringLiteral("换卡"), "ActChangeCard", CommandId::MemberChangeCard, {}, [this] { ChangeCardClick(); });
    ActPrint = cmd(QStringLiteral("打印"), "ActPrint", CommandId::MemberPrint, Qt::Key_F4, [this] { PrintClick(); });
    ActImport = cmd(QStringLiteral("导入"), "ActImport", CommandId::MemberImportExport, {}, [this] { ImportClick(); });
    ActExport = cmd(QStringLiteral("导出EXCEL"), "ActExport", CommandId::MemberImportExport, Qt::Key_F7, [this] { ExportClick(); });
    ActResetPoints = cmd(QStringLiteral("积分清零"), "ActResetPoints", CommandId::PointsClear, {}, [this] { ResetPointsClick(); });
    ActPointsLog = cmd(QStringLiteral("积分跟踪"), "ActPointsLog", 0, {}, [this] { PointsLogClick(); });
    ToolBar1->addSeparator();
    ActClose = cmd(QStringLiteral("关闭"), "actClose", 0, {}, [this] { reject(); });

    edtSearch = Edit(this, "edtSearch", 100);
    edtSearch->setProperty("ownEnter", true);
    chkExact = new QCheckBox(QStringLiteral("精确查询"), this);
    chkExact->setObjectName(QStringLiteral("chkExact"));
    cbState = Combo(this, "cbState");
    cbState->addItems({QStringLiteral("所有"), QStringLiteral("正常"), QStringLiteral("挂失"), QStringLiteral("失效"),
                       QStringLiteral("禁用")});
    // The list opens with index 1, "正常", selected.
    cbState->setCurrentIndex(1);
    QPushButton *btnQuery = Button(this, "btnQuery", QStringLiteral("查询"));
    connect(btnQuery, &QPushButton::clicked, this, [this] { QueryClick(); });
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { QueryClick(); });
    // Changing the state reruns the query and, like QueryClick always does, searches every
    // category.
    connect(cbState, &QComboBox::activated, this, [this] { QueryClick(); });
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    searchRow->addWidget(edtSearch, 1);
    searchRow->addWidget(chkExact);
    searchRow->addWidget(new QLabel(QStringLiteral("会员状态："), this));
    searchRow->addWidget(cbState);
    searchRow->addWidget(btnQuery);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderLabel(QStringLiteral("会员类别"));
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { treeClicked(item); });

    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setReadOnly(true);
    DBGrid->setAlternateRowColor(true);
    DBGrid->setSortable(true);
    DBGrid->setFooterVisible(true);
    // The next page is read when the last rows come into sight.
    connect(DBGrid->view()->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // FList is null until the first LoadData, and the maximum is reached only when the last
        // row is scrolled into view.
        if (FList && FList->More && value >= DBGrid->view()->verticalScrollBar()->maximum())
            readMore();
    });
    // A double-click goes through ActEdit, so a rights check that disables the action also blocks
    // the double-click.
    connect(DBGrid, &TDataGrid::rowDoubleClicked, this, [this] {
        if (ActEdit->isEnabled())
            ActEdit->trigger();
    });

    auto *split = new QSplitter(this);
    split->addWidget(TreeView1);
    split->addWidget(DBGrid);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 820});

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(ToolBar1);
    top->addLayout(searchRow);
    top->addWidget(split, 1);
    resize(1000, 600);
}

// Rights are applied before anything loads. The columns are built here rather than in the
// constructor because the price picks come from the database. today is taken once, so a window
// left open past midnight keeps the ages and colours of the day it was shown.
void TMemberDeskFrm::FormShow()
{
    ApplyOperRights(this);
    TDBOperator &db = DBOperator();
    loadTree();
    QList<QPair<QVariant, QString>> prices;
    const RowSet items = LoadPriceItems(db);
    for (int i = 0; i < items.count(); ++i)
        prices.append({items.value(i, QStringLiteral("itemid")), items.text(i, QStringLiteral("itemname"))});
    const QDate today = QDate::currentDate();
    TGridColumn last(QStringLiteral("lastdate"), QStringLiteral("最后消费日期"));
    TGridModel *model = DBGrid->model();
    // The raw lastdate text is shown as LastSaleAge's age text instead.
    last.displayText = [model, today](int row) { return LastSaleAge(model->text(row, QStringLiteral("lastdate")), today).Text; };
    DBGrid->setColumns({TGridColumn(QStringLiteral("memid"), QStringLiteral("会员编号")).count(QStringLiteral("共：0个记录")),
                        TGridColumn(QStringLiteral("memname"), QStringLiteral("会员姓名")),
                        TGridColumn(QStringLiteral("sex"), QStringLiteral("性别")),
                        TGridColumn(QStringLiteral("birthday"), QStringLiteral("会员生日")),
                        TGridColumn(QStringLiteral("birthdaytype"), QStringLiteral("生日类型")),
                        TGridColumn(QStringLiteral("levelname"), QStringLiteral("会员级别")),
                        TGridColumn(QStringLiteral("useprice"), QStringLiteral("使用售价")).picks(prices),
                        TGridColumn(QStringLiteral("memrebate"), QStringLiteral("指定折扣"), QStringLiteral("#0.00")),
                        TGridColumn(QStringLiteral("state"), QStringLiteral("状态")),
                        TGridColumn(QStringLiteral("indate"), QStringLiteral("加入日期")),
                        TGridColumn(QStringLiteral("balance"), QStringLiteral("卡内余额"), QStringLiteral("0.00"))
                            .money()
                            .sum(QStringLiteral("#0.00#")),
                        TGridColumn(QStringLiteral("integral"), QStringLiteral("当前积分")),
                        TGridColumn(QStringLiteral("cardtype"), QStringLiteral("证件类型")),
                        TGridColumn(QStringLiteral("cardid"), QStringLiteral("证件号码")),
                        TGridColumn(QStringLiteral("tel"), QStringLiteral("电话")),
                        TGridColumn(QStringLiteral("address"), QStringLiteral("联系地址")),
                        TGridColumn(QStringLiteral("email"), QStringLiteral("电子邮箱")),
                        TGridColumn(QStringLiteral("exprisedate"), QStringLiteral("失效日期")),
                        last,
                        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))});
    // The first three columns stay in view while scrolling: member id, name and sex.
    DBGrid->setFrozenColumns(3);
    const int lastCol = model->columnOf(QStringLiteral("lastdate"));
    // Only the lastdate cell is styled: Weeks yellow, Months red, Years bold white on black,
    // Recent unchanged.
    DBGrid->setCellStyleRule([model, lastCol, today](int row, int column, TCellStyle &style) {
        if (column != lastCol)
            return;
        switch (LastSaleAge(model->text(row, QStringLiteral("lastdate")), today).Band) {
        case TAgeBand::Weeks:
            style.background = Qt::yellow;
            break;
        case TAgeBand::Months:
            style.background = Qt::red;
            break;
        case TAgeBand::Years:
            style.background = Qt::black;
            style.foreground = QColor(Qt::white);
            style.bold = true;
            break;
        case TAgeBand::Recent:
            break;
        }
    });
    // Both "%" mean no search text and every category; the state filter still comes from cbState.
    LoadData(QStringLiteral("%"), QStringLiteral("%"));
    edtSearch->setFocus();
}

void TMemberDeskFrm::loadTree()
{
    TreeView1->clear();
    auto *root = new QTreeWidgetItem(TreeView1, {QStringLiteral("所有类别")});
    // The root carries an empty category id, which treeClicked turns into "%" for all categories.
    root->setData(0, CategoryIdRole, QString());
    LoadCategoryRows(DBOperator(), TCategoryKind::Member);
    FillCategoryTree(QStringLiteral("0"), root, TreeView1);
    root->setExpanded(true);
}

void TMemberDeskFrm::treeClicked(QTreeWidgetItem *item)
{
    // A tree click combines the current search text with the clicked category.
    GuardSlot(this, [&] {
        const QString id = item ? item->data(0, CategoryIdRole).toString() : QString();
        FSearch = edtSearch->text();
        FCategory = id;
        LoadData(FSearch.isEmpty() ? QStringLiteral("%") : FSearch, id.isEmpty() ? QStringLiteral("%") : id);
    });
}

// "%" becomes an empty search or category, which the query treats as no filter. LoadData does no
// guarding itself; the clicks that call it run it inside GuardSlot. The selected member's id is
// kept so the same card can be selected after the reload.
void TMemberDeskFrm::LoadData(const QString &sqt, const QString &mcid)
{
    TMemberListQuery q;
    q.Search = sqt == QStringLiteral("%") ? QString() : sqt;
    q.Exact = chkExact->isChecked();
    q.CategoryID = (mcid == QStringLiteral("%")) ? QString() : mcid;
    q.State = cbState->currentText();
    const QString keep = currentMemID();
    // FList is created once and then reused, so the scroll handler always sees the latest query.
    if (!FList)
        FList = std::make_shared<TListState>();
    FList->Query = q;
    const RowSet first = LoadMemberList(DBOperator(), q, TRowPage{0, MemberPage});
    FList->More = first.count() >= MemberPage;
    DBGrid->setRowSet(first);
    // When rows remain unread, the footer is replaced by the summary for the whole query. For 450
    // matching cards, the grid holds 200 rows but the footer shows 450 and the full balance sum.
    if (FList->More) {
        // the footer tells the whole list, not the rows read so far
        const TMemberListSummary s = MemberListSummary(DBOperator(), q);
        DBGrid->model()->setResultSums({{QStringLiteral("balance"), QVariant::fromValue(s.Balance)}});
        DBGrid->model()->setResultCount(s.Count);
    }
    const int row = keep.isEmpty() ? -1 : DBGrid->model()->findRow(QStringLiteral("memid"), keep);
    if (row >= 0)
        DBGrid->setCurrentRow(row);
}

bool TMemberDeskFrm::readMore()
{
    return readRows(MemberPage);
}

// Print and export need every card: the rest in one statement, not page after page.
void TMemberDeskFrm::readAll()
{
    readRows(0);
}

// Reads from the rows already in the grid as the offset. For 450 cards, the second read takes
// offset 200 and gets 200 rows, so More stays true. The third takes offset 400 and gets 50 rows,
// so More goes false. limit 0 reads all the rest and always clears More, as does a failed read, so
// scrolling stops retrying.
bool TMemberDeskFrm::readRows(int limit)
{
    // Returns at once when nothing is left or a read is already running; readAll on a fully read
    // list does nothing.
    if (!FList || !FList->More || FList->Fetching)
        return false;
    FList->Fetching = true;
    RowSet rows;
    const bool ok = GuardSlot(this, [&] {
        rows = LoadMemberList(DBOperator(), FList->Query, TRowPage{DBGrid->model()->recordCount(), limit});
    });
    FList->More = ok && limit > 0 && rows.count() >= limit;
    if (ok) {
        const int current = DBGrid->currentRow();
        DBGrid->model()->appendRowSet(rows);
        // If appending moved the selection, the row selected before is put back.
        if (current >= 0 && DBGrid->currentRow() != current)
            DBGrid->setCurrentRow(current);
    }
    FList->Fetching = false;
    return ok && !rows.isEmpty();
}

QString TMemberDeskFrm::currentMemID() const
{
    const int row = DBGrid->currentRow();
    // The id is trimmed, so comparisons and lookups use it without padding.
    return row < 0 ? QString() : DBGrid->model()->text(row, QStringLiteral("memid")).trimmed();
}

void TMemberDeskFrm::QueryClick()
{
    GuardSlot(this, [&] {
        const QString text = edtSearch->text().trimmed();
        // A blank search box becomes "%"; the category is always reset to all here, whatever is
        // selected in the tree.
        LoadData(text.isEmpty() ? QStringLiteral("%") : text, QStringLiteral("%"));
    });
}

void TMemberDeskFrm::AddClick()
{
    TMemberEditFrm f(this);
    f.setTag(0);
    f.setParentFrm(this);
    f.exec();
}

void TMemberDeskFrm::EditClick()
{
    const int row = DBGrid->currentRow();
    // The ActEdit check also covers calls that do not come through the action.
    if (!ActEdit->isEnabled() || row < 0)
        return;
    // Rows with isdef 1 are system default records and are refused.
    if (DBGrid->model()->value(row, QStringLiteral("isdef")).toInt() == 1) {
        ShowError(this, QStringLiteral("系统默认记录不能修改！"));
        return;
    }
    TMemberEditFrm f(this);
    f.setTag(1);
    f.setParentFrm(this);
    f.setCltID(currentMemID());
    f.exec();
}

void TMemberDeskFrm::DeleteClick()
{
    const QString id = currentMemID();
    if (id.isEmpty())
        return;
    GuardSlot(this, [&] {
        // The delete refusal is checked before the question, so the operator is never asked about
        // a member that cannot be deleted.
        if (auto refused = MemberDeleteRefusal(DBOperator(), id)) {
            ShowError(this, refused->message);
            return;
        }
        if (!AskYesNo(this, QStringLiteral("确定要删除您选择的记录吗？")))
            return;
        DeleteMember(DBOperator(), id);
        // After a delete, the list reloads with no search text and every category.
        LoadData(QStringLiteral("%"), QStringLiteral("%"));
    });
}

void TMemberDeskFrm::FillClick()
{
    TMemFillFrm f(this);
    f.setParentFrm(this);
    f.exec();
}

void TMemberDeskFrm::TransferClick()
{
    TMemTransferFrm f(this);
    f.setParentFrm(this);
    f.exec();
}

void TMemberDeskFrm::ChangeCardClick()
{
    TMemChangeCardFrm f(this);
    f.setParentFrm(this);
    f.exec();
}

void TMemberDeskFrm::PrintClick()
{
    // If reading the rest fails, GuardSlot reports it and the print still goes on with the rows
    // already in the grid. Export below works the same way.
    readAll();
    TGridPrintOptions o;
    o.title = QStringLiteral("会员信息");
    o.orientation = QPageLayout::Landscape;
    PrintPreviewGrid(this, DBGrid, o);
}

void TMemberDeskFrm::ImportClick()
{
    // The import window belongs to the master-data library, which keeps the goods import.
    if (!ModuleTable().contains(QStringLiteral("基础资料")))
        ModuleTable().Load(QStringLiteral("基础资料"), QStringLiteral("MasterDesk"));
    // CreateModuleForm may return null; then nothing happens. The dialog is deleted here once exec
    // returns, and the list reloads only when the import was accepted.
    QDialog *f = CreateModuleForm(QStringLiteral("基础资料"), QStringLiteral("TImportFrm"), this);
    if (!f)
        return;
    f->setProperty("iFlag", 1);
    const int result = f->exec();
    delete f;
    if (result == QDialog::Accepted)
        LoadData(QStringLiteral("%"), QStringLiteral("%"));
}

void TMemberDeskFrm::ExportClick()
{
    readAll();
    ExportGrid(this, DBGrid, QStringLiteral("会员信息"));
}

void TMemberDeskFrm::ResetPointsClick()
{
    if (!AskYesNo(this, QStringLiteral("确定将所有会员积分清零吗？"), false))
        return;
    // The reset applies to every member. The list reloads so the grid shows the cleared points.
    GuardSlot(this, [&] {
        ResetAllPoints(DBOperator(), CurrentWorkContext());
        ShowInfo(this, QStringLiteral("清理完成！"));
        LoadData(QStringLiteral("%"), QStringLiteral("%"));
    });
}

void TMemberDeskFrm::PointsLogClick()
{
    const int row = DBGrid->currentRow();
    // Nothing happens when no row is selected or when the row is a default record.
    if (row < 0 || DBGrid->model()->value(row, QStringLiteral("isdef")).toInt() == 1)
        return;
    TMemIntegralLogFrm f(this);
    f.setMemName(DBGrid->model()->text(row, QStringLiteral("memname")));
    f.setMemTel(DBGrid->model()->text(row, QStringLiteral("tel")));
    f.setMemID(currentMemID());
    f.exec();
}
