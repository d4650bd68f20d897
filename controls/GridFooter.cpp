/*
 * Draws the footer row under the grid, one cell per visible column, with texts the model computes
 * from the rows the grid currently shows. The texts are cached: invalidate only marks them stale
 * and repaints, and the next text() call recomputes every column at once. That call also queues a
 * request on the grid to fit the footer texts. Painting runs in two passes, one for scrolled
 * columns and one for frozen columns, so the frozen cells stay fixed over the scrolled ones.
 */
#include "GridParts.h"

#include <QPainter>

namespace GridInternal {

GridFooter::GridFooter(TDataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridFooter::invalidate()
{
    m_dirty = true;
    update();
}

QString GridFooter::text(int column)
{
    if (m_dirty) {
        const QList<int> rows = m_grid->viewRows();
        m_texts.clear();
        for (int c = 0; c < m_grid->model()->columnCount(); ++c)
            m_texts.append(m_grid->model()->footerText(c, rows));
        m_dirty = false;
        // Queued rather than called directly, so the grid's fitFooterTexts runs after the current
        // text() call and any paint in progress have returned.
        QMetaObject::invokeMethod(m_grid, [g = m_grid] { g->fitFooterTexts(); }, Qt::QueuedConnection);
    }
    // value() gives an empty string for a column outside the cached list.
    return m_texts.value(column);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor bg = color.isValid() ? color : palette().color(QPalette::Button);
    p.fillRect(rect(), bg);
    QFont f = font();
    f.setBold(bold);
    p.setFont(f);
    auto *v = static_cast<QTableView *>(m_grid->view());
    // Cell x positions are offset by the view frame and, when shown, the row-number header, so
    // footer cells line up with the table's columns.
    const int left0 = v->frameWidth() + (v->verticalHeader()->isVisible() ? v->verticalHeader()->width() : 0);
    const int frozenEnd = m_grid->frozenLogicalEnd();
    const int fw = m_grid->frozenWidth();
    const int right = left0 + v->viewport()->width();
    QHeaderView *mainH = v->horizontalHeader();
    QHeaderView *frozenH = m_grid->m_frozen->horizontalHeader();
    const QColor line = palette().color(QPalette::Mid);
    const auto &cols = m_grid->model()->columns();
    for (int pass = 0; pass < 2; ++pass) {
        // Scrolled columns first, then the frozen ones over them.
        for (int c = 0; c < cols.size(); ++c) {
            if (mainH->isSectionHidden(c))
                continue;
            const bool frozen = c < frozenEnd;
            if (frozen != (pass == 1))
                continue;
            // A frozen column takes its position from the frozen part's header and a scrolled one
            // from the main header; both take their width from the main header.
            const int x = left0 + (frozen ? frozenH->sectionViewportPosition(c) : mainH->sectionViewportPosition(c));
            const QRect r(x, 0, mainH->sectionSize(c), height());
            p.save();
            // Frozen cells are clipped to the frozen strip and scrolled cells to the area right of
            // it, so a scrolled cell sliding left is hidden under the frozen strip. qMax keeps
            // that width from going negative.
            p.setClipRect(frozen ? QRect(left0, 0, fw, height())
                                 : QRect(left0 + fw, 0, qMax(0, right - left0 - fw), height()));
            p.fillRect(r, bg);
            p.setPen(line);
            p.drawLine(r.topRight(), r.bottomRight());
            const QString t = text(c);
            if (!t.isEmpty()) {
                p.setPen(palette().color(QPalette::WindowText));
                Qt::Alignment al = Qt::AlignLeft;
                // Sums are always right-aligned, whatever the column's own alignment; other texts
                // are centred only when the column asks for horizontal centring.
                if (cols[c].footer == TFooterKind::Sum)
                    al = Qt::AlignRight;
                else if (cols[c].alignment & Qt::AlignHCenter)
                    al = Qt::AlignHCenter;
                p.drawText(r.adjusted(4, 0, -4, 0), int(al | Qt::AlignVCenter), t);
            }
            p.restore();
        }
    }
    p.setPen(line);
    p.drawLine(rect().topLeft(), rect().topRight());
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace GridInternal
