/*
 * Draws statistics as a bar chart or a pie on one reused QChart, taking a label column and a money
 * column from RowSet rows. Each show call first goes through startOver, which removes the series,
 * axes and collected labels, so only the latest picture remains. m_labels then holds the category
 * or slice labels of what is drawn, in drawing order.
 */
#include "StatChart.h"

#include "Money.h"

#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

TStatChart::TStatChart(QWidget *parent)
    : QWidget(parent)
{
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    // The legend is hidden; names appear on the bar axis or on the slices instead.
    m_view->chart()->legend()->setVisible(false);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_view);
    setMinimumWidth(260);
}

QChart *TStatChart::chart() const
{
    return m_view->chart();
}

QChart *TStatChart::startOver(const QString &title)
{
    QChart *c = chart();
    c->removeAllSeries();
    // Old axes are removed as well as series, or a new axis would be added beside them on each
    // redraw.
    for (QAbstractAxis *a : c->axes())
        c->removeAxis(a);
    c->setTitle(title);
    m_labels.clear();
    return c;
}

void TStatChart::showBars(const RowSet &rows, const QString &labelField, const QString &valueField, const QString &title)
{
    QChart *c = startOver(title);
    auto *set = new QBarSet(title);
    // The grid lists the newest period first; a picture over time reads from the left.
    double top = 0;
    double bottom = 0;
    for (int i = rows.count() - 1; i >= 0; --i) {
        const double v = Money::fromVariant(rows.value(i, valueField)).toDouble();
        m_labels << rows.text(i, labelField);
        set->append(v);
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    auto *series = new QBarSeries;
    series->append(set);
    c->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(m_labels);
    x->setLabelsAngle(-60);
    c->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // When every value is zero, the range becomes 0 to 1 so the axis still has a span.
    y->setRange(bottom, top > bottom ? top : bottom + 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void TStatChart::showPie(const RowSet &rows, const QString &labelField, const QString &valueField, const QString &title)
{
    QChart *c = startOver(title);
    auto *series = new QPieSeries;
    for (int i = 0; i < rows.count(); ++i) {
        const Money m = Money::fromVariant(rows.value(i, valueField));
        // A mode whose returns outweigh its takings has no share of the pie to draw.
        if (m <= Money())
            continue;
        QPieSlice *s = series->append(rows.text(i, labelField), m.toDouble());
        // The money text is kept on the slice so the label shows the amount as Money formats it,
        // not as the double used for drawing.
        s->setProperty("amount", m.toString());
    }
    c->addSeries(series);
    // Labels are written once all slices are in, so each percentage is of the final total. Slices
    // of 30 and 70 show 30.0% and 70.0%.
    for (QPieSlice *s : series->slices()) {
        s->setLabel(QStringLiteral("%1 %2 (%3%)")
                        .arg(s->label(), s->property("amount").toString(), QString::number(s->percentage() * 100, 'f', 1)));
        s->setLabelVisible(true);
        m_labels << s->label();
    }
}
