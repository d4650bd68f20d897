/*
 * Lists the label layouts, searches goods to label, and turns the operator's selection into the
 * rows a template prints. LabelCandidates returns columns under the names LabelFields lists.
 * LabelPrintRows reads those fields from the selection and repeats some of them under the alias
 * names the templates use.
 */
#include "LabelRules.h"

#include "pDBOperator.h"
#include "pSearch.h"

const QList<TLabelLayout> &LabelLayouts()
{
    static const QList<TLabelLayout> layouts{
        {QStringLiteral("barcode"), QStringLiteral("条码标签 40×30mm")},
        {QStringLiteral("shelflabel"), QStringLiteral("货架标签 A4 3×8")},
    };
    return layouts;
}

RowSet LabelCandidates(TDBOperator &db, const QString &text, const QString &categoryID, const TRowPage &page)
{
    // The text is matched as a contains-pattern against the number, barcode and simple code. The
    // category is matched as an exact prefix, so sub-categories are included. Both joins are
    // inner, so stopped goods and goods lacking a category row or a base unit are left out.
    const QString sql =
        QStringLiteral("select T1.goodsid,T1.goodsname,t2.category,T4.unit,T4.barcode,T4.spec,T4.saleprice1,"
                       "T4.saleprice2,T4.saleprice3,T4.saleprice4,T1.placeoforigin "
                       "from goodsinfo T1 join goodscategory t2 on T1.categoryid=t2.categoryid "
                       "join goodsunitdetail T4 on T1.goodsid=T4.goodsid and T4.isbase=1 "
                       "where T1.isstop=0 and (")
        + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T4.barcode"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p")) + QStringLiteral(") and ")
        + LikeCondition(QStringLiteral("T1.categoryid"), QStringLiteral("c"), SearchCase::Exact)
        + QStringLiteral(" order by T1.goodsid") + page.Clause();
    return db.Query(sql, SqlArgs{{"p", ContainsPattern(text.trimmed())},
                                 {"c", PrefixPattern(categoryID.trimmed(), SearchCase::Exact)}});
}

const QStringList &LabelFields()
{
    static const QStringList fields{
        QStringLiteral("category"),   QStringLiteral("goodsid"),    QStringLiteral("goodsname"),
        QStringLiteral("unit"),       QStringLiteral("spec"),       QStringLiteral("barcode"),
        QStringLiteral("saleprice1"), QStringLiteral("saleprice2"), QStringLiteral("saleprice3"),
        QStringLiteral("saleprice4"), QStringLiteral("placeoforigin")};
    return fields;
}

// Each selected row becomes one output row: the LabelFields values first, then the aliased values
// in the same order as the alias columns appended to out.columns, so every value lines up with its
// column name.
RowSet LabelPrintRows(const RowSet &selected)
{
    // The names templates of older label layouts ask for, each with the field it stands for.
    static const QList<std::pair<QString, QString>> aliases{
        {QStringLiteral("商品编码"), QStringLiteral("goodsid")}, {QStringLiteral("规格型号"), QStringLiteral("spec")},
        {QStringLiteral("单位"), QStringLiteral("unit")},         {QStringLiteral("产地"), QStringLiteral("placeoforigin")},
        {QStringLiteral("商品名称"), QStringLiteral("goodsname")}, {QStringLiteral("零售价"), QStringLiteral("saleprice1")}};
    RowSet out;
    out.columns = LabelFields();
    for (const auto &alias : aliases)
        out.columns << alias.first;
    for (int r = 0; r < selected.rows.size(); ++r) {
        QVariantList row;
        for (const QString &field : LabelFields())
            row << selected.value(r, field);
        for (const auto &alias : aliases)
            row << selected.value(r, alias.second);
        out.rows << row;
    }
    return out;
}
