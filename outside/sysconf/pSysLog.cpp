/*
 * The system-log form: a period chooser and a free text narrow the event log, and the rows come
 * back into a grid that can be exported as shown. The query runs when the form opens, on the query
 * button, on Enter in the text field and on every change of period, each time replacing the grid's
 * rows whole. FormShow sets the period back to today before that first query.
 */
#include "pSysLog.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "MsgBox.h"
#include "PeriodChooser.h"
#include "SysConfRules.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TSysLogFrm::TSysLogFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("系统日志"));
    resize(1100, 600);

    m_period = new TPeriodChooser(this);
    m_period->setObjectName(QStringLiteral("PeriodChooser"));
    m_edText = new QLineEdit(this);
    m_edText->setObjectName(QStringLiteral("edText"));
    m_edText->setPlaceholderText(QStringLiteral("日志内容、操作员编号或名称"));
    m_edText->setClearButtonEnabled(true);
    // Enter here runs the query instead of moving on
    m_edText->setProperty("ownEnter", true);
    m_btnQuery = new QPushButton(QStringLiteral("查询"), this);
    m_btnQuery->setObjectName(QStringLiteral("btnQuery"));
    m_btnExport = new QPushButton(QStringLiteral("导出EXCEL"), this);
    m_btnExport->setObjectName(QStringLiteral("btnExport"));
    m_btnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("日期："), this));
    bar->addWidget(m_period);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    bar->addWidget(m_edText, 1);
    // No button becomes the dialog's default when it takes focus, so Enter in the text field runs
    // only the query and never presses a button as well.
    for (QPushButton *b : {m_btnQuery, m_btnExport, m_btnClose}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }

    m_grid = new TDataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridLog"));
    // The footer labels its total under the date column and counts under the operator column; the
    // hidden id column is loaded but never shown.
    m_grid->setColumns({TGridColumn(QStringLiteral("eventdate"), QStringLiteral("日期时间")).footerLabel(QStringLiteral("合计")).withWidth(150),
                        TGridColumn(QStringLiteral("operid"), QStringLiteral("操作员编号")).count().withWidth(90),
                        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员名称")).withWidth(110),
                        TGridColumn(QStringLiteral("context"), QStringLiteral("日志内容")).withWidth(460),
                        TGridColumn(QStringLiteral("id"), QStringLiteral("序号")).hidden()});
    m_grid->setShowRowNumbers(true);
    // The entry itself takes whatever width the window has; a longer one shows whole on hover.
    m_grid->view()->horizontalHeader()->setStretchLastSection(true);

    auto *root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addWidget(m_grid, 1);

    connect(m_btnQuery, &QPushButton::clicked, this, &TSysLogFrm::query);
    connect(m_edText, &QLineEdit::returnPressed, this, &TSysLogFrm::query);
    // A new period re-runs the query at once, so the grid never shows rows of a period other than
    // the one displayed.
    connect(m_period, &TPeriodChooser::periodChanged, this, &TSysLogFrm::query);
    connect(m_btnExport, &QPushButton::clicked, this, [this] { ExportGrid(this, m_grid, QStringLiteral("系统日志")); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TSysLogFrm::FormShow()
{
    // Each opening starts on the current day rather than the period chosen the last time the form
    // was shown.
    m_period->resetToToday();
    query();
    m_edText->setFocus();
}

bool TSysLogFrm::query()
{
    // GuardSlot turns a failure inside the lambda into false with its reason shown; on success the
    // grid's rows are replaced by the new result.
    return GuardSlot(this, [&] {
        m_grid->setRowSet(QueryLog(DBOperator(), m_period->fromDate(), m_period->toDate(), m_edText->text()));
    });
}
