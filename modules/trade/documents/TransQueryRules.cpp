/*
 * Builds the SQL behind the purchase and sale document query and runs the removal of one stored
 * document. transDocsWhere turns a TTransFilter into conditions plus named arguments.
 * transDocsSelect, QueryTransDocs, QueryTransDocsAfter and TransDocsSummary all build on it, so
 * the list, its keyset pages and its footer always cover the same documents. The lookup, line,
 * money and print helpers each read one document's side tables. RemoveTransDocument makes all its
 * checks first, then reverses stock, points and stored value inside one TransGuard, and commits
 * only at the end.
 */
#include "TransQueryRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pRefusal.h"
#include "pSearch.h"
#include "pSearchIndex.h"
#include "pWorkContext.h"

#include <QMap>

namespace {

// The family decides the partner table, its key column and the type prefix everywhere below; any
// value other than Sale is treated as a purchase.
bool IsSale(TTransFamily f)
{
    return f == TTransFamily::Sale;
}

QString PartnerTable(TTransFamily f)
{
    return IsSale(f) ? QStringLiteral("memberinfo") : QStringLiteral("supplierinfo");
}

QString PartnerKey(TTransFamily f)
{
    return IsSale(f) ? QStringLiteral("memid") : QStringLiteral("supplierid");
}

// Gives the same ten-character day form that left(transdate,10) cuts from a stored date, so the
// two compare as text.
QString DayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString FamilyPrefix(TTransFamily family)
{
    return IsSale(family) ? QStringLiteral("销售") : QStringLiteral("采购");
}

// Purchase is tested first, but the two prefixes cannot both match one text. A text with neither
// prefix gives nullopt, which RemoveTransDocument turns into a refusal.
std::optional<TTransFamily> FamilyOfType(const QString &transType)
{
    if (transType.startsWith(FamilyPrefix(TTransFamily::Purchase)))
        return TTransFamily::Purchase;
    if (transType.startsWith(FamilyPrefix(TTransFamily::Sale)))
        return TTransFamily::Sale;
    return std::nullopt;
}

namespace {

// The conditions of the document list on transinfo T1 (after its "where"), with their values.
QString transDocsWhere(const TTransFilter &f, SqlArgs &args)
{
    // Only the first ten characters of transdate are compared. A document written late on the To
    // day still matches, because its time part is cut off before the <= test.
    QString sql = QStringLiteral("left(T1.transdate,10)>=:d1 and left(T1.transdate,10)<=:d2");
    args.add(QStringLiteral("d1"), DayText(f.From));
    args.add(QStringLiteral("d2"), DayText(f.To));
    const QString type = f.TransType.trimmed();
    // An empty or whitespace-only choice, or the all-types entry, widens the list to every type
    // starting with the family prefix; any other text must match exactly.
    if (type.isEmpty() || type == QStringLiteral("所有")) {
        sql += QStringLiteral(" and T1.transtype starting with :ty");
        args.add(QStringLiteral("ty"), FamilyPrefix(f.Family));
    } else {
        sql += QStringLiteral(" and T1.transtype=:ty");
        args.add(QStringLiteral("ty"), type);
    }
    // An empty partner or shop id adds no condition at all, rather than matching empty column
    // values.
    if (!f.PartnerID.isEmpty()) {
        sql += QStringLiteral(" and T1.csid=:cs");
        args.add(QStringLiteral("cs"), f.PartnerID);
    }
    // The trimmed code text goes through ContainsPattern and LikeCondition and is bound as tc, so
    // it is never spliced into the statement.
    if (!f.CodeText.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + LikeCondition(QStringLiteral("T1.transcode"), QStringLiteral("tc"));
        args.add(QStringLiteral("tc"), ContainsPattern(f.CodeText.trimmed()));
    }
    if (!f.ShopID.isEmpty()) {
        sql += QStringLiteral(" and T1.storageid=:sg");
        args.add(QStringLiteral("sg"), f.ShopID);
    }
    return sql;
}

// The document list's statement up to its order: names joined from the side, so a document
// stays findable (and removable) after its staff member, partner or operator row was deleted.
QString transDocsSelect(const TTransFilter &f, SqlArgs &args)
{
    // All the joins are left joins; a missing partner, storage, operator or staff row gives null
    // names, and the document is still listed.
    const bool sale = IsSale(f.Family);
    // %1 picks the partner's name column and %2 adds the member points column for sales only. %3
    // and %4 are the partner table and its key, so a supplier list has no integral column.
    return QStringLiteral(
               "select T1.*,T2.storage,T3.%1 as csname,T4.opername,T5.staffname,"
               "(T1.transmoney - T1.paidmoney - T1.offersmoney) as qkmoney,T3.tel,T3.address%2 "
               "from transinfo T1 left join storageinfo T2 on T1.storageid=T2.storageid "
               "left join %3 T3 on T1.csid=T3.%4 "
               "left join operinfo T4 on T1.operid=T4.operid "
               "left join staffinfo T5 on T1.staffid=T5.staffid where ")
               .arg(sale ? QStringLiteral("memname") : QStringLiteral("supplier"),
                    sale ? QStringLiteral(",T3.integral") : QString(), PartnerTable(f.Family), PartnerKey(f.Family))
        + transDocsWhere(f, args);
}

// Newest first; the code makes the order total, so pages neither repeat nor skip a document.
const QString TransDocsOrder = QStringLiteral(" order by T1.transdate desc,T1.transcode desc");

} // namespace

// The filter's arguments are collected while the statement is built, and the same SqlArgs goes to
// the query. The page clause comes after the total order, so each page is a stable slice.
RowSet QueryTransDocs(TDBOperator &db, const TTransFilter &f, const TRowPage &page)
{
    SqlArgs args;
    const QString sql = transDocsSelect(f, args) + TransDocsOrder + page.Clause();
    return db.Query(sql, args);
}

// This is a keyset read: instead of an offset, it asks for rows that sort strictly after the given
// (transdate, transcode) pair in the descending order. If the last shown document has date D and
// code C, the next rows have a date before D, or date D with a code below C.
RowSet QueryTransDocsAfter(TDBOperator &db, const TTransFilter &f, const TTransDocKey &after, int limit)
{
    SqlArgs args;
    QString sql = transDocsSelect(f, args);
    // "transdate <= :ad" lets the engine start walking the descending index at that document
    // instead of counting its way down from the newest.
    sql += QStringLiteral(" and T1.transdate<=:ad and (T1.transdate<:ad or T1.transcode<:ac)");
    // These values are compared as stored, so the key must come from the same columns of a row
    // already read, as lastDoc supplies.
    args.add(QStringLiteral("ad"), after.TransDate);
    args.add(QStringLiteral("ac"), after.TransCode);
    // The offset is 0 because the keyset condition already skips everything read before; only the
    // limit bounds the page.
    sql += TransDocsOrder + TRowPage{0, limit}.Clause();
    return db.Query(sql, args);
}

// Uses the same conditions as the list but no joins, since the footer needs only transinfo
// amounts. The counts therefore match even when a joined name row is missing.
TTransDocsSummary TransDocsSummary(TDBOperator &db, const TTransFilter &f)
{
    SqlArgs args;
    // coalesce turns the sums of an empty match into 0 instead of null, so an empty period gives a
    // zero footer rather than unreadable values.
    const RowSet rs = db.Query(QStringLiteral("select count(*),coalesce(sum(T1.transmoney),0),coalesce(sum(T1.paidmoney),0),"
                                              "coalesce(sum(T1.offersmoney),0),"
                                              "coalesce(sum(T1.transmoney - T1.paidmoney - T1.offersmoney),0) "
                                              "from transinfo T1 where ")
                                   + transDocsWhere(f, args),
                               args);
    TTransDocsSummary s;
    // If no row comes back at all, the default-constructed summary (count 0, zero money) is
    // returned.
    if (rs.isEmpty())
        return s;
    const QVariantList &r = rs.rows.constFirst();
    s.Count = r.at(0).toInt();
    s.TransMoney = Money::fromVariant(r.at(1));
    s.PaidMoney = Money::fromVariant(r.at(2));
    s.OffersMoney = Money::fromVariant(r.at(3));
    s.QkMoney = Money::fromVariant(r.at(4));
    return s;
}

// Returns csid and csname under those names whichever table is read, so KeyNamePairs can read both
// families alike.
RowSet TransPartners(TDBOperator &db, TTransFamily family, const QString &text)
{
    const bool sale = IsSale(family);
    const QString t = text.trimmed();
    // For members, an empty text gives an empty result that still has the csid and csname columns,
    // instead of reading the whole member table.
    if (sale && t.isEmpty())
        return db.Query(QStringLiteral("select memid as csid,memname as csname from memberinfo where 1=0"));
    // If the search index is enabled and WithMemberIndex succeeds, the matching member ids (at
    // most MemberPartnerLimit) are read back by id. Otherwise control falls through to the LIKE
    // statement below.
    if (sale && SearchIndexEnabled()) {
        QStringList ids;
        if (WithMemberIndex(db, [&](const TMemberIndex &ix) {
                ids = ix.Find(t, {TMemberIndex::MemID, TMemberIndex::MemName, TMemberIndex::SimpleCode, TMemberIndex::Tel},
                              {true, true}, {}, 0, MemberPartnerLimit);
            }))
            return RowsByIds(db, QStringLiteral("select memid as csid,memname as csname"),
                             QStringLiteral("from memberinfo where "), QStringLiteral("memid"), ids);
    }
    // Only the member statement is capped with "first"; the supplier statement reads every
    // matching row.
    QString sql = sale ? QStringLiteral("select first %1 memid as csid,memname as csname from memberinfo").arg(MemberPartnerLimit)
                       : QStringLiteral("select supplierid as csid,supplier as csname from supplierinfo");
    // An empty text can only reach this point for suppliers, since the member case returned above;
    // every supplier is then listed by id.
    if (t.isEmpty())
        return db.Query(sql + QStringLiteral(" order by 1"), SqlArgs{});
    const QString id = sale ? QStringLiteral("memid") : QStringLiteral("supplierid");
    const QString name = sale ? QStringLiteral("memname") : QStringLiteral("supplier");
    // One bound pattern p serves every OR'd column, so the text is bound once. Members also match
    // on their telephone.
    sql += QStringLiteral(" where ") + LikeCondition(id, QStringLiteral("p")) + QStringLiteral(" or ")
           + LikeCondition(name, QStringLiteral("p")) + QStringLiteral(" or ")
           + LikeCondition(QStringLiteral("simplecode"), QStringLiteral("p"));
    if (sale)
        sql += QStringLiteral(" or ") + LikeCondition(QStringLiteral("tel"), QStringLiteral("p"));
    return db.Query(sql + QStringLiteral(" order by 1"), SqlArgs{{QStringLiteral("p"), ContainsPattern(t)}});
}

RowSet TransDocLines(TDBOperator &db, TTransFamily family, const QString &code, const QString &partnerID)
{
    // Only the sale statement joins clientgoodsinfo, keyed on both the goods and the member passed
    // as partnerID. An empty partnerID just leaves cgoodsid null. Lines come back in insertion
    // order by ID.
    if (IsSale(family))
        return db.Query(QStringLiteral(
                            "select T1.*,T2.goodsname,T4.unit,T4.spec,T4.barcode,T5.cgoodsid from transdetail T1 "
                            "left join goodsinfo T2 on T1.goodsid=T2.goodsid "
                            "left join goodsunitdetail T4 on T1.guincode=T4.guincode "
                            "left join clientgoodsinfo T5 on T5.goodsid=T1.goodsid and T5.memid=:cid "
                            "where T1.transcode=:tc order by T1.ID"),
                        SqlArgs{{QStringLiteral("tc"), code}, {QStringLiteral("cid"), partnerID}});
    return db.Query(QStringLiteral("select T1.*,T2.goodsname,T4.unit,T4.spec,T4.barcode from transdetail T1 "
                                   "left join goodsinfo T2 on T1.goodsid=T2.goodsid "
                                   "left join goodsunitdetail T4 on T1.guincode=T4.guincode "
                                   "where T1.transcode=:tc order by T1.ID"),
                    SqlArgs{{QStringLiteral("tc"), code}});
}

// Returns only the payment mode name and amount, one row per money line in ID order, for the
// printed forms.
RowSet TransModeMoney(TDBOperator &db, const QString &code)
{
    return db.Query(QStringLiteral("select t1.checkoutmoney,t2.checkoutname from transmoneylist t1 "
                                   "left join checkoutmodeinfo t2 on t1.checkoutid=t2.checkoutid "
                                   "where t1.transcode=:tc order by t1.ID"),
                    SqlArgs{{QStringLiteral("tc"), code}});
}

// Same join as TransModeMoney but returns every transmoneylist column, including paycode and
// eventdate, which the detail panel shows.
RowSet TransMoneyLines(TDBOperator &db, const QString &code)
{
    return db.Query(QStringLiteral("select t1.*,t2.checkoutname from transmoneylist t1 "
                                   "left join checkoutmodeinfo t2 on t1.checkoutid=t2.checkoutid "
                                   "where t1.transcode=:tc order by t1.ID"),
                    SqlArgs{{QStringLiteral("tc"), code}});
}

// Rows without the key or name column give whatever rows.text returns for them; the order of rows
// is kept.
QList<std::pair<QString, QString>> KeyNamePairs(const RowSet &rows, const QString &key, const QString &name)
{
    QList<std::pair<QString, QString>> l;
    for (int i = 0; i < rows.count(); ++i)
        l.append({rows.text(i, key), rows.text(i, name)});
    return l;
}

RowSet CompanyInfoRow(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from companyinfo"), SqlArgs{});
}

// Reads one row of a QueryTransDocs result, so the csname, tel, address, staffname and opername
// columns from that statement must be present.
QVariantMap TransDocPrintValues(TDBOperator &db, TTransFamily family, const RowSet &docs, int row)
{
    auto txt = [&](const char *f) { return docs.text(row, QString::fromLatin1(f)); };
    auto money = [&](const char *f) { return Money::fromVariant(docs.value(row, QString::fromLatin1(f))); };
    const QString csid = txt("csid");
    QVariantMap v;
    v[QStringLiteral("单据名称")] = txt("transtype");
    v[QStringLiteral("经办人")] = txt("staffname");
    v[QStringLiteral("操作员")] = txt("opername");
    v[QStringLiteral("会员名称")] = txt("csname");
    v[QStringLiteral("单据编号")] = txt("transcode");
    v[QStringLiteral("开单日期")] = txt("transdate");
    // Composed as "[csid] csname"; it is filled for both families, and each form template uses the
    // keys it needs.
    v[QStringLiteral("供货商")] = QStringLiteral("[%1] %2").arg(csid, txt("csname"));
    v[QStringLiteral("备注信息")] = txt("remark");
    v[QStringLiteral("联系电话")] = txt("tel");
    v[QStringLiteral("联系地址")] = txt("address");
    v[QStringLiteral("应收金额")] = QVariant::fromValue(money("transmoney"));
    v[QStringLiteral("支付金额")] = QVariant::fromValue(money("paidmoney"));
    v[QStringLiteral("优惠金额")] = QVariant::fromValue(money("offersmoney"));
    // This is the partner's running total across documents, read live from the database rather
    // than from the row, so it reflects removals and payments made since the list was read.
    v[QStringLiteral("累计欠款")] = QVariant::fromValue(IsSale(family) ? CustomerArrears(db, csid) : SupplierArrears(db, csid));
    // Computed the same way as the list's qkmoney column: amount minus (discount plus paid).
    v[QStringLiteral("本单欠款")] =
        QVariant::fromValue(money("transmoney") - (money("offersmoney") + money("paidmoney")));
    return v;
}

void RemoveTransDocument(TDBOperator &db, const TWorkContext &ctx, const QString &code, const QString &reason)
{
    // The reason is checked before the transaction opens, so an empty reason costs no database
    // work.
    if (reason.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请填写删除原因！"));
    // TransGuard is committed only on the last line; every throw after this point leaves it
    // uncommitted, so the work done so far is not kept.
    TransGuard tg(db);
    const RowSet head = db.Query(QStringLiteral("select transcode,transtype,csid,storageid from transinfo where transcode=:tc"),
                                 SqlArgs{{QStringLiteral("tc"), code}});
    if (head.isEmpty())
        throw TRefused(QStringLiteral("单据 %1 不存在，可能已被删除！").arg(code));
    // The type text stored on the document decides the family, not the screen's family, so a
    // purchase cannot be reversed with sale rules.
    const auto family = FamilyOfType(head.text(0, QStringLiteral("transtype")));
    if (!family)
        throw TRefused(QStringLiteral("单据 %1 不是采购或销售单据，不能在这里删除！").arg(code));
    const bool sale = IsSale(*family);
    const QString csid = head.text(0, QStringLiteral("csid"));
    const QString storage = head.text(0, QStringLiteral("storageid"));

    // Money lines of the document's own settlement carry no payment code; a line with one was
    // written by a later payment, whose record and balance change would be left dangling.
    const qint64 paid = db.Scalar(QStringLiteral("select count(*) from transmoneylist where transcode=:tc "
                                                 "and paycode is not null and paycode<>''"),
                                  SqlArgs{{QStringLiteral("tc"), code}})
                            .toLongLong();
    if (paid > 0)
        throw TRefused(QStringLiteral("该单据已有付款记录，不能删除！"));

    // Newest line first, so where one goods item has several lines the cost price the first
    // line found is the one left standing.
    const RowSet lines = db.Query(QStringLiteral("select goodsid,factnum,goodscost from transdetail where transcode=:tc "
                                                 "order by ID desc"),
                                  SqlArgs{{QStringLiteral("tc"), code}});
    // A document with no lines is refused before any stock or balance is touched.
    if (lines.isEmpty())
        throw TRefused(QStringLiteral("该单据下无任何明细记录，不能删除！"));
    for (int i = 0; i < lines.count(); ++i) {
        const QString gid = lines.text(i, QStringLiteral("goodsid"));
        const double fact = lines.value(i, QStringLiteral("factnum")).toDouble();
        // The stored quantity carries the document's sign: a purchase added it, a sale took it.
        db.Exec(QStringLiteral("update goodsstorageinfo set storagecount=storagecount+:n where goodsid=:g and storageid=:s"),
                SqlArgs{{QStringLiteral("n"), sale ? fact : -fact}, {QStringLiteral("g"), gid}, {QStringLiteral("s"), storage}});
        // Only purchases restore goodsinfo.costprice, from each line's own goodscost.
        if (!sale)
            db.Exec(QStringLiteral("update goodsinfo set costprice=:c where goodsid=:g"),
                    SqlArgs{{QStringLiteral("c"), Money::fromVariant(lines.value(i, QStringLiteral("goodscost")))},
                            {QStringLiteral("g"), gid}});
    }

    if (sale) {
        // Points are summed per member over every log row of this document, so several point
        // changes for one member are reversed in one update.
        const RowSet pts = db.Query(QStringLiteral("select memid,sum(mcintegral) as pts from mintegralchangelog "
                                                   "where mctranscode=:tc group by memid"),
                                    SqlArgs{{QStringLiteral("tc"), code}});
        for (int i = 0; i < pts.count(); ++i) {
            const QString mid = pts.text(i, QStringLiteral("memid"));
            db.Exec(QStringLiteral("update memberinfo set integral=integral-:p,totalintegral=totalintegral-:p where memid=:m"),
                    SqlArgs{{QStringLiteral("p"), pts.value(i, QStringLiteral("pts")).toLongLong()},
                            {QStringLiteral("m"), mid}});
            // Runs after the points are subtracted, so the level is judged on the reduced totals.
            UpgradeMemberLevel(db, mid);
        }
        if (!pts.isEmpty())
            db.Exec(QStringLiteral("delete from mintegralchangelog where mctranscode=:tc"), SqlArgs{{QStringLiteral("tc"), code}});
    }

    // The header and its lines go before the money checks; if a later check refuses, the
    // uncommitted transaction keeps them.
    db.Exec(QStringLiteral("delete from transinfo where transcode=:tc"), SqlArgs{{QStringLiteral("tc"), code}});
    db.Exec(QStringLiteral("delete from transdetail where transcode=:tc"), SqlArgs{{QStringLiteral("tc"), code}});

    // %1 and %2 are filled here; %3 is left for the later arg call, which puts the sign in front
    // of :bc.
    const QString partner = QStringLiteral("update %1 set balance=balance%3:bc where %2=:id")
                                .arg(PartnerTable(*family), PartnerKey(*family));
    // Change kept as stored value: its money line is filed under the deposit's code and
    // points back at the document.
    const RowSet deposits = db.Query(QStringLiteral("select transcode,checkoutmoney from transmoneylist where paycode=:tc"),
                                     SqlArgs{{QStringLiteral("tc"), code}});
    // Stored value the document was paid with goes back to the partner.
    const Money spent = Money::fromVariant(db.Scalar(QStringLiteral("select sum(checkoutmoney) from transmoneylist "
                                                                     "where transcode=:tc and checkoutid=:cid"),
                                                      SqlArgs{{QStringLiteral("tc"), code}, {QStringLiteral("cid"), QStringLiteral("02")}}));
    // Adds up every deposit made from this document's change, to test it against the balance
    // below.
    Money deposited;
    for (int i = 0; i < deposits.count(); ++i)
        deposited += Money::fromVariant(deposits.value(i, QStringLiteral("checkoutmoney")));
    // A deposit already spent may still be covered by the stored value the same removal gives
    // back: only a balance left negative by the whole removal is refused.
    if (!deposits.isEmpty()) {
        const QVariant balance = db.Scalar(QStringLiteral("select balance from %1 where %2=:id")
                                               .arg(PartnerTable(*family), PartnerKey(*family)),
                                           SqlArgs{{QStringLiteral("id"), csid}});
        // Example: balance 10, spent 20, deposits 25 gives 10 + 20 - 25 = 5, which is allowed;
        // with spent 0 it would be -15 and refused. A null balance (no partner row) skips the
        // test.
        if (!balance.isNull() && Money::fromVariant(balance) + spent - deposited < Money())
            throw TRefused(QStringLiteral("该单据的找零已转存为预付款并已被使用，不能删除！"));
    }
    for (int i = 0; i < deposits.count(); ++i) {
        // Each deposit is subtracted separately, and the fillmoneylog row filed under that
        // deposit's own code goes with it.
        db.Exec(partner.arg(QStringLiteral("-")),
                SqlArgs{{QStringLiteral("bc"), Money::fromVariant(deposits.value(i, QStringLiteral("checkoutmoney")))},
                        {QStringLiteral("id"), csid}});
        db.Exec(QStringLiteral("delete from fillmoneylog where fillcode=:fc"),
                SqlArgs{{QStringLiteral("fc"), deposits.text(i, QStringLiteral("transcode"))}});
    }
    // Stored value spent by the document is credited back in one update; nothing is executed when
    // it is zero.
    if (!spent.isZero())
        db.Exec(partner.arg(QStringLiteral("+")), SqlArgs{{QStringLiteral("bc"), spent}, {QStringLiteral("id"), csid}});

    // A single delete removes both the document's own money lines and the deposit lines that point
    // back at it through paycode.
    db.Exec(QStringLiteral("delete from transmoneylist where transcode=:tc or paycode=:tc"), SqlArgs{{QStringLiteral("tc"), code}});
    // The log line uses the trimmed reason and is written inside the same transaction, so it
    // exists only if the removal commits.
    WriteSysLog(db, ctx.OperID, QStringLiteral("删除单据，单据编号：%1,删除原因：%2").arg(code, reason.trimmed()));
    tg.commit();
}
