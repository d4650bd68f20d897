/*
 * Adjusts a table view for a grid with frozen leading columns and hands certain keys to the grid
 * object in `m_grid`. Horizontal scrolling is corrected so that frozen cells never scroll sideways
 * and other cells are not left under the frozen strip. F3, Enter, Delete, Ctrl+Up/Down and Escape
 * become grid actions, and everything else goes to QTableView. After each geometry change, resize
 * or scroll, the grid is asked to lay out its overlays again.
 */
#include "GridParts.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace GridInternal {

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int frozenEnd = m_grid->frozenLogicalEnd();
    // Without frozen columns, or for an invalid index, the base behaviour is enough.
    if (frozenEnd <= 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The horizontal position is saved before the base scroll so that it can be restored for
    // frozen cells.
    const int h = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < frozenEnd) {
        // A frozen cell is always in sight: scroll only up and down.
        horizontalScrollBar()->setValue(h);
    } else {
        const QRect r = visualRect(index);
        const int fw = m_grid->frozenWidth();
        // A cell whose left edge lies under the frozen strip is pulled right by the overlap. For
        // example, with r.left() = 40 and fw = 100, the scroll value drops by 60, so the cell
        // starts at the frozen edge.
        if (r.left() < fw)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - fw);
    }
}

void GridView::keyPressEvent(QKeyEvent *e)
{
    // A key counts as "plain" when it has no modifier other than the keypad flag. This lets keypad
    // Enter count like Return.
    const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
    switch (e->key()) {
    case Qt::Key_F3:
        if (plain && m_grid->m_filterByF3) {
            m_grid->toggleFilterRow();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is accepted even when there is neither an editable cell nor a current row, so it
        // never reaches the base view.
        if (state() != EditingState && plain) {
            if (m_grid->anyEditable()) {
                m_grid->moveToNextEditable();
            } else if (m_grid->currentRow() >= 0) {
                emit m_grid->rowActivated(m_grid->currentRow());
            }
            e->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (state() != EditingState && plain) {
            emit m_grid->deleteKeyPressed();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        if (e->modifiers() == Qt::ControlModifier && m_grid->m_detailMake) {
            m_grid->showDetail(true);
            return;
        }
        break;
    case Qt::Key_Up:
        // Ctrl+Up closes the detail only while it is shown; otherwise the key scrolls as usual.
        if (e->modifiers() == Qt::ControlModifier && m_grid->isDetailShown()) {
            m_grid->showDetail(false);
            return;
        }
        break;
    case Qt::Key_Escape:
        if (state() != EditingState && m_grid->isDetailShown()) {
            m_grid->showDetail(false);
            // Focus comes back to the view after the detail closes.
            setFocus();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(e);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base closes the editor first, so the move starts from a view that is no longer editing.
    QTableView::closeEditor(editor, hint);
    if (enterNext) {
        // The flag is cleared before moving, so each flagged close causes only one move.
        enterNext = false;
        m_grid->moveToNextEditable();
    }
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    // The overlays are placed after the base has updated the viewport and headers, so they follow
    // the new geometry. The same order holds for resizing and scrolling below.
    m_grid->layoutOverlays();
}

void GridView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    m_grid->layoutOverlays();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    m_grid->layoutOverlays();
}

} // namespace GridInternal
