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

// Longest search text a box accepts; longer input is cut to this length by the boxes and by
// ContainsPattern, so a pasted paragraph never reaches the engine.
inline constexpr int MaxSearchText = 100;

// The text with '\', '%' and '_' escaped by '\'.
QString EscapeLike(const QString &text);
// "%" + escaped text + "%", upper-cased for SearchCase::Upper. An empty text gives "%%",
// which matches every non-null value.
QString ContainsPattern(const QString &text, SearchCase c = SearchCase::Upper);
// escaped text + "%": a starts-with search.
QString PrefixPattern(const QString &text, SearchCase c = SearchCase::Upper);
// "upper(column) like cast(:param as varchar(400)) escape '\'" (without upper() for Exact).
QString LikeCondition(const QString &column, const QString &param, SearchCase c = SearchCase::Upper);
