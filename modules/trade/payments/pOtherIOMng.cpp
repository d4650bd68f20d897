#include "pOtherIOMng.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "MsgBox.h"
#include "OtherIORules.h"
#include "PeriodChooser.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSearch.h"
#include "pWorkContext.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TOtherIOMngFrm::TOtherIOMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("其它收支查询"));
    resize(900, 560);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actDelete = AddToolCommand(bar, {QStringLiteral("删除记录"), "actDelete", {CommandId::DeleteRecordExportReport}},
                               [this] { RemoveCurrent(); });
    QAction *actExport = bar->addAction(QStringLiteral("导出EXCEL"));
    bar->addSeparator();
    QAction *actClose = bar->addAction(QStringLiteral("关闭窗口"));
    auto *filter = new QWidget(this);
    FPeriod = new TPeriodChooser(filter);
    FPeriod->setObjectName(QStringLiteral("Period"));
    FPeriod->setDisableDatesOnAll(false);
    cbType = new QComboBox(filter);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->addItems({QStringLiteral("所有"), QStringLiteral("收入"), QStringLiteral("支出")});
    edtFind = new QLineEdit(filter);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setMaxLength(MaxSearchText);
    edtFind->setPlaceholderText(QStringLiteral("收支类型、备注信息、单据编号"));
    edtFind->setProperty("ownEnter", true);
    btnQuery = new QPushButton(QStringLiteral("查询"), filter);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *fl = new QHBoxLayout(filter);
    fl->addWidget(FPeriod);
    fl->addWidget(new QLabel(QStringLiteral("单据类型："), filter));
    fl->addWidget(cbType);
    fl->addWidget(new QLabel(QStringLiteral("查询内容："), filter));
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
    connect(actClose, &QAction::triggered, this, &TOtherIOMngFrm::reject);
    connect(btnQuery, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { Query(); }); });
    connect(edtFind, &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
}

void TOtherIOMngFrm::FormShow()
{
    ApplyOperRights(this);
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("单据日期")).count(),
        TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
        TGridColumn(QStringLiteral("InOutType"), QStringLiteral("收支类型")),
        TGridColumn(QStringLiteral("IOMoney"), QStringLiteral("金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("StaffName"), QStringLiteral("经手人")),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员")),
    });
    DBGridEh1->setFrozenColumns(2);
    const QDate today = QDate::currentDate();
    FPeriod->setDates(today, today.addMonths(1));
    Query();
}

void TOtherIOMngFrm::Query()
{
    DBGridEh1->setRowSet(OtherIOList(DBOperator(), cbType->currentText(), FPeriod->fromDate(), FPeriod->toDate(), edtFind->text()));
}

void TOtherIOMngFrm::RemoveCurrent()
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    if (!AskYesNo(this, QStringLiteral("确定要删除选择记录吗？")))
        return;
    const QString code = DBGridEh1->model()->text(r, QStringLiteral("transcode"));
    if (GuardSlot(this, [&] { RemoveOtherIO(DBOperator(), CurrentWorkContext(), code); }))
        GuardSlot(this, [this] { Query(); });
}
