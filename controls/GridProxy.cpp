/*
 * Orders cell values for sorting, matches filter-row texts, and applies both through the proxy
 * that sits between TGridModel and the grid's view. compareValues decides sort order from raw-role
 * values. filterMatches tests one filter text against a cell's raw value and shown text. GridProxy
 * keeps one filter text per source column, drops a row when any filter fails, and removes edit
 * flags while readOnly is set. Changing the filters invalidates the proxy's filter, so the view
 * filters again at once.
 */
#include "GridParts.h"
#include "DisplayFormat.h"

#include <QRegularExpression>

namespace {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isMoneyValue(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

bool isIntegral(const QVariant &v)
{
    // Integer types are compared as qlonglong, not double, so large integers keep their exact
    // order.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Text that reads as a plain decimal number ("12.5", "-3"), for columns loaded as text.
std::optional<Money> decimalText(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    // Only an optional minus, digits and an optional fraction are read as a number. "1,000", "+5"
    // and "1e3" stay text.
    static const QRegularExpression re(QStringLiteral("^\\s*-?\\d+(\\.\\d+)?\\s*$"));
    const QString t = v.toString();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    return Money::parse(t);
}

} // namespace

namespace GridInternal {

// Orders two cell values: empty cells first, numbers as numbers (Money exactly), text by locale.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = isNull(a), bn = isNull(b);
    // Empty cells sort before any value, and two empty cells are equal.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (IsNumericValue(a) && IsNumericValue(b)) {
        // When either side is Money, both are converted to Money and compared with Money's own
        // ordering.
        if (isMoneyValue(a) || isMoneyValue(b)) {
            const Money x = Money::fromVariant(a), y = Money::fromVariant(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        if (isIntegral(a) && isIntegral(b)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Text columns holding decimals sort by value, so "9" comes before "10". Mixed number and text
    // falls through to a locale comparison of the strings.
    const auto da = decimalText(a), db = decimalText(b);
    if (da && db)
        return *da < *db ? -1 : (*db < *da ? 1 : 0);
    return QString::localeAwareCompare(a.toString(), b.toString());
}

std::optional<Money> numberOf(const QVariant &v)
{
    if (IsNumericValue(v))
        return Money::fromVariant(v);
    return decimalText(v);
}

bool filterMatches(const QString &filter, const QVariant &raw, const QString &shown)
{
    QString f = filter.trimmed();
    // The two-character operators are tried first, so ">=5" is not read as ">" with the operand
    // "=5".
    static const QStringList ops = {QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<="),
                                    QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};
    QString op;
    for (const QString &o : ops)
        if (f.startsWith(o)) {
            op = o;
            break;
        }
    // With no operator the filter is a case-insensitive substring of the shown text. The raw value
    // is searched only when the shown text is empty.
    if (op.isEmpty()) {
        if (shown.contains(f, Qt::CaseInsensitive))
            return true;
        return shown.isEmpty() && !isNull(raw) && raw.toString().contains(f, Qt::CaseInsensitive);
    }
    const QString operand = f.mid(op.size()).trimmed();
    int cmp;
    const auto cell = numberOf(raw);
    const auto want = Money::parse(operand);
    // When the cell and the operand both read as numbers, they are compared by value: ">=10"
    // against a raw 9.5 gives -1 and fails. Otherwise "=" and "<>" compare the shown text
    // case-insensitively, and ordering operators compare it by locale. An empty operand, as in a
    // bare "=", matches only cells whose shown text is empty.
    if (cell && want && !operand.isEmpty())
        cmp = *cell < *want ? -1 : (*want < *cell ? 1 : 0);
    else if (op == u"=" || op == u"<>")
        cmp = shown.compare(operand, Qt::CaseInsensitive) == 0 ? 0 : 1;
    else
        cmp = QString::localeAwareCompare(shown, operand);
    if (op == u"=")
        return cmp == 0;
    if (op == u"<>")
        return cmp != 0;
    if (op == u">")
        return cmp > 0;
    if (op == u">=")
        return cmp >= 0;
    if (op == u"<")
        return cmp < 0;
    // The only operator left here is "<=".
    return cmp <= 0;
}

// ---------------------------------------------------------------------------------------------

void GridProxy::setFilter(int column, const QString &text)
{
    // Blank text removes the column's filter instead of storing one that would match every row.
    if (text.trimmed().isEmpty())
        filters.remove(column);
    else
        filters[column] = text;
    invalidateFilter();
}

void GridProxy::clearFilters()
{
    filters.clear();
    invalidateFilter();
}

Qt::ItemFlags GridProxy::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QSortFilterProxyModel::flags(index);
    // Clearing the checkable flag as well keeps check box cells from being toggled in a read-only
    // grid.
    if (readOnly)
        fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return fl;
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Record numbers follow the shown order, not the loaded order.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool GridProxy::filterAcceptsRow(int row, const QModelIndex &) const
{
    // Every filter must pass. Keys are source column indexes, and row is a source row.
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        if (!filterMatches(it.value(), src()->cellValue(row, it.key()), src()->displayText(row, it.key())))
            return false;
    return true;
}

bool GridProxy::lessThan(const QModelIndex &a, const QModelIndex &b) const
{
    // Sorting uses raw values, not display text, so a display format does not change the order.
    return compareValues(a.data(TGridModel::RawRole), b.data(TGridModel::RawRole)) < 0;
}

} // namespace GridInternal
