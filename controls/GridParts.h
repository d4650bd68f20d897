#pragma once
// The pieces TDataGrid is built from: the filtering and sorting proxy, the table view, the
// cell editor delegate, the two-level title header with its filter row, and the footer.
// They belong to the grid and are not used on their own.
#include "DataGrid.h"

#include <QHeaderView>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>

class QLineEdit;

namespace GridInternal {

// Orders two cell values: empty cells first, numbers as numbers (Money exactly), text by locale.
int compareValues(const QVariant &a, const QVariant &b);
// Whether a cell passes one filter-row text (see TDataGrid::setFilterRowVisible).
bool filterMatches(const QString &filter, const QVariant &raw, const QString &shown);

class GridProxy : public QSortFilterProxyModel {
public:
    explicit GridProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

    TGridModel *src() const { return static_cast<TGridModel *>(sourceModel()); }

    void setFilter(int column, const QString &text);
    void clearFilters();

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QMap<int, QString> filters;
    bool readOnly = true;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override;
    bool lessThan(const QModelIndex &a, const QModelIndex &b) const override;
};

class GridView : public QTableView {
public:
    GridView(TDataGrid *grid, QWidget *parent) : QTableView(parent), m_grid(grid) {}

    void relayout() { updateGeometries(); }
    bool enterNext = false;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TDataGrid *m_grid;
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(TDataGrid *grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A cell too narrow for its text shows the whole text when the mouse rests on it.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    TDataGrid *m_grid;
};

class GridHeader : public QHeaderView {
public:
    GridHeader(TDataGrid *grid, bool frozenPart, QWidget *parent);

    int lineHeight() const { return fontMetrics().height() + 8; }
    int levels() const;
    int titleHeight() const { return lineHeight() * levels(); }
    int filterHeight() const { return fontMetrics().height() + 8; }

    QSize sizeHint() const override;

    bool ownsColumn(int c) const;
    void rebuildEditors();
    void layoutEditors();
    void setEditorText(int c, const QString &t);
    QLineEdit *firstEditor() const;

protected:
    void paintSection(QPainter *p, const QRect &rect, int logical) const override;

private:
    void drawCell(QPainter *p, const QRect &r, const QString &text, int logical) const;

    TDataGrid *m_grid;
    bool m_frozenPart;
    QList<QLineEdit *> m_editors;
};

class GridFooter : public QWidget {
public:
    explicit GridFooter(TDataGrid *grid);

    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    void invalidate();
    QString text(int column);

    QColor color;
    bool bold = false;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TDataGrid *m_grid;
    bool m_dirty = true;
    QStringList m_texts;
};

} // namespace GridInternal
