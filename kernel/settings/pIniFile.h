#pragma once

#include <QString>
#include <QStringList>

// A small reader/writer for files of "[section]" headers and "key=value" lines.
//
// QSettings is not used because the workstation settings file is shared with modules that expect
// it byte for byte as they wrote it: some key names end in a blank, Chinese text is stored as
// plain UTF-8, and comments, unknown keys and other sections must survive a save.
//
// Reading rules:
//  - a line's leading whitespace is ignored; lines starting with ';' or '#' are comments;
//  - the key is everything before the first '=', kept exactly (a trailing blank is part of it);
//  - the value is everything after the first '=', kept exactly;
//  - section and key names match without regard to case, as the format always has;
//  - when a key occurs twice, the first one counts.
// A UTF-8 byte order mark and CRLF line ends are accepted and kept when the file is written back.
//
// Writes change the copy in memory; UpdateFile() replaces the file atomically.
class TIniFile
{
public:
    // Reads the file if it exists; a missing file reads as empty.
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return FFileName; }

    // Discards the copy in memory and reads the file again. Returns false (and holds an empty
    // copy) when the file exists but cannot be read; a missing file is not an error.
    bool Reload();

    // Writes the copy in memory to the file; the old file stays intact if anything fails.
    bool UpdateFile();
    QString ErrorString() const { return FError; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // The numeric readers return def for a missing key and for text that is not a number
    // (surrounding blanks are tolerated).
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // Any non-zero integer is true.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // '.' is the decimal point whatever the locale; infinities and NaN count as not a number.
    double ReadFloat(const QString &section, const QString &key, double def) const;

    // Line breaks inside a value would split it into lines of their own, so they become blanks.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value); // "1" or "0"
    void WriteFloat(const QString &section, const QString &key, double value); // shortest, '.'

private:
    struct Range
    {
        qsizetype begin = -1; // first line after the header (0 for lines before any header)
        qsizetype end = -1;   // one past the last line of the section
    };
    Range findSection(const QString &section) const;
    qsizetype findKey(const Range &range, const QString &key, QString *value) const;

    QString FFileName;
    QStringList FLines; // without line ends
    bool FHasBom = false;
    bool FCrLf = false;
    QString FError;
};
