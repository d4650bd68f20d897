/*
 * Table model that stores rows as value lists indexed by field (m_fields) and shows them through a
 * separate list of columns. Columns are matched to fields by name, ignoring case. m_columnField
 * caches the field index of each column, and rebuildFieldMap must refresh it whenever fields or
 * columns change. Until setColumns is called, there is one column per field. Stored values pass
 * through convertForField according to their column's kind. Footer texts are counts or sums over
 * given rows, or the totals supplied by setResultCount/setResultSums when all loaded rows are
 * shown. data() serves display, edit, raw, check, alignment and style roles.
 */
#include "GridModel.h"
#include "DisplayFormat.h"

#include <QBrush>
#include <QFont>

TGridModel::TGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TGridModel::setColumns(const QList<TGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // From now on rebuildFieldMap keeps these columns instead of regenerating one per field.
    m_explicitColumns = true;
    rebuildFieldMap();
    // Values already held must follow the kinds the columns now ask for.
    for (auto &row : m_rows)
        for (int f = 0; f < row.size(); ++f)
            row[f] = convertForField(f, row[f]);
    endResetModel();
}

void TGridModel::rebuildFieldMap()
{
    // Automatic columns use the field name as both field and caption.
    if (!m_explicitColumns) {
        m_columns.clear();
        for (const QString &f : m_fields)
            m_columns.append(TGridColumn(f, f));
    }
    m_columnField.clear();
    // A column whose field is missing maps to -1, so it shows nothing, cannot be edited and sums
    // to an invalid value.
    for (const auto &c : m_columns)
        m_columnField.append(fieldIndex(c.field));
}

int TGridModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TGridModel::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TGridModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columnField.size() ? m_columnField[column] : -1;
}

TColumnKind TGridModel::kindOfField(int field) const
{
    if (field < 0 || field >= m_fields.size())
        return TColumnKind::Auto;
    // A field takes the kind of the first column showing it; a field with no column is Auto, and
    // its values are stored as given.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columnField[c] == field)
            return m_columns[c].kind;
    return TColumnKind::Auto;
}

QVariant TGridModel::convertForField(int field, const QVariant &value) const
{
    // Null and invalid values are kept unchanged, whatever the kind.
    if (!value.isValid() || value.isNull())
        return value;
    switch (kindOfField(field)) {
    case TColumnKind::Money:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value;
        // Blank text becomes null, and text that Money::parse rejects becomes an invalid value,
        // which setData treats as a refused edit.
        if (value.metaType().id() == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            const auto m = Money::parse(value.toString());
            return m ? QVariant::fromValue(*m) : QVariant();
        }
        return QVariant::fromValue(Money::fromVariant(value));
    case TColumnKind::Number: {
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().toDouble();
        bool ok = false;
        const double d = value.toString().trimmed().isEmpty() ? 0.0 : value.toDouble(&ok);
        if (value.metaType().id() == QMetaType::QString && !ok && !value.toString().trimmed().isEmpty())
            return QVariant();
        return d;
    }
    case TColumnKind::Check:
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            // Text counts as checked only when it is "1", "true" in any case, or the one listed
            // word; every other value goes through toBool. Both give 1 or 0.
            return (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"是") ? 1 : 0;
        }
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

QVariant TGridModel::convertForColumn(int column, const QVariant &value) const
{
    return convertForField(fieldOfColumn(column), value);
}

void TGridModel::setResultCount(int rows)
{
    m_resultCount = rows;
    // All columns are reported, so header and footer texts refresh. qMax keeps the range at 0..0
    // when there are no columns.
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void TGridModel::setResultSums(const QVariantMap &sums)
{
    m_resultSums = sums;
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void TGridModel::setRowSet(const RowSet &rows)
{
    // New rows drop the supplied count and sums, so footers fall back to values computed from the
    // rows until these are set again.
    m_resultCount = -1;
    m_resultSums.clear();
    beginResetModel();
    m_fields = rows.columns;
    m_rows = rows.rows;
    // Short rows are padded with nulls, so every field index below m_fields.size() can be read.
    for (auto &row : m_rows)
        while (row.size() < m_fields.size())
            row.append(QVariant());
    rebuildFieldMap();
    for (auto &row : m_rows)
        for (int f = 0; f < row.size(); ++f)
            row[f] = convertForField(f, row[f]);
    endResetModel();
}

void TGridModel::appendRowSet(const RowSet &rows)
{
    // The first append into an empty model behaves like setRowSet and takes its field list.
    if (m_fields.isEmpty() && m_rows.isEmpty()) {
        setRowSet(rows);
        return;
    }
    if (rows.rows.isEmpty())
        return;
    // Incoming columns are matched to existing fields by name. Unknown columns are dropped, no
    // field is added, and fields the input lacks stay null.
    QList<int> fieldOf;
    for (const QString &c : rows.columns)
        fieldOf << fieldIndex(c);
    const int first = int(m_rows.size());
    // Empty input already returned above, so the inserted range is never inverted.
    beginInsertRows({}, first, first + int(rows.rows.size()) - 1);
    for (const QVariantList &in : rows.rows) {
        QVariantList row;
        row.resize(m_fields.size());
        for (int c = 0; c < fieldOf.size() && c < in.size(); ++c)
            if (fieldOf[c] >= 0)
                row[fieldOf[c]] = convertForField(fieldOf[c], in[c]);
        m_rows.append(row);
    }
    endInsertRows();
}

RowSet TGridModel::rowSet() const
{
    RowSet r;
    r.columns = m_fields;
    r.rows = m_rows;
    return r;
}

void TGridModel::setFields(const QStringList &fields)
{
    beginResetModel();
    m_fields = fields;
    m_rows.clear();
    rebuildFieldMap();
    endResetModel();
}

void TGridModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int TGridModel::appendRow(const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        if (fieldIndex(it.key()) < 0) {
            // A new field is a new column of the table: widen every row before adding.
            m_fields.append(it.key());
            for (auto &row : m_rows)
                row.append(QVariant());
            rebuildFieldMap();
        }
    QVariantList row;
    row.resize(m_fields.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int f = fieldIndex(it.key());
        // The loop above added each unknown key, so f is always a valid field here.
        row[f] = convertForField(f, it.value());
    }
    const int r = int(m_rows.size());
    beginInsertRows({}, r, r);
    m_rows.append(row);
    endInsertRows();
    return r;
}

bool TGridModel::deleteRow(int row)
{
    return removeRows(row, 1);
}

bool TGridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Refused when the parent is a child index, the start is negative, the count is zero or less,
    // or the range would run past the last row.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}

QVariant TGridModel::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return QVariant();
    return m_rows[row].value(f);
}

bool TGridModel::setValue(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    int f = fieldIndex(field);
    // An unknown field is added as a new field for all rows, with a model reset, before the value
    // is stored.
    if (f < 0) {
        beginResetModel();
        m_fields.append(field);
        for (auto &r : m_rows)
            r.append(QVariant());
        rebuildFieldMap();
        endResetModel();
        f = int(m_fields.size()) - 1;
    }
    m_rows[row][f] = convertForField(f, value);
    // Several columns may show one field, so each of them is reported changed.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columnField[c] == f)
            emit dataChanged(index(row, c), index(row, c));
    emit valueChanged(row, m_fields[f]);
    return true;
}

int TGridModel::findRow(const QString &field, const QVariant &value) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    // Both sides are compared as text, with Money through its own toString; the first exact match
    // wins.
    const QString want = value.metaType() == QMetaType::fromType<Money>()
                             ? value.value<Money>().toString() : value.toString();
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant &v = m_rows[r][f];
        const QString have = v.metaType() == QMetaType::fromType<Money>()
                                 ? v.value<Money>().toString() : v.toString();
        if (have == want)
            return r;
    }
    return -1;
}

QVariant TGridModel::sum(const QString &field, const QList<int> &rows) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return QVariant();
    const TColumnKind kind = kindOfField(f);
    // In sum(), an empty row list means every row; row indices out of range are skipped.
    auto forEachRow = [&](auto fn) {
        if (rows.isEmpty()) {
            for (int r = 0; r < m_rows.size(); ++r)
                fn(m_rows[r][f]);
        } else {
            for (int r : rows)
                if (r >= 0 && r < m_rows.size())
                    fn(m_rows[r][f]);
        }
    };
    // Number fields add as doubles and Money fields as Money. For other kinds, one Double or Float
    // value switches the sum to doubles; otherwise values add as Money, so whole numbers 1 and 2
    // give Money 3.
    bool anyDouble = kind == TColumnKind::Number;
    if (kind != TColumnKind::Money && !anyDouble)
        forEachRow([&](const QVariant &v) {
            const int t = v.metaType().id();
            if (t == QMetaType::Double || t == QMetaType::Float)
                anyDouble = true;
        });
    if (anyDouble && kind != TColumnKind::Money) {
        double total = 0;
        forEachRow([&](const QVariant &v) {
            total += v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toDouble()
                                                                   : v.toDouble();
        });
        return total;
    }
    Money total;
    forEachRow([&](const QVariant &v) { total += Money::fromVariant(v); });
    return QVariant::fromValue(total);
}

QVariant TGridModel::sumColumn(int column, const QList<int> &rows) const
{
    if (column < 0 || column >= m_columns.size() || fieldOfColumn(column) < 0)
        return QVariant();
    // An empty selection of rows means "no rows", not "all rows", for a filtered footer.
    if (rows.isEmpty())
        return m_columns[column].kind == TColumnKind::Number ? QVariant(0.0)
                                                             : QVariant::fromValue(Money());
    return sum(m_columns[column].field, rows);
}

QString TGridModel::footerText(int column, const QList<int> &rows) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const TGridColumn &c = m_columns[column];
    switch (c.footer) {
    case TFooterKind::Text:
        return c.footerText;
    case TFooterKind::Count: {
        // The supplied count applies only when it is set and the given rows cover every loaded
        // row. For example, 100 loaded rows all shown with a count of 250 show 250, while a filter
        // showing 40 rows shows 40.
        const bool whole = m_resultCount >= 0 && rows.size() == m_rows.size();
        return FormatDisplay(c.footerFormat.isEmpty() ? QStringLiteral("0") : c.footerFormat,
                             qlonglong(whole ? qMax<qsizetype>(m_resultCount, rows.size()) : rows.size()));
    }
    case TFooterKind::Sum: {
        const bool whole = m_resultCount >= 0 && rows.size() == m_rows.size();
        // Supplied sums are looked up by the lowercased field name; a missing entry falls back to
        // summing the given rows.
        const QVariant s = whole && m_resultSums.contains(c.field.toLower()) ? m_resultSums.value(c.field.toLower())
                                                                             : sumColumn(column, rows);
        // With no footer format, the sum uses the column's own cell format.
        const QString fmt = c.footerFormat.isEmpty() ? c.format : c.footerFormat;
        return FormatDisplay(fmt, s);
    }
    case TFooterKind::None:
        break;
    }
    return QString();
}

bool TGridModel::hasFooter() const
{
    for (const auto &c : m_columns)
        if (c.footer != TFooterKind::None)
            return true;
    return false;
}

QVariant TGridModel::cellValue(int row, int column) const
{
    const int f = fieldOfColumn(column);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return QVariant();
    return m_rows[row].value(f);
}

QString TGridModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const TGridColumn &c = m_columns[column];
    // A column's displayText callback overrides every other rule, check columns included.
    if (c.displayText)
        return c.displayText(row);
    const QVariant v = cellValue(row, column);
    if (c.kind == TColumnKind::Check)
        return QString();
    // The pick list turns a stored value into its label by comparing text. A null or unmatched
    // value shows its own text.
    if (!c.pickList.isEmpty()) {
        for (const auto &p : c.pickList)
            if (!v.isNull() && p.first.toString() == v.toString())
                return p.second;
        return v.toString();
    }
    return FormatDisplay(c.format, v);
}

void TGridModel::setRowColorRule(std::function<QColor(int)> rule)
{
    m_rowColor = std::move(rule);
    // Every cell is reported changed only when the table has cells, so index() is never called on
    // an empty table.
    if (rowCount() && columnCount())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TGridModel::setCellStyleRule(std::function<void(int, int, TCellStyle &)> rule)
{
    m_cellStyle = std::move(rule);
    if (rowCount() && columnCount())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

TCellStyle TGridModel::cellStyle(int row, int column) const
{
    // Styles are layered: first the column background, then a valid row colour over it, then the
    // cell rule, which may change any part.
    TCellStyle s;
    if (column >= 0 && column < m_columns.size())
        s.background = m_columns[column].background;
    if (m_rowColor) {
        const QColor c = m_rowColor(row);
        if (c.isValid())
            s.background = c;
    }
    if (m_cellStyle)
        m_cellStyle(row, column, s);
    return s;
}

int TGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return QVariant();
    const TGridColumn &c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    // Money is edited as text; setData turns it back into Money through convertForField.
    case Qt::EditRole: {
        const QVariant v = cellValue(index.row(), index.column());
        if (v.metaType() == QMetaType::fromType<Money>())
            return v.value<Money>().toString();
        return v;
    }
    case RawRole:
        return cellValue(index.row(), index.column());
    case Qt::CheckStateRole:
        if (c.kind == TColumnKind::Check)
            return cellValue(index.row(), index.column()).toInt() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        // An explicit column alignment wins and is always centred vertically.
        if (c.alignment)
            return int(c.alignment | Qt::AlignVCenter);
        if (c.kind == TColumnKind::Check)
            return int(Qt::AlignCenter);
        const QVariant v = cellValue(index.row(), index.column());
        // Values the column does not reformat through a pick list or callback count as numeric
        // when IsNumericValue says so, and numeric cells are right-aligned.
        const bool numeric = c.kind == TColumnKind::Money || c.kind == TColumnKind::Number
                             || (c.pickList.isEmpty() && !c.displayText && IsNumericValue(v));
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: {
        const QColor bg = cellStyle(index.row(), index.column()).background;
        return bg.isValid() ? QVariant(QBrush(bg)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor fg = cellStyle(index.row(), index.column()).foreground;
        return fg.isValid() ? QVariant(QBrush(fg)) : QVariant();
    }
    case Qt::FontRole:
        if (cellStyle(index.row(), index.column()).bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

bool TGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return false;
    const TGridColumn &c = m_columns[index.column()];
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (c.kind != TColumnKind::Check)
            return false;
        // Qt::Checked is stored as 1 and any other state as 0.
        v = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (role != Qt::EditRole) {
        return false;
    }
    QVariant converted = convertForField(f, v);
    // Blank input is accepted: it clears a Money cell to null and sets a Number cell to 0.0.
    if (!converted.isValid() && v.isValid() && !v.toString().trimmed().isEmpty())
        return false; // text that is not a number does not overwrite a number
    m_rows[index.row()][f] = converted;
    emit dataChanged(index, index);
    emit valueChanged(index.row(), m_fields[f]);
    return true;
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Only columns that are not read-only and are mapped to a field accept input: check columns
    // become checkable and all others editable.
    const TGridColumn &c = m_columns[index.column()];
    if (!c.readOnly && fieldOfColumn(index.column()) >= 0) {
        if (c.kind == TColumnKind::Check)
            fl |= Qt::ItemIsUserCheckable;
        else
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return QVariant();
        if (role == Qt::DisplayRole) {
            const QString &cap = m_columns[section].caption;
            // The header shows only the text after the last '|', and the tooltip shows the whole
            // caption.
            const int bar = int(cap.lastIndexOf(u'|'));
            return bar >= 0 ? cap.mid(bar + 1) : cap;
        }
        if (role == Qt::ToolTipRole)
            return m_columns[section].caption;
        return QVariant();
    }
    // Rows are numbered from 1 in the vertical header.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}
