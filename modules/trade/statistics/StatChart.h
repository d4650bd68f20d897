#pragma once
// The chart beside a statistics grid: bars for figures over time (sales by day or month), a
// pie for shares (money by payment mode) with each slice labelled with its name, amount and
// percentage. It draws what the grid holds; the grid stays the exact figure.
#include "RowSet.h"

#include <QWidget>

class QChart;
class QChartView;

class TStatChart : public QWidget {
    Q_OBJECT
public:
    explicit TStatChart(QWidget *parent = nullptr);

    // One bar per row, oldest on the left: label column and value column of `rows`.
    void showBars(const RowSet &rows, const QString &labelField, const QString &valueField, const QString &title);
    // One slice per row with a value above zero; the label is "<name> <amount> (<percent>%)".
    void showPie(const RowSet &rows, const QString &labelField, const QString &valueField, const QString &title);

    QChart *chart() const;
    // The slice or bar labels now drawn, for a check of what is shown.
    QStringList labels() const { return m_labels; }

private:
    // Empties the chart of its series, axes and labels and gives it `title`.
    QChart *startOver(const QString &title);

    QChartView *m_view;
    QStringList m_labels;
};
