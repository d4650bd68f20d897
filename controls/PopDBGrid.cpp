/*
 * Lets the operator pick a row from a popup table placed under an anchor widget, or at the cursor.
 * DropDown sets the model, sizes columns, makes row 0 current, shows the Qt::Popup window and runs
 * a local event loop. choose() and cancel() are reached from Enter, Escape and double-click; each
 * hides the window, and the hide handler ends the loop. DropDown then detaches the model and
 * returns the chosen row, or -1 when cancelled, closed elsewhere, already dropped or given no
 * rows. fitColumns hides columns a TGridModel marks invisible and shares the width so short code
 * columns are kept whole first.
 */
#include "PopDBGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

const QString TlumPopDBGrid::HintText =
    QStringLiteral("说明：按“↑”和“↓”选择记录，“Enter”或双击确定选择记录");

namespace {
constexpr int TitleHeight = 18;
constexpr int RowHeight = 20;
constexpr int HintHeight = 30;
} // namespace

// Opens below the anchor, left-aligned. If it runs past the right edge it is right-aligned with
// the anchor; if past the bottom it opens above; a final clamp keeps it on the screen. For
// example, a 1920-wide screen, an anchor at x 1800 of width 100 and a 400-wide popup give x =
// 1900-400 = 1500.
QRect PopupPlacement(const QRect &anchor, const QSize &popup, const QRect &screen)
{
    // Right and bottom as the first pixel past the edge, so that a pop-up ending exactly at
    // the screen's edge still counts as fitting.
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    int x = anchor.x();
    int y = anchor.y() + anchor.height();
    if (screenRight < x + popup.width())
        x = anchor.x() + anchor.width() - popup.width();
    if (screenBottom < y + popup.height())
        y = anchor.y() - popup.height();
    // Right-aligning or opening above may still leave part of it off the screen.
    x = std::max(std::min(x, screenRight - popup.width()), screen.x());
    y = std::max(std::min(y, screenBottom - popup.height()), screen.y());
    return QRect(QPoint(x, y), popup);
}

namespace PopDBGridInternal {

// The pop-up itself: a Qt::Popup frame, so it takes the keyboard without activating, closes
// on a click outside it, and lets the caller's window keep its active look.
class TExDropWindow : public QFrame {
public:
    // Created with no parent as a top-level popup; TlumPopDBGrid deletes it in its destructor.
    explicit TExDropWindow(TlumPopDBGrid *owner)
        : QFrame(nullptr, Qt::Popup)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        grid = new QTableView(this);
        grid->setFrameShape(QFrame::NoFrame);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setShowGrid(true);
        grid->setWordWrap(false);
        grid->setTabKeyNavigation(false);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setMinimumSectionSize(RowHeight);
        // Rows and the title are kept at fixed heights, because fitColumns works out whether rows
        // overflow from RowHeight and TitleHeight.
        grid->verticalHeader()->setDefaultSectionSize(RowHeight);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setFixedHeight(TitleHeight);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->horizontalHeader()->setSectionsClickable(false);
        // The filter sees Enter and Escape before the table's own key handling does.
        grid->installEventFilter(this);
        layout->addWidget(grid, 1);

        auto *panel = new QWidget(this);
        panel->setFixedHeight(HintHeight);
        auto *panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->setSpacing(0);
        auto *edge = new QFrame(panel);
        edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        panelLayout->addWidget(edge);
        hint = new QLabel(TlumPopDBGrid::HintText, panel);
        hint->setContentsMargins(4, 0, 4, 0);
        hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panelLayout->addWidget(hint, 1);
        layout->addWidget(panel);

        QObject::connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                m_owner->choose();
        });
        // Another application taking the focus is a focus loss like a click elsewhere.
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // Hiding ends DropDown's local loop through hideEvent, the same way as a click outside
            // the popup.
            if (s != Qt::ApplicationActive && isVisible())
                hide();
        });
    }

    void setRows(QAbstractItemModel *rows)
    {
        // The view does not delete its previous selection model when given a new model, so it is
        // deleted here. The previous model itself belongs to the caller.
        QItemSelectionModel *old = grid->selectionModel();
        grid->setModel(rows);
        delete old;
    }

    QTableView *grid = nullptr;
    QLabel *hint = nullptr;
    // Set by DropDown only while its loop runs; called after every hide.
    std::function<void()> onHide;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == grid && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                m_owner->choose();
                // Returning true keeps the key from reaching the table.
                return true;
            case Qt::Key_Escape:
                m_owner->cancel();
                return true;
            default:
                break;
            }
        }
        return QFrame::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys that reach the frame itself (the grid not focused yet).
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_owner->choose();
            return;
        case Qt::Key_Escape:
            m_owner->cancel();
            return;
        default:
            QFrame::keyPressEvent(event);
        }
    }

    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        // However it was closed (choice, Escape, a click elsewhere), the local loop ends.
        if (onHide)
            onHide();
    }

private:
    TlumPopDBGrid *m_owner;
};

} // namespace PopDBGridInternal

using PopDBGridInternal::TExDropWindow;

TlumPopDBGrid::TlumPopDBGrid(QObject *owner)
    : QObject(owner)
    , m_window(new TExDropWindow(this))
    , m_rowSetModel(new TGridModel(this))
{
}

// onHide is cleared first so any hide during deletion does not call into a lambda for a finished
// loop. The window has no QObject parent, so it is deleted here.
TlumPopDBGrid::~TlumPopDBGrid()
{
    m_window->onHide = nullptr;
    delete m_window;
}

bool TlumPopDBGrid::isDropped() const { return m_window->isVisible(); }
QWidget *TlumPopDBGrid::popup() const { return m_window; }
QTableView *TlumPopDBGrid::grid() const { return m_window->grid; }

int TlumPopDBGrid::DropDown(QAbstractItemModel *rows) { return DropDown(nullptr, rows); }
int TlumPopDBGrid::DropDown(const RowSet &rows) { return DropDown(nullptr, rows); }

int TlumPopDBGrid::DropDown(QWidget *anchor, const RowSet &rows)
{
    // Checked before touching m_rowSetModel, which may be the model on screen at that moment.
    if (m_window->isVisible())
        return -1;
    m_rowSetModel->setColumns(m_columns);
    m_rowSetModel->setRowSet(rows);
    return DropDown(anchor, m_rowSetModel);
}

int TlumPopDBGrid::DropDown(QWidget *anchor, QAbstractItemModel *rows)
{
    // Reset before the early returns, so a refused call reports -1.
    m_result = false;
    m_chosen = -1;
    if (!rows || m_window->isVisible())
        return -1;
    // A given anchor is kept for later calls and is where the focus returns after a choice.
    if (anchor)
        m_owner = anchor;

    // With no anchor widget, a zero-size rectangle at the mouse cursor stands in as the anchor.
    QRect anchorRect(QCursor::pos(), QSize(0, 0));
    QScreen *screen = nullptr;
    if (m_owner) {
        anchorRect = QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
        screen = m_owner->screen();
    }
    if (!screen)
        screen = QGuiApplication::screenAt(anchorRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size(m_popWidth, m_popHeight);
    // With no screen at all, the popup goes just under the anchor, unclamped.
    m_window->setGeometry(screen ? PopupPlacement(anchorRect, size, screen->availableGeometry())
                                 : QRect(anchorRect.bottomLeft(), size));

    m_window->setRows(rows);
    fitColumns(rows);
    // Making row 0 current lets an immediate Enter choose it.
    if (rows->rowCount() > 0)
        m_window->grid->setCurrentIndex(rows->index(0, 0));

    QEventLoop loop;
    // Captures the local loop by reference; it is cleared again below before the loop goes out of
    // scope.
    m_window->onHide = [&loop] { loop.quit(); };
    // Ends the loop if the application quits while the popup is open.
    const auto quitting = connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    m_window->show();
    m_window->grid->setFocus(Qt::PopupFocusReason);
    // The loop only runs if the popup is really shown and the application is not shutting down;
    // otherwise nothing would ever hide it to end the loop.
    if (m_window->isVisible() && !QCoreApplication::closingDown())
        loop.exec();
    disconnect(quitting);
    m_window->onHide = nullptr;
    if (m_window->isVisible())
        m_window->hide();
    // The caller may free the rows once DropDown returns.
    m_window->setRows(nullptr);
    return m_result ? m_chosen : -1;
}

void TlumPopDBGrid::choose()
{
    QAbstractItemModel *rows = m_window->grid->model();
    // Read before hide(), which runs onHide and ends DropDown's loop.
    const bool hasRows = rows && rows->rowCount() > 0;
    const int row = m_window->grid->currentIndex().row();
    m_window->hide();
    if (!hasRows)
        return; // nothing to choose: the focus stays where it was
    // With no current row (-1) DropDown still returns -1.
    m_result = row >= 0;
    m_chosen = row;
    // The focus goes back to the anchor only if it can take it.
    if (m_owner && m_owner->isEnabled() && m_owner->isVisible() && m_owner->focusPolicy() != Qt::NoFocus)
        m_owner->setFocus(Qt::PopupFocusReason);
}

void TlumPopDBGrid::cancel()
{
    QAbstractItemModel *rows = m_window->grid->model();
    const bool hasRows = rows && rows->rowCount() > 0;
    // m_result stays false from DropDown, so a cancel returns -1.
    m_window->hide();
    if (hasRows && m_owner && m_owner->isEnabled() && m_owner->isVisible()
        && m_owner->focusPolicy() != Qt::NoFocus)
        m_owner->setFocus(Qt::PopupFocusReason);
}

void TlumPopDBGrid::fitColumns(QAbstractItemModel *rows)
{
    QTableView *grid = m_window->grid;
    auto *gridModel = qobject_cast<TGridModel *>(rows);
    QList<int> shown;
    for (int c = 0; c < rows->columnCount(); ++c) {
        // Without a TGridModel, or with no column list, every column is shown; columns beyond the
        // list are shown too.
        const bool visible = !gridModel || gridModel->columns().isEmpty() || c >= gridModel->columns().size()
                             || gridModel->columns().at(c).visible;
        grid->setColumnHidden(c, !visible);
        if (visible)
            shown.append(c);
    }
    if (shown.isEmpty())
        return;

    // The room inside the frame, less the scroll bar when the rows do not fit.
    int room = m_popWidth - 2 * m_window->frameWidth();
    const int rowRoom = m_popHeight - 2 * m_window->frameWidth() - HintHeight - TitleHeight;
    if (rows->rowCount() * RowHeight > rowRoom)
        room -= grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    // Each shown column gets at least 20 pixels of room.
    room = std::max(room, int(shown.size()) * 20);

    // Every column first gets what its title and its texts need (a barcode is never cut while
    // there is room for it); what is left is shared in proportion to the columns' own widths.
    QList<int> weights;
    QList<int> needs;
    int total = 0;
    int needed = 0;
    const QFontMetrics fm(grid->font());
    // Only the first 200 rows are measured; 12 pixels are added to each text for cell padding.
    const int shownRows = std::min(rows->rowCount(), 200);
    for (int c : shown) {
        int w = 0;
        if (gridModel && c < gridModel->columns().size())
            w = gridModel->columns().at(c).width;
        if (w <= 0)
            w = std::max(grid->horizontalHeader()->sectionSizeHint(c), 60);
        int need = grid->horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < shownRows; ++r)
            need = std::max(need, fm.horizontalAdvance(rows->index(r, c).data().toString()) + 12);
        weights.append(w);
        needs.append(need);
        total += w;
        needed += need;
    }
    QList<int> widths(shown.size(), 0);
    // For example, room 400, needs 100 and 150, weights 80 and 120: the 150 spare goes 60 and 90,
    // giving 160 and 240.
    if (needed <= room) {
        for (int i = 0; i < shown.size(); ++i)
            widths[i] = needs[i] + int(qint64(room - needed) * weights[i] / total);
    } else {
        // Too narrow for everything: the widest text (the name) gives way to the codes.
        const qsizetype widest = std::max_element(needs.cbegin(), needs.cend()) - needs.cbegin();
        const int others = needed - needs[widest];
        // For example, needs 100 and 300 with room 300 give 100 and 200. With room 130 only 30
        // would be left, under 60, so both shrink proportionally to 32 and 97.
        if (room - others >= 60) {
            widths = needs;
            widths[widest] = room - others;
        } else {
            for (int i = 0; i < shown.size(); ++i)
                widths[i] = int(qint64(room) * needs[i] / needed);
        }
    }
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // The last column takes whatever is left, absorbing rounding. In the example above it gets
        // 98 rather than 97, filling all 130.
        const int w = i + 1 == shown.size() ? room - used : widths[i];
        grid->setColumnWidth(shown[i], w);
        used += w;
    }
}
