/*
 * Builds the window every statistics screen shares and gives screens the helpers that fill it. The
 * constructor lays out the tool bar, the filter row and an empty content layout, and ties "查询" to
 * the virtual onQueryButton. Screens then add grids made by makeGrid, bind export and print to one
 * of them with exportAndPrint, and may pair a grid with a chart through setChart. fromDate and
 * toDate check the period before handing it out.
 */
#include "StatisticsForm.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PeriodChooser.h"
#include "StatisticsRules.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

TStatisticsForm::TStatisticsForm(const QString &caption, QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(1000, 640);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actExport = ToolBar->addAction(QStringLiteral("导出EXCEL"));
    actExport->setObjectName(QStringLiteral("actExport"));
    actPrint = ToolBar->addAction(QStringLiteral("打印"));
    actPrint->setObjectName(QStringLiteral("actPrint"));
    ToolBar->addSeparator();
    actClose = ToolBar->addAction(QStringLiteral("关闭窗口"));
    actClose->setObjectName(QStringLiteral("actClose"));

    auto *panel = new QWidget(this);
    filter = new QHBoxLayout(panel);
    filter->setContentsMargins(4, 2, 4, 2);
    filter->addWidget(new QLabel(QStringLiteral("查询日期："), panel));
    FPeriod = new TPeriodChooser(panel);
    FPeriod->setObjectName(QStringLiteral("Period"));
    filter->addWidget(FPeriod);
    btnQuery = new QPushButton(QStringLiteral("查询"), panel);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    filter->addWidget(btnQuery);
    filter->addStretch();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 0, 4, 4);
    // As the layout's menu bar, the tool bar stays on top, above the filter panel and the content.
    root->setMenuBar(ToolBar);
    root->addWidget(panel);
    content = new QVBoxLayout;
    // Stretch 1 gives all spare height to the grids and charts, so the filter panel keeps its
    // natural height.
    root->addLayout(content, 1);

    connect(actClose, &QAction::triggered, this, &TStatisticsForm::reject);
    // The click goes through the virtual onQueryButton, so a screen's override runs in place of a
    // plain Query().
    ConnectBusy(btnQuery, [this] { onQueryButton(); });
}

QDate TStatisticsForm::fromDate() const
{
    // Each getter checks on its own, so reading either one refuses an invalid period or an end a
    // day before the start.
    if (const auto bad = CheckStatPeriod(FPeriod->fromDate(), FPeriod->toDate()))
        throw TRefused(*bad);
    return FPeriod->fromDate();
}

QDate TStatisticsForm::toDate() const
{
    if (const auto bad = CheckStatPeriod(FPeriod->fromDate(), FPeriod->toDate()))
        throw TRefused(*bad);
    return FPeriod->toDate();
}

QString TStatisticsForm::periodText(const QString &between) const
{
    // Unlike the getters, this does no check, so it can show a reversed period; an invalid date
    // gives an empty text.
    return QStringLiteral("统计日期：") + StatDayText(FPeriod->fromDate()) + between + StatDayText(FPeriod->toDate());
}

void TStatisticsForm::exportAndPrint(TDataGrid *grid, const QString &printTitle, const QMarginsF &marginsMm)
{
    // The title is read when the action fires, so a later change of window title reaches the
    // export.
    connect(actExport, &QAction::triggered, this, [this, grid] { ExportGrid(this, grid, windowTitle()); });
    connect(actPrint, &QAction::triggered, this, [this, grid, printTitle, marginsMm] {
        // An empty grid opens no preview at all.
        if (grid->model()->recordCount() == 0)
            return;
        TGridPrintOptions o;
        // The fallback is made at print time, so an empty printTitle follows the current window
        // title.
        o.title = printTitle.isEmpty() ? windowTitle() : printTitle;
        o.headerLeft = periodText();
        o.marginsMm = marginsMm;
        PrintPreviewGrid(this, grid, o);
    });
}

TDataGrid *TStatisticsForm::makeGrid(const char *name)
{
    auto *grid = new TDataGrid(this);
    grid->setObjectName(QLatin1StringView(name));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setAlternateRowColor(true);
    grid->setFooterColor(QColor(255, 255, 160));
    grid->setFooterBold(true);
    return grid;
}

void TStatisticsForm::setChart(QWidget *grid, QWidget *chart)
{
    // Kept so Chart() can hand the chart back to callers.
    FChart = chart;
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("ChartSplitter"));
    split->addWidget(grid);
    split->addWidget(chart);
    // With stretch 3 to 2, the grid gets three fifths of any extra width and the chart two fifths.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    content->addWidget(split, 1);
    actChart = new QAction(QStringLiteral("图表"), this);
    actChart->setObjectName(QStringLiteral("actChart"));
    actChart->setCheckable(true);
    actChart->setChecked(true);
    // Put before close, the switch sits after the separator, beside the close action.
    ToolBar->insertAction(actClose, actChart);
    // The switch starts checked, matching the chart being shown; unchecking it only hides the
    // chart and leaves the splitter in place.
    connect(actChart, &QAction::toggled, chart, &QWidget::setVisible);
}
