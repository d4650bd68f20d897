#pragma once
// The pick list under an edit field: a borderless pop-up with a grid of rows and a hint line.
// DropDown opens it under the owner control, runs a local event loop until the operator
// chooses a row (Enter or double click) or leaves it (Escape, a click elsewhere, the
// application losing the focus), and returns the chosen row.
//
// The pop-up never takes activation: the form that holds the edit keeps its active title
// bar, and the edit gets the focus back after a choice.
#include "corepack_global.h"
#include "GridModel.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace PopDBGridInternal {
class TExDropWindow;
}

// Where the pop-up opens: under the anchor, left edges aligned; right edges aligned when it
// would pass the screen's right edge; above the anchor when it would pass the bottom edge.
// When even then it does not fit (an anchor partly off the screen, a pop-up wider than the
// room left of the anchor), it is moved the least needed to lie on the screen.
// All rectangles in global coordinates.
COREPACK_EXPORT QRect PopupPlacement(const QRect &anchorGlobal, const QSize &popup, const QRect &screen);

class COREPACK_EXPORT TlumPopDBGrid : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWidget *OwnerCtl READ OwnerCtl WRITE setOwnerCtl)
    Q_PROPERTY(int PopWidth READ PopWidth WRITE setPopWidth)
    Q_PROPERTY(int PopHeight READ PopHeight WRITE setPopHeight)

public:
    // The hint line at the foot of the pop-up.
    static const QString HintText;

    explicit TlumPopDBGrid(QObject *owner = nullptr);
    ~TlumPopDBGrid() override;

    // The edit under which the list opens and which gets the focus back.
    QWidget *OwnerCtl() const { return m_owner; }
    void setOwnerCtl(QWidget *control) { m_owner = control; }
    int PopWidth() const { return m_popWidth; }   // default 400
    void setPopWidth(int width) { m_popWidth = width; }
    int PopHeight() const { return m_popHeight; } // default 200
    void setPopHeight(int height) { m_popHeight = height; }

    // Columns shown when DropDown is given a RowSet (a model passed in shows its own columns).
    void setColumns(const QList<TGridColumn> &columns) { m_columns = columns; }
    const QList<TGridColumn> &columns() const { return m_columns; }

    // Opens the list under OwnerCtl and returns the chosen row of `rows`, or -1 when the
    // operator cancelled, the list was empty, `rows` is null or the list is already open.
    // An empty list still opens (the operator sees there is nothing); Enter or Escape closes it.
    // The caller must keep `rows` alive until DropDown returns.
    int DropDown(QAbstractItemModel *rows);
    int DropDown(const RowSet &rows);
    // The same with `anchor` as the new OwnerCtl.
    int DropDown(QWidget *anchor, QAbstractItemModel *rows);
    int DropDown(QWidget *anchor, const RowSet &rows);

    // True when the last DropDown ended with a choice.
    bool result() const { return m_result; }
    bool isDropped() const;
    // The pop-up window and its grid (for looks, and for tests that drive them).
    QWidget *popup() const;
    QTableView *grid() const;

private:
    friend class PopDBGridInternal::TExDropWindow;
    void choose();
    void cancel();
    void fitColumns(QAbstractItemModel *rows);

    PopDBGridInternal::TExDropWindow *m_window = nullptr;
    TGridModel *m_rowSetModel = nullptr; // holds a RowSet passed to DropDown
    QPointer<QWidget> m_owner;
    QList<TGridColumn> m_columns;
    int m_popWidth = 400;
    int m_popHeight = 200;
    bool m_result = false;
    int m_chosen = -1;
};
