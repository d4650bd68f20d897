#include "pPayGetQuery.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PayRules.h"
#include "PeriodChooser.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TPayGetQueryFrm::TPayGetQueryFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("收付款查询"));
    resize(960, 560);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *actExport = bar->addAction(QStringLiteral("导出EXCEL"));
    QAction *actPrint = bar->addAction(QStringLiteral("打印"));
    bar->addSeparator();
    QAction *actClose = bar->addAction(QStringLiteral("关闭窗口"));
    auto *filter = new QWidget(this);
    FPeriod = new TPeriodChooser(filter);
    FPeriod->setObjectName(QStringLiteral("Period"));
    edtFind = new QLineEdit(filter);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    btnQuery = new QPushButton(QStringLiteral("查询"), filter);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *fl = new QHBoxLayout(filter);
    fl->addWidget(FPeriod);
    fl->addWidget(new QLabel(QStringLiteral("查询内容（编号、名称、简码）："), filter));
    fl->addWidget(edtFind);
    fl->addWidget(btnQuery);
    fl->addStretch();
    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 0, 4, 4);
    main->addWidget(bar);
    main->addWidget(filter);
    main->addWidget(DBGridEh1, 1);
    connect(actExport, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh1, windowTitle()); });
    connect(actPrint, &QAction::triggered, this, [this] {
        TGridPrintOptions o;
        o.title = QStringLiteral("收付款查询");
        PrintPreviewGrid(this, DBGridEh1, o);
    });
    connect(actClose, &QAction::triggered, this, &TPayGetQueryFrm::reject);
    connect(btnQuery, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { Query(); }); });
}

void TPayGetQueryFrm::FormShow()
{
    const bool suppliers = Tag() == 1;
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("paycode"), QStringLiteral("单据编号")).count(QStringLiteral("合计：0条记录")),
        TGridColumn(QStringLiteral("paydate"), QStringLiteral("单据日期")),
        TGridColumn(QStringLiteral("Csid"), suppliers ? QStringLiteral("供货商编号") : QStringLiteral("会员编号")),
        TGridColumn(QStringLiteral("csname"), suppliers ? QStringLiteral("供货商") : QStringLiteral("会员名称")),
        TGridColumn(QStringLiteral("paymoney"), QStringLiteral("付款金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("PrepaidMoney"), QStringLiteral("预付金额"), QStringLiteral("0.00")).money(),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
        TGridColumn(QStringLiteral("staffname"), QStringLiteral("经办人")),
        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员")),
    });
    DBGridEh1->setFrozenColumns(2);
    FPeriod->resetToToday();
    Query();
}

void TPayGetQueryFrm::Query()
{
    DBGridEh1->setRowSet(PaymentRecords(DBOperator(), Tag() == 1 ? 1 : 2, FPeriod->fromDate(), FPeriod->toDate()));
}
