#pragma once
// The one rule for a contains-search: what the operator typed is found literally anywhere in
// the column. '%', '_' and '\' lose their wildcard meaning, the text is upper-cased where the
// column is compared upper-cased, and the parameter is cast wide enough that a long text is
// searched (or simply not found) instead of failing with a truncation error.
//
//     const QString sql = "select ... where " + LikeCondition("T1.goodsname", "p") + " or "
//                         + LikeCondition("T1.goodsid", "p");
//     db.Query(sql, SqlArgs{{"p", ContainsPattern(text)}});
#include <QString>

enum class SearchCase {
    Upper, // the column is compared as upper(column): the pattern is upper-cased too
    Exact, // the column is compared as stored
};

// Longest search text that is searched; ContainsPattern cuts longer input to this length, so
// a pasted document never reaches the engine. It is longer than any column a search reads
// (the event log's 1000 characters), so whatever fits in a row can be found whole.
inline constexpr int MaxSearchText = 1000;

// The text with '\', '%' and '_' escaped by '\'.
QString EscapeLike(const QString &text);
// "%" + escaped text + "%", upper-cased for SearchCase::Upper. An empty text gives "%%",
// which matches every non-null value.
QString ContainsPattern(const QString &text, SearchCase c = SearchCase::Upper);
// escaped text + "%": a starts-with search.
QString PrefixPattern(const QString &text, SearchCase c = SearchCase::Upper);
// "upper(column) like cast(:param as varchar(2002)) escape '\'" (without upper() for Exact):
// wide enough for the longest escaped pattern, whatever the column's own width.
QString LikeCondition(const QString &column, const QString &param, SearchCase c = SearchCase::Upper);

// Where the operator's own wildcards are the search (a list that finds a partner only by its
// whole number or name unless "%" is typed around a part): the text as typed, cut to
// MaxSearchText; a blank text gives "%", which finds every row.
QString TypedPattern(const QString &text);
// "column like cast(:param as varchar(MaxSearchText))": no escape character, and the parameter
// wider than any column, so a long text is simply not found instead of failing.
QString TypedLikeCondition(const QString &column, const QString &param);
