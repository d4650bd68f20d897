/*
 * Holds the rows of a stocktaking count list for a Qt view and for the report layer, with a hash
 * from goods number to row that is kept in step with every insert and removal. A batch fill reads
 * rows from a page source, each page starting after the last goods number read, and inserts only
 * goods not listed yet. m_pending keeps what the source still holds, so the footer's sums cover
 * unread rows too. Only the counted quantity column is editable, and edits go through setCounted,
 * which refuses values ParseCountQuantity rejects.
 */
#include "CountListModel.h"

#include "StorageEntry.h"
#include "pCommon.h"

#include <QColor>


TCountListModel::TCountListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TCountListModel::appendRow(const TCountRow &row)
{
    const int n = int(m_rows.size());
    beginInsertRows({}, n, n);
    // The new row's position is recorded in the index, so indexOf finds it without a scan.
    m_rows << row;
    m_index.insert(row.GoodsID, n);
    endInsertRows();
    emit totalsChanged();
}

void TCountListModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    // Rows after the removed one move up by one, so the whole index is rebuilt. For example,
    // removing row 2 of 5 moves the goods at row 3 to row 2.
    m_rows.removeAt(row);
    endRemoveRows();
    reindex();
    emit totalsChanged();
}

void TCountListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    // Dropping the source also ends canFetchMore and the pending totals, so a cleared list stops
    // paging.
    m_source = {};
    m_after.clear();
    m_pending = {};
    endResetModel();
    emit totalsChanged();
}

void TCountListModel::reindex()
{
    m_index.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).GoodsID, i);
}

bool TCountListModel::setCounted(int row, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const auto q = ParseCountQuantity(value, m_decimals);
    if (!q)
        return false;
    m_rows[row].PDCount = *q;
    // The counted, difference and difference-money columns sit next to each other, and the two
    // differences follow from the count, so all three are repainted.
    emit dataChanged(index(row, PDCount), index(row, CYMoney));
    emit totalsChanged();
    return true;
}

void TCountListModel::addCounted(int row, double quantity)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Rounded to 6 decimals whatever m_decimals allows, so adding weights such as 0.1 and 0.2 does
    // not leave float noise in the sum.
    m_rows[row].PDCount = RoundDecimals(6, m_rows[row].PDCount + quantity);
    emit dataChanged(index(row, PDCount), index(row, CYMoney));
    emit totalsChanged();
}

void TCountListModel::startBatch(TPageSource source, const TBatchTotals &totals)
{
    // One fill at a time: what an earlier one still holds is read first.
    fetchAll();
    m_source = std::move(source);
    // The new source starts from its beginning, with the totals it holds as its pending amounts.
    m_after.clear();
    m_pending = totals;
    fetchPage(m_pageSize);
    emit totalsChanged();
}

void TCountListModel::fetchPage(int limit)
{
    if (!m_source)
        return;
    const QList<TCountRow> page = m_source(m_after, limit);
    // A short page means the source is exhausted. The source is dropped and nothing is pending any
    // more, so the rows of this last page are not subtracted in the loop below.
    if (page.size() < limit) {
        m_source = {};
        m_pending = {};
    }
    QList<TCountRow> fresh;
    for (const TCountRow &r : page) {
        // The key advances even past skipped duplicates, so the next page starts after the last
        // row the source returned.
        m_after = r.GoodsID;
        if (m_source) {
            // Each row read leaves the pending totals. Its value is cost price times BookBase over
            // CRates, with CRates of 0 or less read as 1. For example, a BookBase of 24 with
            // CRates 12 takes 2 times the cost price off the pending value.
            m_pending.Rows -= 1;
            m_pending.Book -= r.BookBase;
            m_pending.Value -= r.CostPrice.times(r.BookBase / (r.CRates > 0 ? r.CRates : 1.0));
        }
        // A goods item already in the list keeps its row: a second row would correct its
        // stock twice.
        if (!m_index.contains(r.GoodsID))
            fresh << r;
    }
    // A page made only of goods already listed adds no rows and needs no insert signal.
    if (fresh.isEmpty())
        return;
    const int n = int(m_rows.size());
    beginInsertRows({}, n, n + int(fresh.size()) - 1);
    for (const TCountRow &r : std::as_const(fresh)) {
        m_index.insert(r.GoodsID, int(m_rows.size()));
        m_rows << r;
    }
    endInsertRows();
}

void TCountListModel::fetchAll()
{
    bool any = false;
    while (m_source) {
        // Pages of 20 times the page size (10000 rows with the default 500) cut the number of
        // round trips. The loop stops once a short page drops the source.
        fetchPage(m_pageSize * 20);
        any = true;
    }
    if (any)
        emit totalsChanged();
}

int TCountListModel::totalRows() const
{
    // Pending rows count only while a source remains and are clamped at 0, so duplicates skipped
    // from the batch cannot make the count fall below the rows on hand.
    return int(m_rows.size()) + (m_source ? std::max(0, m_pending.Rows) : 0);
}

double TCountListModel::sumPDCount() const
{
    double s = 0;
    for (const TCountRow &r : m_rows)
        s += r.PDCount;
    return RoundDecimals(6, s);
}

double TCountListModel::sumCYCount() const
{
    // Unread rows have a count of 0, so together they add minus their pending book quantity to the
    // difference.
    double s = m_source ? -m_pending.Book : 0;
    for (const TCountRow &r : m_rows)
        s += r.CYCount();
    return RoundDecimals(6, s);
}

Money TCountListModel::sumCYMoney() const
{
    // The money difference of unread rows is likewise minus their pending value.
    Money s = m_source ? -m_pending.Value : Money();
    for (const TCountRow &r : m_rows)
        s += r.CYMoney();
    return s;
}

QStringList TCountListModel::fields() const
{
    return {QStringLiteral("goodsid"), QStringLiteral("goodsname"), QStringLiteral("unit"), QStringLiteral("spec"),
            QStringLiteral("costprice"), QStringLiteral("storagecount"), QStringLiteral("PDCount"),
            QStringLiteral("CYCount"), QStringLiteral("CYMoney"), QStringLiteral("barcode"),
            QStringLiteral("guincode"), QStringLiteral("crates"), QStringLiteral("factnum")};
}

QVariant TCountListModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const TCountRow &r = m_rows.at(row);
    // Field names are matched without case, so "PDCount" and "pdcount" give the same value. Unlike
    // data, values come back raw and unformatted.
    const QString f = field.toLower();
    if (f == u"goodsid")
        return r.GoodsID;
    if (f == u"goodsname")
        return r.GoodsName;
    if (f == u"unit")
        return r.Unit;
    if (f == u"spec")
        return r.Spec;
    if (f == u"costprice")
        return QVariant::fromValue(r.CostPrice);
    if (f == u"storagecount")
        return r.StorageCount();
    if (f == u"pdcount")
        return r.PDCount;
    if (f == u"cycount")
        return r.CYCount();
    if (f == u"cymoney")
        return QVariant::fromValue(r.CYMoney());
    if (f == u"barcode")
        return r.Barcode;
    if (f == u"guincode")
        return r.GUinCode;
    if (f == u"crates")
        return r.CRates;
    if (f == u"factnum")
        return r.FactNum();
    return {};
}

int TCountListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TCountListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCountListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TCountRow &r = m_rows.at(index.row());
    const int c = index.column();
    if (role == Qt::TextAlignmentRole)
        return c >= CostPrice ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole && c == PDCount)
        return QColor(255, 255, 225);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (c) {
    case GoodsID: return r.GoodsID;
    case GoodsName: return r.GoodsName;
    case Unit: return r.Unit;
    case Spec: return r.Spec;
    case CostPrice: return r.CostPrice.toFixed(2);
    case StorageCount: return QuantityText(r.StorageCount());
    case PDCount: return QuantityText(r.PDCount);
    case CYCount: return QuantityText(r.CYCount());
    case CYMoney: return r.CYMoney().toFixed(2);
    default: return {};
    }
}

bool TCountListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != PDCount)
        return false;
    return setCounted(index.row(), value);
}

Qt::ItemFlags TCountListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == PDCount)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TCountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical)
        return section + 1;
    // Captions follow the order of the Column enum, one per column up to ColumnCount.
    static const char16_t *const captions[] = {u"商品编号", u"商品名称", u"单位", u"规格型号", u"成本价",
                                               u"库存数量", u"盘点数量", u"差异数量", u"差异金额"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(captions[section]) : QVariant();
}

bool TCountListModel::canFetchMore(const QModelIndex &parent) const
{
    // Stays true while a batch source remains, so the view calls fetchMore as it scrolls to the
    // end of the rows read so far.
    return !parent.isValid() && bool(m_source);
}

void TCountListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    fetchPage(m_pageSize);
    emit totalsChanged();
}
