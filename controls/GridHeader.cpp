/*
 * Horizontal header for one part of the grid, frozen or scrolled as chosen by frozenPart. It draws
 * captions on one or two title levels, splitting a caption at '|' into a band title and a column
 * title, and can add a filter row of line editors below the titles. The editors are indexed by
 * logical column, with nullptr for columns this part does not own and for invisible columns.
 * rebuildEditors recreates them, and layoutEditors moves them after every section resize or
 * geometry change. Typed text goes to the grid's filterEdited, while setEditorText pushes text
 * back without re-raising that signal.
 */
#include "GridParts.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionHeader>

namespace GridInternal {

GridHeader::GridHeader(TDataGrid *grid, bool frozenPart, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid), m_frozenPart(frozenPart)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(16);
    // Each resize or geometry change re-places the filter editors so they follow their sections.
    connect(this, &QHeaderView::sectionResized, this, [this] { layoutEditors(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { layoutEditors(); });
}

int GridHeader::levels() const
{
    // One caption with '|' is enough to give every column two title levels, so all sections share
    // one title height.
    for (const auto &c : m_grid->model()->columns())
        if (c.caption.contains(u'|'))
            return 2;
    return 1;
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The height covers the title levels plus the filter row when it is shown; the width stays the
    // base header's.
    s.setHeight(titleHeight() + (m_grid->isFilterRowVisible() ? filterHeight() : 0));
    return s;
}

bool GridHeader::ownsColumn(int c) const
{
    const int end = m_grid->frozenLogicalEnd();
    // Columns before frozenLogicalEnd belong to the frozen part and the rest to the scrolled part,
    // so each column gets its editor in exactly one of the two headers.
    return m_frozenPart ? c < end : c >= end;
}

void GridHeader::rebuildEditors()
{
    // Editors are recreated rather than reused, so each one takes its text from the grid's
    // filterText and typed text is not lost.
    qDeleteAll(m_editors);
    m_editors.clear();
    if (!m_grid->isFilterRowVisible())
        return;
    const int n = m_grid->model()->columnCount();
    for (int c = 0; c < n; ++c) {
        // A nullptr placeholder keeps an editor's position in m_editors equal to its logical
        // column, which layoutEditors and setEditorText rely on.
        if (!ownsColumn(c) || !m_grid->model()->columns().at(c).visible) {
            m_editors.append(nullptr);
            continue;
        }
        auto *e = new QLineEdit(viewport());
        e->setProperty("ownEnter", true);
        e->setText(m_grid->filterText(c));
        e->setToolTip(QStringLiteral("=、<>、>、>=、<、<= 开头按值比较，其它按包含查找"));
        // c is captured by value, so each editor reports its own column.
        connect(e, &QLineEdit::textChanged, m_grid, [this, c](const QString &t) { m_grid->filterEdited(c, t); });
        // The grid watches the editor's events, for example the Enter key that the "ownEnter"
        // property marks.
        e->installEventFilter(m_grid);
        e->show();
        m_editors.append(e);
    }
    layoutEditors();
}

void GridHeader::layoutEditors()
{
    const int y = titleHeight();
    const int h = filterHeight();
    for (int c = 0; c < m_editors.size(); ++c) {
        QLineEdit *e = m_editors[c];
        if (!e)
            continue;
        // An editor whose section is hidden is hidden with it, but it stays in the list.
        if (isSectionHidden(c)) {
            e->hide();
            continue;
        }
        e->setGeometry(sectionViewportPosition(c), y, sectionSize(c), h);
        e->show();
    }
}

void GridHeader::setEditorText(int c, const QString &t)
{
    if (c >= 0 && c < m_editors.size() && m_editors[c] && m_editors[c]->text() != t) {
        // With signals blocked, text set from the grid does not come back through textChanged as a
        // new filter edit.
        QSignalBlocker b(m_editors[c]);
        m_editors[c]->setText(t);
    }
}

QLineEdit *GridHeader::firstEditor() const
{
    // Editors are searched in logical-column order and only visible ones count, so the result is
    // nullptr when the filter row is off or every editor is hidden.
    for (QLineEdit *e : m_editors)
        if (e && e->isVisible())
            return e;
    return nullptr;
}

void GridHeader::paintSection(QPainter *p, const QRect &rect, int logical) const
{
    if (!rect.isValid())
        return;
    const auto &cols = m_grid->model()->columns();
    const QString cap = logical < cols.size() ? cols[logical].caption : QString();
    // The band title is the text before the first '|' and the column title is the rest. Without
    // '|', the whole caption is the column title and no band is drawn.
    const int bar = int(cap.indexOf(u'|'));
    const QString upper = bar >= 0 ? cap.left(bar) : QString();
    const QString lower = bar >= 0 ? cap.mid(bar + 1) : cap;
    const int lh = lineHeight();
    QRect lowerRect(rect.left(), rect.top(), rect.width(), titleHeight());
    if (!upper.isEmpty()) {
        auto upperOf = [&](int visual) -> QString {
            const int l = logicalIndex(visual);
            if (l < 0 || l >= cols.size() || isSectionHidden(l))
                return QString();
            const QString c = cols[l].caption;
            const int b = int(c.indexOf(u'|'));
            return b >= 0 ? c.left(b) : QString();
        };
        // The band spans the longest run of adjacent visual sections with the same band title, and
        // hidden sections break the run. For example, "Qty|In" next to "Qty|Out" gives one band
        // from x0 at "In" to x1 at the end of "Out".
        const int v = visualIndex(logical);
        int first = v, last = v;
        while (first > 0 && upperOf(first - 1) == upper)
            --first;
        while (last < count() - 1 && upperOf(last + 1) == upper)
            ++last;
        const int x0 = sectionViewportPosition(logicalIndex(first));
        const int x1 = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
        // A band that begins among the frozen columns carries its title there; its part that
        // scrolls goes on without a second title.
        const bool titledInFrozenPart = !m_frozenPart && logicalIndex(first) < m_grid->frozenLogicalEnd();
        p->save();
        p->setClipRect(QRect(rect.left(), rect.top(), rect.width(), lh));
        drawCell(p, QRect(x0, rect.top(), x1 - x0, lh), titledInFrozenPart ? QString() : upper, -1);
        p->restore();
        lowerRect.setTop(rect.top() + lh);
    }
    drawCell(p, lowerRect, lower, logical);
    // The filter strip under the titles is filled with the base colour; the editors placed there
    // by layoutEditors cover it.
    if (m_grid->isFilterRowVisible())
        p->fillRect(QRect(rect.left(), rect.top() + titleHeight(), rect.width(), filterHeight()),
                    palette().base());
}

void GridHeader::drawCell(QPainter *p, const QRect &r, const QString &text, int logical) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = r;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.section = logical;
    // Every cell is drawn as a middle section, and band cells pass section -1 so they never carry
    // a sort arrow.
    opt.position = QStyleOptionHeader::Middle;
    opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
    if (isEnabled() && window()->isActiveWindow())
        opt.state |= QStyle::State_Active;
    // Ascending order is shown with SortDown and descending with SortUp.
    if (logical >= 0 && isSortIndicatorShown() && sortIndicatorSection() == logical)
        opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                      : QStyleOptionHeader::SortUp;
    style()->drawControl(QStyle::CE_Header, &opt, p, this);
}

} // namespace GridInternal
