/*
 * Builds the LIKE patterns and conditions for searches: the escaped forms pair EscapeLike's
 * backslash with LikeCondition's "escape '\'", while TypedPattern and TypedLikeCondition keep the
 * operator's own wildcards and name no escape character.
 */
#include "pSearch.h"

QString EscapeLike(const QString &text)
{
    QString out;
    // The text is cut before escaping, so the result holds at most 2 * MaxSearchText characters;
    // 1000 underscores become 2000, and ContainsPattern's two '%' make the 2002 that LikeCondition
    // casts to.
    const QString cut = text.left(MaxSearchText);
    out.reserve(cut.size() + 4);
    for (const QChar c : cut) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString ContainsPattern(const QString &text, SearchCase c)
{
    const QString e = EscapeLike(c == SearchCase::Upper ? text.toUpper() : text);
    return u'%' + e + u'%';
}

QString PrefixPattern(const QString &text, SearchCase c)
{
    return EscapeLike(c == SearchCase::Upper ? text.toUpper() : text) + u'%';
}

QString LikeCondition(const QString &column, const QString &param, SearchCase c)
{
    // An escaped text of MaxSearchText characters is at most twice as long, plus the two '%'.
    static const QString width = QString::number(2 * MaxSearchText + 2);
    const QString col = c == SearchCase::Upper ? QStringLiteral("upper(%1)").arg(column) : column;
    return QStringLiteral("%1 like cast(:%2 as varchar(%3)) escape '\\'").arg(col, param, width);
}

QString TypedPattern(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("%") : text.left(MaxSearchText);
}

QString TypedLikeCondition(const QString &column, const QString &param)
{
    return QStringLiteral("%1 like cast(:%2 as varchar(%3))").arg(column, param, QString::number(MaxSearchText));
}
