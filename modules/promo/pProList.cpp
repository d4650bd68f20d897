/*
 * Holds the list frame shared by the promotion lists: a toolbar over a read-only, sortable grid. A
 * subclass constructor calls setupList to set captions and columns and create the actions. The
 * subclass supplies rows through queryRows, the editor through createEditor and the delete
 * question through confirmDelete. LoadData fills the grid with current (0) or expired (1) rules
 * and keeps the selected ID. Edit and delete start from currentID, and add and edit go through
 * openEditor. The list runs as its own dialog or sits on a manager page after embedIn.
 */
#include "pProList.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "PromoRules.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The keys work wherever the focus is inside this list: the manager holds four lists, each
// with the same keys, and only the one on the page picked may answer.
QAction *Command(QWidget *list, QToolBar *bar, const QString &text, const QKeySequence &key, const char *name)
{
    auto *a = new QAction(text, bar);
    a->setObjectName(QLatin1StringView(name));
    // Keyless commands (filter, close) go only on the toolbar.
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        list->addAction(a);
    }
    bar->addAction(a);
    return a;
}
} // namespace

TProListFrm::TProListFrm(QWidget *parent)
    : TBaseForm(parent)
{
    // On its own the list is a dialog with a maximize button; embedIn turns it into a plain
    // widget.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DBGrid = new TDataGrid(GroupBox1);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setReadOnly(true);
    DBGrid->setAlternateRowColor(true);
    DBGrid->setSortable(true);
    DBGrid->setFooterVisible(true);
    auto *inGroup = new QVBoxLayout(GroupBox1);
    inGroup->setContentsMargins(2, 2, 2, 2);
    inGroup->addWidget(DBGrid);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(ToolBar1);
    top->addWidget(GroupBox1, 1);
    resize(900, 520);
}

void TProListFrm::setupList(const QString &caption, const QString &groupCaption, const QList<TGridColumn> &columns)
{
    setWindowTitle(caption);
    GroupBox1->setTitle(groupCaption);
    DBGrid->setColumns(columns);

    // The actions exist only after setupList runs, and embedIn uses ActClose, so setupList runs
    // before embedIn.
    ActAdd = Command(this, ToolBar1, QStringLiteral("添加"), QKeySequence(Qt::Key_F2), "ActAdd");
    ActEdit = Command(this, ToolBar1, QStringLiteral("修改"), QKeySequence(Qt::Key_F5), "ActEdit");
    ActDelete = Command(this, ToolBar1, QStringLiteral("删除"), QKeySequence(Qt::Key_Delete), "ActDelete");
    ActFilter = Command(this, ToolBar1, QStringLiteral("过滤"), QKeySequence(), "ActFilter");
    auto *menu = new QMenu(this);
    ActExpired = menu->addAction(QStringLiteral("过期记录"));
    ActExpired->setObjectName(QStringLiteral("ActExpired"));
    ActCurrent = menu->addAction(QStringLiteral("正常记录"));
    ActCurrent->setObjectName(QStringLiteral("ActCurrent"));
    ActFilter->setMenu(menu);
    // InstantPopup opens the expired/current menu on any click of the filter button.
    if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(ActFilter)))
        b->setPopupMode(QToolButton::InstantPopup);
    ActExport = Command(this, ToolBar1, QStringLiteral("导出"), QKeySequence(Qt::Key_F7), "ActExport");
    ToolBar1->addSeparator();
    ActClose = Command(this, ToolBar1, QStringLiteral("关闭窗口"), QKeySequence(), "actClose");

    ConnectBusy(ActAdd, [this] { AddClick(); });
    ConnectBusy(ActEdit, [this] { EditClick(); });
    ConnectBusy(ActDelete, [this] { DeleteClick(); });
    ConnectBusy(ActExport, [this] { ExportClick(); });
    connect(ActExpired, &QAction::triggered, this, [this] { GuardSlot(this, [&] { LoadData(1); }); });
    connect(ActCurrent, &QAction::triggered, this, [this] { GuardSlot(this, [&] { LoadData(0); }); });
    connect(ActClose, &QAction::triggered, this, &TProListFrm::reject);
    // Activating or double-clicking a row opens that rule for editing.
    connect(DBGrid, &TDataGrid::rowActivated, this, [this] { EditClick(); });
    connect(DBGrid, &TDataGrid::rowDoubleClicked, this, [this] { EditClick(); });
}

void TProListFrm::embedIn(QWidget *page)
{
    FTempParent = page;
    setParent(page);
    setWindowFlags(Qt::Widget);
    // A page without a layout gets a margin-free one, so the list fills it.
    if (!page->layout()) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(this);
    // The manager's own Esc and close end the work; the list has no close of its own.
    ToolBar1->widgetForAction(ActClose)->setVisible(false);
    ActClose->setVisible(false);
}

void TProListFrm::reject()
{
    if (FTempParent) {
        // When embedded, Esc or close on the list rejects the enclosing dialog instead. If that
        // window is not a dialog, or is the list itself, nothing happens.
        if (auto *dlg = qobject_cast<QDialog *>(window()); dlg && dlg != this)
            dlg->reject();
        return;
    }
    TBaseForm::reject();
}

void TProListFrm::FormShow()
{
    // Rows load only on the first show, so switching back to a page keeps its filter and
    // selection.
    if (!FLoaded)
        GuardSlot(this, [&] { LoadData(0); });
    DBGrid->setFocus();
}

void TProListFrm::LoadData(int flag)
{
    FFlag = flag;
    FLoaded = true;
    // The selected ID is read before the grid is replaced and looked up again after. A rule with
    // ID 42 that moved to row 5 is reselected at row 5, while a rule no longer listed leaves the
    // grid's own selection.
    const int keep = currentID();
    DBGrid->setRowSet(queryRows(flag == 1));
    if (keep) {
        const int row = DBGrid->model()->findRow(QStringLiteral("ID"), keep);
        if (row >= 0)
            DBGrid->setCurrentRow(row);
    }
}

int TProListFrm::currentID() const
{
    // 0 means no row. Since ID 0 marks a rule not stored yet, Edit and Delete treat it as nothing
    // selected.
    if (DBGrid->currentRow() < 0)
        return 0;
    return DBGrid->currentValue(QStringLiteral("ID")).toInt();
}

void TProListFrm::openEditor(int mode, int id)
{
    // The editor is deleted when exec returns. Tag 0 means add and 1 means edit. The id goes to
    // the property that editorKeyProperty names, which must be a Q_PROPERTY of the editor for its
    // setter to run.
    std::unique_ptr<TBaseForm> dlg(createEditor());
    dlg->setTag(mode);
    dlg->setParentFrm(this);
    dlg->setProperty(editorKeyProperty(), id);
    dlg->exec();
}

void TProListFrm::AddClick()
{
    openEditor(0, 0);
}

void TProListFrm::EditClick()
{
    const int id = currentID();
    if (id == 0)
        return;
    openEditor(1, id);
}

void TProListFrm::DeleteClick()
{
    const int id = currentID();
    // Nothing is deleted without a selected row, and the subclass's confirmDelete can refuse.
    if (id == 0 || !confirmDelete())
        return;
    GuardSlot(this, [&] {
        DeletePromotion(DBOperator(), id);
        // After a delete the grid shows the current rules, through LoadData(0).
        LoadData(0);
    });
}

void TProListFrm::ExportClick()
{
    ExportGrid(this, DBGrid, exportTitle());
}

namespace PromoColumns {

QList<TGridColumn> Weekdays()
{
    static const char *const days[7] = {"一", "二", "三", "四", "五", "六", "日"};
    QList<TGridColumn> c;
    // Fields week_1 to week_7 follow the labels from Monday to Sunday.
    for (int k = 0; k < 7; ++k)
        c << TGridColumn(QStringLiteral("week_%1").arg(k + 1), QStringLiteral("星期|") + QString::fromUtf8(days[k])).check();
    return c;
}

QList<TGridColumn> Head()
{
    // ID is hidden but needed, because currentID and LoadData read it to find the selected rule.
    return {TGridColumn(QStringLiteral("ID"), QStringLiteral("单据编号")).hidden(),
            TGridColumn(QStringLiteral("transdate"), QStringLiteral("添加时间"))};
}

QList<TGridColumn> RateColumns(bool category)
{
    QList<TGridColumn> c = Head();
    // Only the category list shows the category name.
    if (category)
        c << TGridColumn(QStringLiteral("category"), QStringLiteral("促销类别"));
    c << TGridColumn(QStringLiteral("begindate"), QStringLiteral("优惠时间段|开始日期")).count(QStringLiteral("0条记录"))
      << TGridColumn(QStringLiteral("enddate"), QStringLiteral("优惠时间段|结束日期"))
      << TGridColumn(QStringLiteral("begintime"), QStringLiteral("优惠时间段|开始时间"))
      << TGridColumn(QStringLiteral("endtime"), QStringLiteral("优惠时间段|结束时间"));
    c << Weekdays();
    c << TGridColumn(QStringLiteral("sprice"), QStringLiteral("折扣"), QStringLiteral("0.00##")).number()
      << TGridColumn(QStringLiteral("isMem"), QStringLiteral("仅限会员")).check()
      << TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))
      << TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员"));
    return c;
}

} // namespace PromoColumns
