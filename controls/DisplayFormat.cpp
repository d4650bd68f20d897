/*
 * Formats money, numbers and numeric text through spreadsheet-style patterns of up to three
 * ';'-separated sections (positive, negative, zero), each a run of 0 # . , placeholders between
 * literal text. A value becomes a Decimal of digit strings, is rounded half away from zero on
 * those strings and is laid out by the chosen section, so a double enters only through its 15
 * significant digits. PatternDecimals and SpreadsheetNumberFormat reuse the same section parsing.
 */
#include "DisplayFormat.h"
#include "Money.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// One parsed section: literal text before and after the placeholders, the integer zeros it forces,
// the decimals it forces and allows, and whether a comma before the point asks for grouping.
struct Section {
    QString prefix, suffix;
    bool hasDigits = false;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
    QString digits; // the placeholder run, kept for spreadsheet formats
};

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// Splits at ';' outside quotes, keeping the quotes for parseSection to strip. An empty pattern
// yields one empty section, so sections[0] always exists.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Section parseSection(const QString &text)
{
    Section s;
    // First pass: mark each character as literal or placeholder.
    QString literal;
    QList<QPair<QChar, bool>> chars; // character, is placeholder
    QChar quote;
    // Quoted characters are literal even when they look like placeholders; the quote marks
    // themselves are dropped.
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                chars.append({c, false});
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            chars.append({c, isPlaceholder(c)});
        }
    }
    int first = -1, last = -1;
    for (int i = 0; i < chars.size(); ++i) {
        if (chars[i].second) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section without placeholders is all literal, held in prefix; formatDecimal then shows only
    // that text, whatever the value.
    if (first < 0) {
        for (const auto &p : chars)
            s.prefix += p.first;
        return s;
    }
    s.hasDigits = true;
    for (int i = 0; i < first; ++i)
        s.prefix += chars[i].first;
    // Literals between placeholders do not stay in place: they are gathered and put ahead of the
    // trailing suffix.
    QString middleLiterals;
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = chars[i].first;
        if (!chars[i].second) {
            middleLiterals += c;
            continue;
        }
        s.digits += c;
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                s.thousands = true;
        } else if (afterPoint) {
            ++s.maxDec;
            if (c == u'0')
                s.minDec = s.maxDec;
        } else if (c == u'0') {
            ++s.minInt;
        }
    }
    s.suffix = middleLiterals;
    for (int i = last + 1; i < chars.size(); ++i)
        s.suffix += chars[i].first;
    return s;
}

// Adds one unit in the last place of a string of decimal digits.
QString incrementDigits(QString d)
{
    // Carries through trailing nines; an all-nines string grows by one digit, "999" becoming
    // "1000".
    int i = int(d.size()) - 1;
    while (i >= 0) {
        if (d[i] == u'9') {
            d[i] = u'0';
            --i;
        } else {
            d[i] = QChar(d[i].unicode() + 1);
            return d;
        }
    }
    return u'1' + d;
}

struct Decimal {
    bool negative = false;
    QString intDigits; // no sign, no leading zeros except a single "0"
    QString fracDigits;
    bool isZero() const
    {
        for (QChar c : intDigits + fracDigits)
            if (c != u'0')
                return false;
        return true;
    }
};

std::optional<Decimal> decimalFromText(const QString &text)
{
    // Takes an optional sign, digits and an optional fraction between blanks; text with no digits
    // at all ("", "-", ".") gives nullopt, as does any exponent.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    Decimal d;
    d.negative = m.captured(1) == u"-";
    d.intDigits = m.captured(2);
    d.fracDigits = m.captured(3);
    // Strips leading zeros, and ".5" gets the integer part "0".
    while (d.intDigits.size() > 1 && d.intDigits.startsWith(u'0'))
        d.intDigits.remove(0, 1);
    if (d.intDigits.isEmpty())
        d.intDigits = QStringLiteral("0");
    return d;
}

Decimal decimalFromDouble(double v)
{
    // Fifteen significant digits turn 0.1+0.2 into "0.3"; when that form has an exponent, a fixed
    // form with 10 decimals is used instead.
    QString t = QString::number(v, 'g', 15);
    if (t.contains(u'e') || t.contains(u'E'))
        t = QString::number(v, 'f', 10);
    return decimalFromText(t).value_or(Decimal{false, QStringLiteral("0"), {}});
}

// Rounds half away from zero to `places` decimals.
Decimal roundDecimal(Decimal d, int places)
{
    // Only the first dropped digit decides; rounding up increments the joined digits and splits
    // them again, so 9.995 to 2 places gives "999"+1 = "1000", then "10" and "00".
    if (d.fracDigits.size() <= places)
        return d;
    const bool up = d.fracDigits[places] >= u'5';
    d.fracDigits.truncate(places);
    if (up) {
        QString all = incrementDigits(d.intDigits + d.fracDigits);
        d.intDigits = all.left(all.size() - places);
        d.fracDigits = all.right(places);
    }
    return d;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString formatDecimal(const QString &pattern, Decimal d)
{
    const QStringList sections = splitSections(pattern);
    Section s = parseSection(sections[0]);
    // The rounded value decides the section, so -0.001 under "0.00" shows as "0.00".
    Decimal r = roundDecimal(d, s.hasDigits ? s.maxDec : 0);
    bool useMinus = r.negative && !r.isZero();
    // A non-empty negative section takes over with its own literals and no minus sign, re-rounding
    // to its decimals; an empty or missing one leaves the first section with a leading minus.
    if (useMinus && sections.size() >= 2 && !sections[1].isEmpty()) {
        s = parseSection(sections[1]);
        r = roundDecimal(d, s.hasDigits ? s.maxDec : 0);
        useMinus = false;
    } else if (r.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        s = parseSection(sections[2]);
        r = roundDecimal(d, s.hasDigits ? s.maxDec : 0);
        useMinus = false;
    }
    if (!s.hasDigits)
        return s.prefix;
    // Trailing zeros beyond minDec are dropped and missing ones added: under "0.00#", 2.5 shows
    // "2.50" and 2.125 shows "2.125".
    QString frac = r.fracDigits;
    while (frac.size() > s.minDec && frac.endsWith(u'0'))
        frac.chop(1);
    while (frac.size() < s.minDec)
        frac += u'0';
    // A zero integer part starts empty, so "#.00" shows 0.5 as ".50" while "0.00" pads it back to
    // "0.50".
    QString intPart = r.intDigits == u"0" ? QString() : r.intDigits;
    while (intPart.size() < s.minInt)
        intPart.prepend(u'0');
    if (s.thousands)
        intPart = groupThousands(intPart);
    QString num = intPart;
    if (!frac.isEmpty())
        num += u'.' + frac;
    // With no digits left on either side, as for 0 under "#", one "0" is shown.
    if (num.isEmpty())
        num = QStringLiteral("0");
    // As in the usual pattern rules, the minus goes in front of everything: "-￥3.50".
    return (useMinus ? QStringLiteral("-") : QString()) + s.prefix + num + s.suffix;
}

QString plainDouble(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

QString FormatMoney(const QString &pattern, const Money &value)
{
    // An empty pattern shows Money's own text; otherwise that text is parsed as a Decimal, so the
    // value never passes through a double.
    if (pattern.isEmpty())
        return value.toString();
    return formatDecimal(pattern, *decimalFromText(value.toString()));
}

QString FormatNumber(const QString &pattern, double value)
{
    // NaN and infinities show as empty text.
    if (!std::isfinite(value))
        return QString();
    if (pattern.isEmpty())
        return plainDouble(value);
    return formatDecimal(pattern, decimalFromDouble(value));
}

bool IsNumericValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.metaType() == QMetaType::fromType<Money>())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString FormatDisplay(const QString &pattern, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<Money>())
        return FormatMoney(pattern, value.value<Money>());
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatNumber(pattern, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers are formatted from their decimal text, not a double, so large 64-bit values
        // keep every digit.
        return pattern.isEmpty() ? value.toString()
                                 : formatDecimal(pattern, *decimalFromText(value.toString()));
    case QMetaType::QString:
        // Text is formatted only when a pattern is given and the whole string parses as a plain
        // decimal; otherwise it is shown as it stands.
        if (!pattern.isEmpty()) {
            if (const auto d = decimalFromText(value.toString()))
                return formatDecimal(pattern, *d);
        }
        return value.toString();
    default:
        return value.toString();
    }
}

void PatternDecimals(const QString &pattern, int *minDecimals, int *maxDecimals)
{
    // Only the first section is read, so decimals in the negative or zero sections do not change
    // the result.
    const Section s = parseSection(splitSections(pattern)[0]);
    if (minDecimals)
        *minDecimals = s.minDec;
    if (maxDecimals)
        *maxDecimals = s.maxDec;
}

QString SpreadsheetNumberFormat(const QString &pattern)
{
    // Literals are double-quoted with inner quotes backslash-escaped; an empty literal adds
    // nothing.
    auto quoted = [](const QString &t) {
        if (t.isEmpty())
            return QString();
        QString e = t;
        e.replace(u'"', QStringLiteral("\\\""));
        return u'"' + e + u'"';
    };
    QStringList out;
    // Each section is rebuilt as quoted prefix, the placeholder run as written and quoted suffix,
    // so literals from between placeholders land after the number here as well.
    for (const QString &sec : splitSections(pattern)) {
        const Section s = parseSection(sec);
        if (!s.hasDigits)
            out << quoted(s.prefix);
        else
            out << quoted(s.prefix) + s.digits + quoted(s.suffix);
    }
    return out.join(u';');
}
