#pragma once
// The rows behind a data grid: an in-memory table of named fields (all the fields of a
// query, shown or not) plus the column definitions that say which fields the grid shows
// and how. Screens load a RowSet into it, or use it as an editable in-memory table (the
// lines of a document); other libraries receive it as a QObject* and read it by field name.
#include "corepack_global.h"
#include "Money.h"
#include "RowSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// How a column's values are held and compared.
enum class TColumnKind {
    Auto,   // as loaded: Money, numbers, text
    Text,
    Money,  // converted to Money on load and on edit; sums are exact
    Number, // quantities: double
    Check,  // 0/1 shown as a check box
};

enum class TFooterKind {
    None,
    Text,  // footerText as given ("合计")
    Sum,   // sum of the shown rows, in footerFormat (or the column's format)
    Count, // number of shown rows, in footerFormat ("0条记录")
};

struct COREPACK_EXPORT TGridColumn {
    QString field;
    // "商品信息|商品编号" gives a two-level title; neighbouring columns with the same upper
    // line share one upper title cell.
    QString caption;
    int width = 0;           // pixels; 0 = fit the title and the first rows
    QString format;          // display pattern, see DisplayFormat.h ("￥0.00", "#0.00")
    bool readOnly = true;
    TFooterKind footer = TFooterKind::None;
    QString footerText;      // for TFooterKind::Text
    QString footerFormat;    // for Sum and Count; Sum falls back to `format`
    bool visible = true;
    TColumnKind kind = TColumnKind::Auto;
    Qt::Alignment alignment = {}; // 0: numbers right, text left, check boxes centred
    // Stored value -> shown text, e.g. {{0, "否"}, {1, "是"}}; an editable column offers
    // the texts in a drop-down list.
    QList<QPair<QVariant, QString>> pickList;
    QColor background;       // column tint; invalid = none
    // Own cell text, e.g. a date with an age; overrides format and pick list.
    std::function<QString(int row)> displayText;

    TGridColumn() = default;
    TGridColumn(QString f, QString c, QString fmt = {}, TFooterKind fk = TFooterKind::None)
        : field(std::move(f)), caption(std::move(c)), format(std::move(fmt)), footer(fk) {}

    // Builder-style helpers so a column list reads as one expression.
    TGridColumn &sum(const QString &fmt = {}) { footer = TFooterKind::Sum; footerFormat = fmt; return *this; }
    TGridColumn &count(const QString &fmt = QStringLiteral("0条记录")) { footer = TFooterKind::Count; footerFormat = fmt; return *this; }
    TGridColumn &footerLabel(const QString &text) { footer = TFooterKind::Text; footerText = text; return *this; }
    TGridColumn &money() { kind = TColumnKind::Money; return *this; }
    TGridColumn &number() { kind = TColumnKind::Number; return *this; }
    TGridColumn &check() { kind = TColumnKind::Check; return *this; }
    TGridColumn &editable(bool on = true) { readOnly = !on; return *this; }
    TGridColumn &hidden() { visible = false; return *this; }
    TGridColumn &centred() { alignment = Qt::AlignCenter; return *this; }
    TGridColumn &withWidth(int w) { width = w; return *this; }
    TGridColumn &picks(const QList<QPair<QVariant, QString>> &p) { pickList = p; return *this; }
    TGridColumn &tint(const QColor &c) { background = c; return *this; }
};

// Colours and weight of one cell, filled in by a screen's cell style rule.
struct TCellStyle {
    QColor background; // invalid = leave as is (alternate row tint shows)
    QColor foreground;
    bool bold = false;
};

class COREPACK_EXPORT TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Raw value of a cell, for sorting, filtering and export.
    static constexpr int RawRole = Qt::UserRole + 1;

    explicit TGridModel(QObject *parent = nullptr);

    // Columns shown. Without any, every field is shown under its own name.
    void setColumns(const QList<TGridColumn> &columns);
    const QList<TGridColumn> &columns() const { return m_columns; }
    TGridColumn &column(int c) { return m_columns[c]; }
    int columnOf(const QString &field) const; // -1 when no column shows that field

    // Replaces fields and rows with a query result (Money columns converted exactly).
    void setRowSet(const RowSet &rows);
    RowSet rowSet() const;
    // Adds the rows of a further page of the same query; its columns are matched by name.
    void appendRowSet(const RowSet &rows);
    // Rows of the whole result when only its first pages are read (-1: every row is here);
    // a count footer shows it while no filter hides rows. setRowSet resets it.
    void setResultCount(int rows);
    int resultCount() const { return m_resultCount; }
    // The whole result's sums of some fields for their sum footers, with setResultCount.
    void setResultSums(const QVariantMap &sums);
    // An empty in-memory table with these fields (keeps the columns).
    Q_INVOKABLE void setFields(const QStringList &fields);
    Q_INVOKABLE QStringList fields() const { return m_fields; }
    Q_INVOKABLE int fieldIndex(const QString &field) const; // case-insensitive, -1 when missing
    Q_INVOKABLE void clearRows();

    Q_INVOKABLE int recordCount() const { return int(m_rows.size()); }
    // Appends a row (fields not given stay null) and returns its index.
    Q_INVOKABLE int appendRow(const QVariantMap &values = {});
    Q_INVOKABLE bool deleteRow(int row);
    Q_INVOKABLE QVariant value(int row, const QString &field) const;
    // Sets a field; an unknown field is added to the table. Money columns keep Money.
    Q_INVOKABLE bool setValue(int row, const QString &field, const QVariant &value);
    Money money(int row, const QString &field) const { return Money::fromVariant(value(row, field)); }
    QString text(int row, const QString &field) const { return value(row, field).toString(); }
    // Row of the first record whose field equals `value` (compared as text), -1 if none.
    Q_INVOKABLE int findRow(const QString &field, const QVariant &value) const;

    // Sum of a field over the given rows (all rows when empty): Money for Money and
    // decimal-text values, exact; a double when the values are doubles.
    QVariant sum(const QString &field, const QList<int> &rows = {}) const;
    QVariant sumColumn(int column, const QList<int> &rows) const;
    // Footer text of a column over the given rows.
    QString footerText(int column, const QList<int> &rows) const;
    bool hasFooter() const;

    // Cell text as the grid shows it.
    QString displayText(int row, int column) const;
    QVariant cellValue(int row, int column) const;

    // Colour of a whole row (invalid = none), and a finer per-cell rule applied after it.
    void setRowColorRule(std::function<QColor(int row)> rule);
    void setCellStyleRule(std::function<void(int row, int column, TCellStyle &style)> rule);
    TCellStyle cellStyle(int row, int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // A value converted for a column: Money columns give Money, Number doubles, Check 0/1.
    // Returns an invalid QVariant when text cannot be read for a Money or Number column.
    QVariant convertForColumn(int column, const QVariant &value) const;

signals:
    // A cell changed through setValue or an edit in the grid.
    void valueChanged(int row, const QString &field);

private:
    QVariant convertForField(int field, const QVariant &value) const;
    int fieldOfColumn(int column) const;
    TColumnKind kindOfField(int field) const;
    void rebuildFieldMap();

    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_resultCount = -1;
    QVariantMap m_resultSums;
    QList<TGridColumn> m_columns;
    QList<int> m_columnField; // column -> field index, -1 when the field is missing
    bool m_explicitColumns = false;
    std::function<QColor(int)> m_rowColor;
    std::function<void(int, int, TCellStyle &)> m_cellStyle;
};
