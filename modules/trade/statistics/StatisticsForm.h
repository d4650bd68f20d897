#pragma once
// What the statistics screens share: the tool bar with export, print and close, the filter
// row with the period and "查询", the read-only grids with a yellow bold footer, and an
// optional chart beside the main grid that the operator switches on and off.
#include <QMarginsF>
#include "BaseForm.h"

#include <QDate>

class QAction;
class QHBoxLayout;
class QPushButton;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class TDataGrid;
class TPeriodChooser;

class TStatisticsForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TStatisticsForm(const QString &caption, QWidget *parent = nullptr);

    TPeriodChooser *Period() const { return FPeriod; }
    QPushButton *QueryButton() const { return btnQuery; }
    // The chart beside the grid, when the screen has one (null otherwise).
    QWidget *Chart() const { return FChart; }
    QAction *ChartAction() const { return actChart; }

    // Runs the screen's query; the period is checked first (a reversed period is refused).
    virtual void Query() = 0;

protected:
    // What "查询" does; a screen that narrows its query by other controls widens it here.
    virtual void onQueryButton() { Query(); }
    // The checked period; throws TRefused when its end precedes its start.
    QDate fromDate() const;
    QDate toDate() const;
    // "统计日期：" + first date + "至" + second date.
    QString periodText(const QString &between = QStringLiteral("至")) const;

    TDataGrid *makeGrid(const char *name);
    // The tool bar's export and print act on `grid`: the print preview (nothing for an empty
    // grid) has `printTitle` (empty: the window's title then) and the period in its header, and `marginsMm` round the page.
    void exportAndPrint(TDataGrid *grid, const QString &printTitle, const QMarginsF &marginsMm = {10, 10, 10, 10});
    // Puts `chart` beside `grid` in the content area, behind the tool bar's "图表" switch.
    void setChart(QWidget *grid, QWidget *chart);

    QToolBar *ToolBar;
    QAction *actExport;
    QAction *actPrint;
    QAction *actChart = nullptr;
    QAction *actClose;
    QHBoxLayout *filter; // the screen's own filter controls go before the period
    TPeriodChooser *FPeriod;
    QPushButton *btnQuery;
    QVBoxLayout *content; // grids and charts

private:
    QWidget *FChart = nullptr;
};
