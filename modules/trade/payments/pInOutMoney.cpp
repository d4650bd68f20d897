/*
 * Lists documents with money still open and starts payments on them. FormShow reads the form's tag
 * (1 for sales, any other value for purchases) to title the window and caption the grid columns.
 * Query then fills the grid from OpenDocuments, filtered by the search text. PaySingle opens
 * TSinglePayMoneyFrm with the current row's fields, and PayMulti opens TMultiPayMoenyFrm; both
 * dialogs get the same tag. An accepted dialog re-runs Query, so paid and owed amounts are
 * reloaded. The tag must be set before the form is shown, because columns and titles are chosen
 * from it there.
 */
#include "pInOutMoney.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PayRules.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pMultiPayMoeny.h"
#include "pSearch.h"
#include "pSinglePayMoeny.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TInOutMoneyFrm::TInOutMoneyFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("收付款"));
    resize(960, 560);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto command = [bar](const QString &text, const char *name) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1StringView(name));
        return a;
    };
    actSingle = command(QStringLiteral("单据付款"), "actSingle");
    actMulti = command(QStringLiteral("汇总付款"), "actMulti");
    bar->addSeparator();
    actExport = command(QStringLiteral("导出EXCEL"), "actExport");
    actPrint = command(QStringLiteral("打印"), "actPrint");
    bar->addSeparator();
    actClose = command(QStringLiteral("关闭窗口"), "actClose");

    auto *filter = new QWidget(this);
    edtFind = new QLineEdit(filter);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setMaxLength(MaxSearchText);
    edtFind->setProperty("ownEnter", true);
    btnQuery = new QPushButton(QStringLiteral("查询"), filter);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *fl = new QHBoxLayout(filter);
    fl->addWidget(new QLabel(QStringLiteral("万能模糊查询（名称、编号、简码）："), filter));
    fl->addWidget(edtFind, 1);
    fl->addWidget(btnQuery);

    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 0, 4, 4);
    main->addWidget(bar);
    main->addWidget(filter);
    main->addWidget(DBGridEh1, 1);

    connect(actSingle, &QAction::triggered, this, &TInOutMoneyFrm::PaySingle);
    connect(actMulti, &QAction::triggered, this, &TInOutMoneyFrm::PayMulti);
    connect(actExport, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh1, windowTitle()); });
    connect(actPrint, &QAction::triggered, this, [this] {
        TGridPrintOptions o;
        // The report title follows the same tag rule as FormShow: 1 for sales, otherwise
        // purchases.
        o.title = Tag() == 1 ? QStringLiteral("销售收款报表") : QStringLiteral("采购付款报表");
        o.marginsMm = QMarginsF(1, 1, 1, 1);
        PrintPreviewGrid(this, DBGridEh1, o);
    });
    connect(actClose, &QAction::triggered, this, &TInOutMoneyFrm::reject);
    connect(btnQuery, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { Query(); }); });
    // Enter searches and goes on to the documents found, where Enter pays the current one.
    connect(edtFind, &QLineEdit::returnPressed, this, [this] {
        // Focus moves to the grid only when the query succeeded and returned at least one row;
        // otherwise it stays in the search edit for another try.
        if (GuardSlot(this, [this] { Query(); }) && DBGridEh1->model()->recordCount() > 0)
            DBGridEh1->view()->setFocus();
    });
    // Activating a row pays whichever row is current, the same path the toolbar action takes.
    connect(DBGridEh1, &TDataGrid::rowActivated, this, &TInOutMoneyFrm::PaySingle);
}

void TInOutMoneyFrm::FormShow()
{
    const bool sale = Tag() == 1;
    setWindowTitle(sale ? QStringLiteral("销售收款") : QStringLiteral("采购付款"));
    // Columns are set here rather than in the constructor because their captions depend on the
    // tag. The footer sums the amount due, the paid amount and the arrears, and counts rows under
    // the name. The discount is formatted as money but not summed.
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("csid"), sale ? QStringLiteral("会员编号") : QStringLiteral("供货商编号")).footerLabel(QStringLiteral("合计：")),
        TGridColumn(QStringLiteral("csname"), sale ? QStringLiteral("会员名称") : QStringLiteral("供货商")).count(),
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("日期")),
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("业务单号")),
        TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
        TGridColumn(QStringLiteral("transmoney"), sale ? QStringLiteral("应收金额") : QStringLiteral("应付金额"), QStringLiteral("￥0.00")).money().sum(),
        TGridColumn(QStringLiteral("paidmoney"), sale ? QStringLiteral("已收金额") : QStringLiteral("已付金额"), QStringLiteral("￥0.00")).money().sum(),
        TGridColumn(QStringLiteral("offersmoney"), QStringLiteral("优惠金额"), QStringLiteral("￥0.00")).money(),
        TGridColumn(QStringLiteral("Arrears"), QStringLiteral("欠款金额"), QStringLiteral("￥0.00")).money().sum(),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注")),
    });
    // The first query uses whatever the search edit holds, which is empty on a new form, so it
    // loads every open document the query returns.
    Query();
    edtFind->setFocus();
}

void TInOutMoneyFrm::Query()
{
    // Tag 1 maps to family 1 and every other tag to 0. The search text is passed as typed, without
    // trimming.
    DBGridEh1->setRowSet(OpenDocuments(DBOperator(), TTransFamily(Tag() == 1 ? 1 : 0), edtFind->text()));
}

void TInOutMoneyFrm::PaySingle()
{
    // A negative current row means nothing is selected, and no dialog opens.
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    const TGridModel *m = DBGridEh1->model();
    // The payment dialog is a local object run modally with exec, so it is destroyed when this
    // method returns.
    TSinglePayMoneyFrm f(this);
    f.setTag(Tag());
    f.setParentFrm(this);
    // The document is identified by its code and partner. The amount due and the arrears come from
    // the grid's money columns as last loaded.
    f.SetDocument(m->text(r, QStringLiteral("transcode")), m->text(r, QStringLiteral("csid")), m->text(r, QStringLiteral("csname")),
                  m->text(r, QStringLiteral("transtype")), m->money(r, QStringLiteral("transmoney")),
                  m->money(r, QStringLiteral("Arrears")));
    // Only an accepted payment reloads the list; cancelling leaves the grid as it was.
    if (f.exec() == QDialog::Accepted)
        GuardSlot(this, [this] { Query(); });
}

void TInOutMoneyFrm::PayMulti()
{
    TMultiPayMoenyFrm f(this);
    f.setTag(Tag());
    f.setParentFrm(this);
    // Follows the same refresh rule as PaySingle; the summary form picks its own partner, so no
    // current row is needed.
    if (f.exec() == QDialog::Accepted)
        GuardSlot(this, [this] { Query(); });
}
