/*
 * Fills an HTML template with Mustache data for printing. TReport collects template text (from a
 * file under report/ or given directly), named data sets and variables; Render builds one root
 * data tree from them, adds section helpers for money, quantities, times and barcodes, plus
 * grouped, summed and counted views of data sets, and asks the provider only for tag names nothing
 * else answers. Values pass through toData, which turns null and empty into false so sections hide
 * them, and are escaped by escapeHtml. Parse or render errors become a translated message and a
 * template line, which ErrorPageHtml shows in place of the page.
 */
#include "Report.h"

#include "Barcode.h"
#include "Money.h"

#include <kainjow/mustache.hpp>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QRegularExpression>

#include <algorithm>

namespace mu = kainjow::mustache;

namespace {

// $VONA_APPPATH wins. Otherwise the target of /proc/self/exe gives the real executable's folder
// even when the program was started through a link, and the Qt application folder is used where
// that file does not exist. The result always ends in '/', so callers can append "report"
// directly.
QString defaultAppPath()
{
    QString path;
    const QByteArray env = qgetenv("VONA_APPPATH");
    if (!env.isEmpty()) {
        path = QDir(QString::fromLocal8Bit(env)).absolutePath();
    } else {
        const QFileInfo exe(QStringLiteral("/proc/self/exe"));
        path = exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath()
                            : QCoreApplication::applicationDirPath();
    }
    return path.endsWith(u'/') ? path : path + u'/';
}

QString withSlash(const QString &path)
{
    // An empty path means the default folder. A path already ending in '\\' is not given a second
    // separator.
    if (path.isEmpty())
        return defaultAppPath();
    return path.endsWith(u'/') || path.endsWith(u'\\') ? path : path + u'/';
}

// Quantities and other plain numbers: at most four decimals, no trailing zeros.
QString numberText(double d, int maxDecimals = 4)
{
    // Example: 12.5 formats as "12.5000" and ends as "12.5"; 3.0 gives "3.0000", then "3.", then
    // "3". A tiny negative such as -0.00001 gives "-0.0000", which trims to "-0" and is shown as
    // "0". Zeros are stripped only when there is a '.', so a whole number such as "100" keeps its
    // zeros.
    if (!qIsFinite(d))
        return QString::number(d);
    QString s = QString::number(d, 'f', maxDecimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// toStdString yields UTF-8, the encoding the Mustache library works in.
std::string utf8(const QString &s) { return s.toStdString(); }

// Null and empty values are false, so {{#x}}..{{/x}} hides a part whose value is empty.
mu::data toData(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return mu::data(false);
    const int type = v.userType();
    // Money is tested before the switch because its runtime type id cannot be a case label. It is
    // shown with two decimals.
    if (type == qMetaTypeId<Money>())
        return mu::data(utf8(v.value<Money>().toFixed(2)));
    switch (type) {
    case QMetaType::Bool:
        return mu::data(v.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating values go through numberText, so 2.50 shows as "2.5".
        return mu::data(utf8(numberText(v.toDouble())));
    case QMetaType::QDate:
        return mu::data(utf8(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))));
    case QMetaType::QDateTime:
        return mu::data(utf8(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    case QMetaType::QStringList:
    // Lists become Mustache lists, each item converted the same way, so a section repeats over
    // them.
    case QMetaType::QVariantList: {
        mu::data list{mu::data::type::list};
        for (const QVariant &item : v.toList())
            list << toData(item);
        return list;
    }
    default:
        break;
    }
    // Every other type is shown as text. Empty text is false, like a null value.
    const QString s = v.toString();
    return s.isEmpty() ? mu::data(false) : mu::data(utf8(s));
}

// HTML-escapes a value; its line breaks become <br/> (receipt titles, multi-line remarks).
std::string escapeHtml(const std::string &s)
{
    std::string out;
    // The reserve leaves a quarter extra room for entities.
    out.reserve(s.size() + s.size() / 4);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // "\r\n" skips the '\n' so it gives a single <br/>; a lone '\r' also gives one. The loop
        // works byte by byte: UTF-8 multi-byte sequences never contain these ASCII bytes, so they
        // pass through unchanged.
        case '\r':
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += "<br/>";
            break;
        case '\n': out += "<br/>"; break;
        default: out += c;
        }
    }
    return out;
}

// Reserved tag names. Render binds helpers to them and skips them when resolving the template's
// names.
const QString MoneyHelper = QStringLiteral("_money");
const QString QtyHelper = QStringLiteral("_qty");
const QString TimeHelper = QStringLiteral("_time");
const QString IndexName = QStringLiteral("_index");

// Every name the template refers to in a tag, as written, once each.
QStringList tagNames(const QString &text)
{
    // Matches {{x}}, {{{x}}}, {{&x}}, {{#x}}, {{^x}} and {{/x}}. The first character excludes '!'
    // comments, '>' partials, '=' delimiter changes and blanks, and the lazy capture drops
    // surrounding spaces, so "{{# set_by3 }}" yields "set_by3". The implicit iterator "." is
    // skipped, and names are kept in order of first appearance.
    static const QRegularExpression re(
        QStringLiteral(R"re(\{\{[{&#^/]?\s*([^{}!>=\s][^{}]*?)\s*\}?\}\})re"));
    QStringList names;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name != QLatin1String(".") && !names.contains(name))
            names << name;
    }
    return names;
}

QString translateMustacheError(const QString &message)
{
    static const QRegularExpression section(QStringLiteral(R"re(^(Unclosed|Unopened) section "(.*)"$)re"));
    const auto m = section.match(message);
    if (m.hasMatch()) {
        const QString name = m.captured(2);
        if (m.captured(1) == QLatin1String("Unclosed"))
            return QStringLiteral("区段“%1”没有结束标签 {{/%1}}").arg(name);
        return QStringLiteral("结束标签 {{/%1}} 前面没有对应的开始标签 {{#%1}}").arg(name);
    }
    if (message == QLatin1String("Unclosed tag"))
        return QStringLiteral("标签没有结束，缺少 “}}”");
    if (message == QLatin1String("Invalid set delimiter tag"))
        return QStringLiteral("分隔符设置标签无效");
    if (message.startsWith(QLatin1String("Lambda with render argument")))
        return QStringLiteral("“%1”和“%2”只能成对使用，例如 {{#%1}}{{nmoney}}{{/%1}}")
            .arg(MoneyHelper, QtyHelper);
    return message;
}

// The library reports a byte offset into the UTF-8 text; the operator needs a line.
TReportResult syntaxError(const std::string &message, const std::string &text)
{
    static const QRegularExpression at(QStringLiteral(R"re(^(.*) at (\d+)$)re"));
    TReportResult result;
    QString msg = QString::fromStdString(message);
    const auto m = at.match(msg);
    if (m.hasMatch()) {
        const size_t pos = std::min<size_t>(m.captured(2).toULongLong(), text.size());
        result.line = 1 + int(std::count(text.begin(), text.begin() + qsizetype(pos), '\n'));
        msg = m.captured(1);
    }
    result.error = translateMustacheError(msg);
    return result;
}

mu::data formatHelper(bool money)
{
    // The enclosed text is rendered first, so a tag such as {{nmoney}} inside is already
    // substituted and escaped. For money, "12.5000" becomes "12.50". For quantities, commas are
    // removed and the number is reformatted: "1,234.5000" becomes "1234.5". Blank or unparsable
    // text is returned exactly as rendered.
    return mu::data(mu::lambda2{[money](const std::string &text, const mu::renderer &render) {
        const std::string inner = render(text);
        const QString s = QString::fromStdString(inner).trimmed();
        if (s.isEmpty())
            return inner;
        if (money) {
            if (const auto value = Money::parse(s))
                return utf8(value->toFixed(2));
            return inner;
        }
        bool ok = false;
        const double d = QString(s).remove(u',').toDouble(&ok);
        return ok ? utf8(numberText(d)) : inner;
    }});
}

// A moment kept as its 14 digits ("20240518093005") is shown "2024-05-18 09:30:05"; any
// other text is left as it is.
mu::data timeHelper()
{
    return mu::data(mu::lambda2{[](const std::string &text, const mu::renderer &render) {
        const std::string inner = render(text);
        const QString digits = QString::fromStdString(inner).trimmed();
        const QDateTime t = QDateTime::fromString(digits, QStringLiteral("yyyyMMddHHmmss"));
        // The text must be 14 characters and a valid moment: "20241301093005" has month 13, so it
        // is left unchanged.
        return digits.size() == 14 && t.isValid() ? utf8(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : inner;
    }});
}

QString htmlEscaped(const QString &s) { return s.toHtmlEscaped(); }

// Reverses escapeHtml so the barcode encodes the original characters. &amp; is replaced last, so
// "&amp;lt;" becomes "&lt;" and not "<".
QString unescapeHtml(QString s)
{
    s.replace(QLatin1String("<br/>"), QLatin1String("\n"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// {{#_barcode}}..{{/_barcode}} and {{#_barcode_WxH}}..{{/_barcode_WxH}} (millimetres): the
// enclosed text as a barcode picture, or as text when it cannot be encoded.
const QRegularExpression &barcodeTagRe()
{
    // Width and height take one to three digits each: "_barcode_40x20" gives 40 by 20 mm, and
    // plain "_barcode" gives the defaults below.
    static const QRegularExpression re(QStringLiteral(R"re(^_barcode(?:_(\d{1,3})x(\d{1,3}))?$)re"));
    return re;
}
constexpr double DefaultBarcodeWidthMm = 36;
constexpr double DefaultBarcodeHeightMm = 16;

mu::data barcodeHelper(double widthMm, double heightMm)
{
    return mu::data(mu::lambda2{[widthMm, heightMm](const std::string &text, const mu::renderer &render) {
        // The text is rendered and then unescaped; if it is blank, the section outputs nothing.
        const QString value = unescapeHtml(QString::fromStdString(render(text)));
        if (value.trimmed().isEmpty())
            return std::string();
        return utf8(BarcodeHtml(value, widthMm, heightMm));
    }});
}

// {{#set_byN}}..{{#_cells}}..{{/_cells}}..{{/set_byN}}: the rows of a data set N at a time, for
// sheets of labels laid out N across. The last group is filled up with blank cells
// ({{#_blank}} is true in them), so every table row has its N cells.
const QRegularExpression &groupTagRe()
{
    // "labels_by3" gives the set "labels" and N = 3. N has at most two digits, and Render rejects
    // 0.
    static const QRegularExpression re(QStringLiteral(R"re(^(.+)_by(\d{1,2})$)re"));
    return re;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TReport::TReport(const QString &appPath) : m_appPath(withSlash(appPath)) {}

QString TReport::ResolveTemplatePath(const QString &name, const QString &appPath)
{
    // Backslashes become '/'. An absolute path is returned as is; otherwise folders and an .fr3,
    // .htm or .html extension are dropped, so "report\\stockio.fr3" looks for "stockio".
    QString n = name.trimmed();
    n.replace(u'\\', u'/');
    if (QFileInfo(n).isAbsolute())
        return n;
    QString base = QFileInfo(n).fileName();
    static const QRegularExpression ext(QStringLiteral(R"re(\.(fr3|html?)$)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    base.remove(ext);
    const QDir dir(withSlash(appPath) + QStringLiteral("report"));
    QString found;
    const QStringList files = dir.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html"),
                                             QStringLiteral("*.HTM"), QStringLiteral("*.HTML")},
                                            QDir::Files, QDir::Name);
    // An exact stem match wins at once. Otherwise the first case-insensitive match in name order
    // is kept, and with no match the result is report/<base>.htm, where a new template would go.
    for (const QString &file : files) {
        const QString stem = QFileInfo(file).completeBaseName();
        if (stem == base)
            return dir.filePath(file);
        if (found.isEmpty() && stem.compare(base, Qt::CaseInsensitive) == 0)
            found = dir.filePath(file);
    }
    return found.isEmpty() ? dir.filePath(base + QStringLiteral(".htm")) : found;
}

bool TReport::LoadFromFile(const QString &name)
{
    // The path is set before opening, so TemplatePath() names the target even when loading fails.
    // Clearing the template keeps stale text from rendering after a failed load.
    m_path = ResolveTemplatePath(name, m_appPath);
    m_template.clear();
    m_loadError.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = file.exists()
            ? QStringLiteral("无法读取报表模板：%1（%2）").arg(m_path, file.errorString())
            : QStringLiteral("找不到报表模板：%1").arg(m_path);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte-order mark is removed so it does not appear in the output.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_template = text;
    return true;
}

void TReport::SetTemplateText(const QString &text)
{
    m_template = text;
    // Clearing the load error lets text given after a failed load render, since Render checks that
    // error first.
    m_loadError.clear();
}

void TReport::AddDataSet(const QString &name, const RowSet &rows)
{
    AddDataSet(name, rows.columns, rows.rows);
}

void TReport::AddDataSet(const QString &name, const QStringList &columns, const QList<QVariantList> &rows)
{
    // A name already present is replaced in place, keeping its position; a new name is appended.
    for (DataSet &ds : m_dataSets) {
        if (ds.name == name) {
            ds.columns = columns;
            ds.rows = rows;
            return;
        }
    }
    m_dataSets.append({name, columns, rows});
}

void TReport::AddDataSet(const QString &name, const QObject *table)
{
    QStringList columns;
    QList<QVariantList> rows;
    if (table) {
        auto *obj = const_cast<QObject *>(table);
        const QMetaObject *mo = table->metaObject();
        // The invokable trio is checked first, so an object that also is an item model is read
        // through fields, recordCount and value, one call per row and field. A null or
        // unrecognised object still registers the name with no columns and no rows, so {{^name}}
        // shows.
        if (mo->indexOfMethod("fields()") >= 0 && mo->indexOfMethod("recordCount()") >= 0
            && mo->indexOfMethod("value(int,QString)") >= 0) {
            int count = 0;
            QMetaObject::invokeMethod(obj, "fields", Qt::DirectConnection, Q_RETURN_ARG(QStringList, columns));
            QMetaObject::invokeMethod(obj, "recordCount", Qt::DirectConnection, Q_RETURN_ARG(int, count));
            for (int r = 0; r < count; ++r) {
                QVariantList row;
                for (const QString &field : std::as_const(columns)) {
                    QVariant v;
                    QMetaObject::invokeMethod(obj, "value", Qt::DirectConnection, Q_RETURN_ARG(QVariant, v),
                                              Q_ARG(int, r), Q_ARG(QString, field));
                    row << v;
                }
                rows << row;
            }
        } else if (auto *model = qobject_cast<const QAbstractItemModel *>(table)) {
            for (int c = 0; c < model->columnCount(); ++c)
                columns << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            for (int r = 0; r < model->rowCount(); ++r) {
                QVariantList row;
                for (int c = 0; c < model->columnCount(); ++c)
                    row << model->data(model->index(r, c), Qt::EditRole);
                rows << row;
            }
        }
    }
    AddDataSet(name, columns, rows);
}

void TReport::ClearDataSets() { m_dataSets.clear(); }

void TReport::SetVariable(const QString &name, const QVariant &value)
{
    // Exact-case match; a repeated name replaces the value and keeps its position.
    for (auto &var : m_variables) {
        if (var.first == name) {
            var.second = value;
            return;
        }
    }
    m_variables.append({name, value});
}

void TReport::ClearVariables() { m_variables.clear(); }

QVariant TReport::Variable(const QString &name) const
{
    for (const auto &var : m_variables)
        if (var.first == name)
            return var.second;
    return {};
}

QString TReport::DocumentTitle() const
{
    // Order: an explicit title, then type and code joined (either may be empty; a type alone gives
    // just the type), then the template's <title>, then the file's base name.
    if (!m_documentTitle.trimmed().isEmpty())
        return m_documentTitle.trimmed();
    const QString kind = Variable(QStringLiteral("单据名称")).toString().trimmed();
    const QString code = Variable(QStringLiteral("单据编号")).toString().trimmed();
    if (!kind.isEmpty() || !code.isEmpty())
        return (kind + u' ' + code).trimmed();
    static const QRegularExpression titleTag(QStringLiteral("<title>([^<]*)</title>"), QRegularExpression::CaseInsensitiveOption);
    const QString own = titleTag.match(m_template).captured(1).trimmed();
    if (!own.isEmpty())
        return own;
    return QFileInfo(m_path).completeBaseName();
}

void TReport::SetVariableProvider(std::function<QVariant(const QString &)> provider)
{
    m_provider = std::move(provider);
}

void TReport::SetCompanyInfo(const QString &name, const QString &address, const QString &tel,
                             const QString &receiptLines)
{
    SetVariable(QStringLiteral("公司名称"), name);
    SetVariable(QStringLiteral("公司地址"), address);
    SetVariable(QStringLiteral("公司电话"), tel);
    SetVariable(QStringLiteral("小票附言"), receiptLines.trimmed());
}

void TReport::SetCompanyInfo(const RowSet &companyInfo)
{
    // An empty row set clears all four variables to empty strings, which toData turns false so
    // their sections hide.
    if (companyInfo.isEmpty()) {
        SetCompanyInfo(QString(), QString(), QString(), QString());
        return;
    }
    SetCompanyInfo(companyInfo.text(0, QStringLiteral("companyname")),
                   companyInfo.text(0, QStringLiteral("address")),
                   companyInfo.text(0, QStringLiteral("tel")),
                   companyInfo.text(0, QStringLiteral("receiptlines")));
}

TReportResult TReport::Render() const
{
    // A load error is reported before any parsing, with no line.
    if (!m_loadError.isEmpty())
        return {QString(), m_loadError, 0};

    const std::string text = utf8(m_template);
    mu::mustache tmpl{text};
    // Parse errors are caught before any data is built.
    if (!tmpl.is_valid())
        return syntaxError(tmpl.error_message(), text);
    // Replaces the library's default escaping so line breaks in values become <br/>.
    tmpl.set_custom_escape(&escapeHtml);

    // Gathered once. The names add template spellings to row and sum keys and decide which
    // computed values to build.
    const QStringList tags = tagNames(m_template);
    // Lookups try the exact name first, then the first case-insensitive match.
    auto findSet = [&](const QString &n) -> const DataSet * {
        for (const DataSet &ds : m_dataSets)
            if (ds.name == n)
                return &ds;
        for (const DataSet &ds : m_dataSets)
            if (ds.name.compare(n, Qt::CaseInsensitive) == 0)
                return &ds;
        return nullptr;
    };
    auto findVar = [&](const QString &n) -> const QVariant * {
        for (const auto &var : m_variables)
            if (var.first == n)
                return &var.second;
        for (const auto &var : m_variables)
            if (var.first.compare(n, Qt::CaseInsensitive) == 0)
                return &var.second;
        return nullptr;
    };
    // True for a column of any data set, so the provider is never asked for a name that rows
    // answer.
    auto isColumn = [&](const QString &n) {
        for (const DataSet &ds : m_dataSets)
            for (const QString &c : ds.columns)
                if (c.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    };
    // A row answers to its column names as given, in lower case and as the template spells them.
    auto rowsOf = [&](const DataSet &ds) {
        // Keys per column are computed once per set. For a column "NMoney" used as "nMoney", a row
        // answers to "NMoney", "nmoney" and "nMoney".
        QList<std::vector<std::string>> keys;
        for (const QString &c : ds.columns) {
            QStringList names{c, c.toLower()};
            for (const QString &t : tags)
                if (t.compare(c, Qt::CaseInsensitive) == 0)
                    names << t;
            names.removeDuplicates();
            std::vector<std::string> k;
            for (const QString &n : std::as_const(names))
                k.push_back(utf8(n));
            keys << k;
        }
        mu::data list{mu::data::type::list};
        for (qsizetype r = 0; r < ds.rows.size(); ++r) {
            mu::data row;
            const QVariantList &values = ds.rows[r];
            for (qsizetype c = 0; c < ds.columns.size(); ++c) {
                // A row shorter than the column list gives invalid values for the missing columns,
                // which become false.
                const mu::data value = toData(c < values.size() ? values[c] : QVariant());
                for (const std::string &k : keys[c])
                    row.set(k, value);
            }
            // _index counts from 1. In a one-row set, _first and _last are both true.
            row.set(utf8(IndexName), mu::data(std::to_string(r + 1)));
            row.set("_first", mu::data(r == 0));
            row.set("_last", mu::data(r + 1 == ds.rows.size()));
            list << row;
        }
        return list;
    };

    mu::data root;
    root.set(utf8(MoneyHelper), formatHelper(true));
    root.set(utf8(QtyHelper), formatHelper(false));
    root.set(utf8(TimeHelper), timeHelper());
    // Variables and data sets are bound under their own spellings here; the tag loop below adds
    // the other spellings the template uses.
    for (const auto &var : m_variables)
        root.set(utf8(var.first), toData(var.second));
    for (const DataSet &ds : m_dataSets)
        root.set(utf8(ds.name), rowsOf(ds));
    // Totals of a data set: {{<set>_count}} and {{<set>_sum.<column>}}, exact to 1/10000.
    auto sumsOf = [&](const DataSet &ds) {
        mu::data sums;
        for (qsizetype c = 0; c < ds.columns.size(); ++c) {
            // Sums accumulate as Money, so totals keep the exactness Money gives, not float
            // rounding. Besides the column name and its lower case, each key adds the spelling
            // written after the dot, so "list_sum.NMoney" finds the column "nmoney".
            Money total;
            for (const QVariantList &row : ds.rows)
                if (c < row.size())
                    total += Money::fromVariant(row[c]);
            const mu::data value(utf8(total.toString()));
            QStringList names{ds.columns[c], ds.columns[c].toLower()};
            for (const QString &t : tags) {
                const qsizetype dot = t.indexOf(u'.');
                if (dot > 0 && t.mid(dot + 1).compare(ds.columns[c], Qt::CaseInsensitive) == 0)
                    names << t.mid(dot + 1);
            }
            names.removeDuplicates();
            for (const QString &n : std::as_const(names))
                sums.set(utf8(n), value);
        }
        return sums;
    };
    // Each size variant used is a separate root key. A zero size such as "_barcode_0x20" is not
    // bound.
    for (const QString &tag : tags) {
        const auto m = barcodeTagRe().match(tag);
        if (!m.hasMatch())
            continue;
        const bool sized = !m.captured(1).isEmpty();
        const double w = sized ? m.captured(1).toDouble() : DefaultBarcodeWidthMm;
        const double h = sized ? m.captured(2).toDouble() : DefaultBarcodeHeightMm;
        if (w > 0 && h > 0)
            root.set(utf8(tag), barcodeHelper(w, h));
    }
    static const QString SumSuffix = QStringLiteral("_sum");
    static const QString CountSuffix = QStringLiteral("_count");
    QStringList sumPrefixes;
    // Each tag is resolved in order: reserved names, group views, data sets under another
    // spelling, sums, counts, variables, and finally the provider.
    for (const QString &tag : tags) {
        static const QStringList rowFlags{QStringLiteral("_first"), QStringLiteral("_last"), QStringLiteral("_blank"),
                                          QStringLiteral("_cells"), QStringLiteral("_more")};
        if (tag == MoneyHelper || tag == QtyHelper || tag == TimeHelper || tag == IndexName || rowFlags.contains(tag)
            || barcodeTagRe().match(tag).hasMatch())
            continue;
        // When no set matches the group prefix, the tag falls through to the later lookups, so a
        // variable named like "x_by2" still resolves.
        if (const auto g = groupTagRe().match(tag); g.hasMatch() && g.captured(2).toInt() > 0) {
            if (const DataSet *ds = findSet(g.captured(1))) {
                const int n = g.captured(2).toInt();
                const mu::data rows = rowsOf(*ds);
                mu::data groups{mu::data::type::list};
                const auto &list = rows.list_value();
                mu::data blank;
                blank.set("_blank", mu::data(true));
                // Example: 7 rows with N = 3 give groups starting at rows 0, 3 and 6. The last
                // group holds row 6 and two blank cells. _more is true in the first two cells of
                // each group, blanks included, and false in the third.
                for (size_t at = 0; at < list.size(); at += size_t(n)) {
                    mu::data cells{mu::data::type::list};
                    for (size_t i = at; i < at + size_t(n); ++i) {
                        mu::data cell(i < list.size() ? list[i] : blank);
                        cell.set("_more", mu::data(i + 1 < at + size_t(n)));
                        cells << cell;
                    }
                    mu::data group;
                    group.set("_cells", cells);
                    groups << group;
                }
                root.set(utf8(tag), groups);
                continue;
            }
        }
        if (const DataSet *ds = findSet(tag)) {
            // The exact name was already bound above; only another spelling needs its own copy.
            if (ds->name != tag)
                root.set(utf8(tag), rowsOf(*ds));
            continue;
        }
        // The prefix is everything before the first dot: "List_SUM.nmoney" gives the prefix
        // "List_SUM" and the set "List". Sums are built once per prefix spelling; an unknown set
        // falls through.
        if (const qsizetype dot = tag.indexOf(u'.'); dot > 0) {
            const QString prefix = tag.left(dot);
            if (prefix.endsWith(SumSuffix, Qt::CaseInsensitive)) {
                if (const DataSet *ds = findSet(prefix.chopped(SumSuffix.size()))) {
                    if (!sumPrefixes.contains(prefix)) {
                        sumPrefixes << prefix;
                        root.set(utf8(prefix), sumsOf(*ds));
                    }
                    continue;
                }
            }
        }
        if (tag.endsWith(CountSuffix, Qt::CaseInsensitive)) {
            if (const DataSet *ds = findSet(tag.chopped(CountSuffix.size()))) {
                // "list_count" gives the row count as text, "0" for an empty set.
                root.set(utf8(tag), mu::data(std::to_string(ds->rows.size())));
                continue;
            }
        }
        // Exact variable names are already bound; this adds the case-insensitive spellings.
        if (const QVariant *v = findVar(tag)) {
            root.set(utf8(tag), toData(*v));
            continue;
        }
        if (isColumn(tag) || !m_provider)
            continue;
        // The provider is asked only for names nothing above answers. An invalid result leaves the
        // name unbound, so the tag renders empty.
        const QVariant v = m_provider(tag);
        if (v.isValid())
            root.set(utf8(tag), toData(v));
    }

    const std::string out = tmpl.render(root);
    // Rendering can fail as well, so validity is checked again and reported the same way.
    if (!tmpl.is_valid())
        return syntaxError(tmpl.error_message(), text);
    return {QString::fromStdString(out), QString(), 0};
}

QString TReport::ErrorPageHtml(const QString &templatePath, const TReportResult &error,
                               const QString &templateText)
{
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>报表模板有错误</title></head>"
        "<body style=\"font-size:11pt\">"
        "<h2 style=\"color:#c00000\">报表模板有错误</h2>");
    // Every inserted text is HTML-escaped, the path in the platform's native separators.
    if (!templatePath.isEmpty())
        html += QStringLiteral("<p>模板文件：%1</p>").arg(htmlEscaped(QDir::toNativeSeparators(templatePath)));
    if (error.line > 0)
        html += QStringLiteral("<p style=\"color:#c00000\"><b>第 %1 行：</b>%2</p>")
                    .arg(error.line).arg(htmlEscaped(error.error));
    else
        html += QStringLiteral("<p style=\"color:#c00000\"><b>%1</b></p>").arg(htmlEscaped(error.error));

    if (error.line > 0) {
        const QStringList lines = templateText.split(u'\n');
        const int from = std::max(1, error.line - 3);
        const int to = std::min(int(lines.size()), error.line + 3);
        html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
                               "style=\"border:1px solid #999; font-family:monospace; font-size:9pt\">");
        for (int n = from; n <= to; ++n) {
            QString line = lines[n - 1];
            // '\r' from CRLF files is removed, and spaces become &nbsp; so indentation survives.
            line.remove(u'\r');
            html += QStringLiteral("<tr%1><td align=\"right\" width=\"40\">%2</td><td>%3</td></tr>")
                        .arg(n == error.line ? QStringLiteral(" style=\"background-color:#ffd8d8\"") : QString())
                        .arg(n)
                        .arg(htmlEscaped(line).replace(u' ', QStringLiteral("&nbsp;")));
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("<p>请用“设计报表”修改模板后再打印。</p></body></html>");
    return html;
}

QString TReport::PageHtml() const
{
    const TReportResult r = Render();
    // Renders again on every call.
    return r.ok() ? r.html : ErrorPageHtml(m_path, r, m_template);
}

TReportPage TReport::PageSetup() const
{
    // The template is rendered only to choose: the error page gets the default A4 set-up, not the
    // broken template's.
    return Render().ok() ? TReportPage::fromTemplate(m_template) : TReportPage();
}
