#pragma once
// The count list of the stocktaking screen. A whole storage holds a hundred thousand goods:
// the batch fill reads them from the database a page at a time, as the grid scrolls down to
// them (canFetchMore / fetchMore), and the rest only when the whole list is needed (save,
// print, a goods item added by hand). The footer's sums cover the rows still to come too.
#include "Money.h"
#include "StorageRules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>

class TCountListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { GoodsID, GoodsName, Unit, Spec, CostPrice, StorageCount, PDCount, CYCount, CYMoney, ColumnCount };
    // Rows read per page as the grid scrolls.
    void setPageSize(int rows) { m_pageSize = std::max(1, rows); }
    int pageSize() const { return m_pageSize; }

    // Reads the batch rows after a goods number, at most `limit` of them.
    using TPageSource = std::function<QList<TCountRow>(const QString &after, int limit)>;

    explicit TCountListModel(QObject *parent = nullptr);

    // Decimals a counted quantity may have; more are refused.
    void setDecimals(int decimals) { m_decimals = decimals; }
    int decimals() const { return m_decimals; }

    const QList<TCountRow> &rows() const { return m_rows; }
    const TCountRow &row(int r) const { return m_rows.at(r); }
    // Row of the goods among the rows read so far, -1 when none.
    int indexOf(const QString &goodsID) const { return m_index.value(goodsID, -1); }
    void appendRow(const TCountRow &row);
    void removeRowAt(int row);
    void clear();
    // Sets the counted quantity of a row; false (nothing changed) when it is refused.
    bool setCounted(int row, const QVariant &value);
    // Adds a weighed quantity to a row's count, to the gram whatever the decimals typed counts
    // may have (a scale label's weight is measured, not typed).
    void addCounted(int row, double quantity);

    // Starts filling from `source`: the first page now, the others as the grid needs them.
    // `totals` is what the whole fill holds. Goods already in the list keep their row.
    void startBatch(TPageSource source, const TBatchTotals &totals);
    bool batchPending() const { return bool(m_source); }
    // Reads every row still to come.
    void fetchAll();

    // Sums over the whole list, the rows still to come included (counted as 0).
    int totalRows() const;
    double sumPDCount() const;
    double sumCYCount() const;
    Money sumCYMoney() const;

    // The table as the report layer and other libraries read it.
    Q_INVOKABLE QStringList fields() const;
    Q_INVOKABLE int recordCount() const { return int(m_rows.size()); }
    Q_INVOKABLE QVariant value(int row, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The footer's figures changed.
    void totalsChanged();

private:
    void fetchPage(int limit);
    void reindex();

    QList<TCountRow> m_rows;
    QHash<QString, int> m_index;
    int m_decimals = 2;
    int m_pageSize = 500;
    TPageSource m_source;
    QString m_after;         // last goods number read from the source
    TBatchTotals m_pending;  // what the source still holds
};
