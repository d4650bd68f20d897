#include "pSuppFillRpt.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "OtherIORules.h"
#include "PeriodChooser.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSearch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TSuppFillRptFrm::TSuppFillRptFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("预付货款明细"));
    resize(900, 520);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *actExport = bar->addAction(QStringLiteral("导出EXCEL"));
    bar->addSeparator();
    QAction *actClose = bar->addAction(QStringLiteral("关闭窗口"));
    auto *filter = new QWidget(this);
    FPeriod = new TPeriodChooser(filter);
    FPeriod->setObjectName(QStringLiteral("Period"));
    edtFind = new QLineEdit(filter);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setMaxLength(MaxSearchText);
    edtFind->setProperty("ownEnter", true);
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
    connect(actClose, &QAction::triggered, this, &TSuppFillRptFrm::reject);
    connect(btnQuery, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { Query(); }); });
    connect(edtFind, &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
}

void TSuppFillRptFrm::FormShow()
{
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("fillcode"), QStringLiteral("单据编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("filldate"), QStringLiteral("单据日期")).count(),
        TGridColumn(QStringLiteral("SupplierID"), QStringLiteral("供货商编号")),
        TGridColumn(QStringLiteral("Supplier"), QStringLiteral("供货商名称")),
        TGridColumn(QStringLiteral("fillmoney"), QStringLiteral("预付金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员")),
    });
    FPeriod->resetToToday();
    Query();
}

void TSuppFillRptFrm::Query()
{
    DBGridEh1->setRowSet(PrepayList(DBOperator(), FPeriod->fromDate(), FPeriod->toDate(), edtFind->text()));
}
