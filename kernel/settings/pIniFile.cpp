/*
 * Keeps an INI file as its list of text lines, so that comments, blank lines and unknown lines
 * survive a rewrite untouched. Reload fills the list and notes a UTF-8 BOM and CRLF line ends;
 * every read finds its section and key again by scanning the lines; every write changes only the
 * list in memory. Nothing reaches the disk until UpdateFile, which writes the lines back with the
 * same BOM and line ends. Failures of loading or saving leave their text in FError.
 */
#include "pIniFile.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <utility>

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

QStringView withoutLeadingBlanks(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return QStringView(line).mid(i);
}

bool parseSectionHeader(const QString &line, QString *name)
{
    const QStringView text = withoutLeadingBlanks(line);
    if (!text.startsWith(u'['))
        return false;
    const qsizetype close = text.indexOf(u']');
    if (close < 0)
        return false;
    if (name)
        *name = text.mid(1, close - 1).trimmed().toString();
    return true;
}

bool parseEntry(const QString &line, QStringView *key, QStringView *value)
{
    const QStringView text = withoutLeadingBlanks(line);
    if (text.isEmpty() || text.front() == u';' || text.front() == u'#' || text.front() == u'[')
        return false;
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return false;
    *key = text.left(eq);
    *value = text.mid(eq + 1);
    return true;
}

QString entryLine(const QString &key, const QString &value)
{
    return key + u'=' + value;
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : FFileName(std::move(fileName))
{
    Reload();
}

// A missing file is not an error: it gives an empty list, and the first UpdateFile creates it.
bool TIniFile::Reload()
{
    FLines.clear();
    FHasBom = false;
    FCrLf = false;
    FError.clear();

    QFile file(FFileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        FError = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(Utf8Bom)) {
        FHasBom = true;
        bytes.remove(0, 3);
    }
    // One CRLF anywhere makes every line end CRLF when the file is written back.
    FCrLf = bytes.contains("\r\n");

    const QString text = QString::fromUtf8(bytes);
    FLines = text.split(u'\n');
    // "a=1\n" splits into "a=1" and "", so the empty tail is dropped; an empty file leaves no
    // lines at all.
    if (!FLines.isEmpty() && FLines.last().isEmpty())
        FLines.removeLast(); // the final line end does not start another line
    for (QString &line : FLines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return true;
}

bool TIniFile::UpdateFile()
{
    FError.clear();
    const QLatin1StringView eol(FCrLf ? "\r\n" : "\n");
    QByteArray bytes;
    if (FHasBom)
        bytes += Utf8Bom;
    for (const QString &line : std::as_const(FLines)) {
        bytes += line.toUtf8();
        bytes += eol.latin1();
    }

    // QSaveFile writes a temporary file and replaces the old one only on commit, so a failed write
    // leaves the previous file whole.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        FError = file.errorString();
        return false;
    }
    return true;
}

// The range runs from the line after the first header matching case-insensitively up to the next
// header or the end of the file. With "[A]","x=1","[B]","y=2", section "B" gives begin 3, end 4.
// An empty section name means the lines before the first header; begin -1 means no such section.
TIniFile::Range TIniFile::findSection(const QString &section) const
{
    Range range;
    QString name;
    if (section.isEmpty())
        range.begin = 0; // keys written before any header
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        if (!parseSectionHeader(FLines.at(i), &name))
            continue;
        if (range.begin >= 0) {
            range.end = i;
            return range;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            range.begin = i + 1;
    }
    if (range.begin >= 0)
        range.end = FLines.size();
    return range;
}

// Returns the line of the first key in the range that matches without letter case, or -1.
qsizetype TIniFile::findKey(const Range &range, const QString &key, QString *value) const
{
    QStringView k, v;
    for (qsizetype i = range.begin; i < range.end; ++i) {
        if (parseEntry(FLines.at(i), &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            if (value)
                *value = v.toString();
            return i;
        }
    }
    return -1;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section).begin >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Range range = findSection(section);
    return range.begin >= 0 && findKey(range, key, nullptr) >= 0;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Range range = findSection(section);
    QString value;
    if (range.begin < 0 || findKey(range, key, &value) < 0)
        return def;
    return value;
}

// Only a plain decimal number counts: " 12 " gives 12, while "0x1F", "" or a missing key give def.
int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : def;
}

// Any non-zero integer is true; text such as "true" is no integer and gives def.
bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "inf" and "nan" parse but are refused, so def comes back.
    return ok && std::isfinite(value) ? value : def;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Line breaks become spaces so the value stays on its own line: "a\r\nb" becomes "a b", with
    // one space since CRLF is replaced first.
    QString flat = value;
    flat.replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
    flat.replace(u'\r', u' ');
    flat.replace(u'\n', u' ');
    const QString line = entryLine(key, flat);

    const Range range = findSection(section);
    // A section not found is appended at the end, after a blank line unless the last line is
    // already blank.
    if (range.begin < 0) {
        if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty())
            FLines.append(QString());
        FLines.append(u'[' + section + u']');
        FLines.append(line);
        return;
    }
    const qsizetype at = findKey(range, key, nullptr);
    if (at >= 0) {
        FLines[at] = line;
        return;
    }
    // A new key goes after the section's last key, ahead of blank lines that separate sections.
    qsizetype insertAt = range.begin;
    QStringView k, v;
    for (qsizetype i = range.begin; i < range.end; ++i) {
        if (parseEntry(FLines.at(i), &k, &v))
            insertAt = i + 1;
    }
    FLines.insert(insertAt, line);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}
