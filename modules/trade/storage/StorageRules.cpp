/*
 * Rules behind the storage documents: stocktaking, other stock changes, and split or assembly.
 * Each kind has a Check function that returns the first refusal, a message plus the widget to
 * focus, and a Save function. Save re-runs the check, throws TRefused if it fails, then inside one
 * TransGuard writes the transinfo header, one transdetail row per line, the matching stock
 * correction and a log entry before committing. Every detail row stores factnum, the signed
 * base-unit change it applied, and RemoveStorageDoc negates that value to undo the document. Read
 * functions supply the screens with goods, units, staff, stored documents and their lines as
 * RowSets.
 */
#include "StorageRules.h"

#include "pBounds.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pSearch.h"
#include "pWorkContext.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

namespace {

// Codes of stocktaking, other-change and split documents begin with these prefixes;
// QueryStorageDocs and RemoveStorageDoc recognise the three kinds by them.
const QString PrefixCount = QStringLiteral("PD");
const QString PrefixChange = QStringLiteral("QT");
const QString PrefixSplit = QStringLiteral("CF");
// Stored as transtype: the first on stocktaking headers, the second identifies transfers, which
// are listed and removed by type rather than by code prefix.
const QString TypeCount = QStringLiteral("库存盘点");
const QString TypeTransfer = QStringLiteral("仓库调拨");

double rateOf(const QVariant &v)
{
    // A null, zero or negative conversion rate counts as 1, so such a unit behaves as the base
    // unit and nothing divides by zero later.
    const double r = v.isNull() ? 1.0 : Money::fromVariant(v).toDouble();
    return r > 0 ? r : 1.0;
}

QDate dateOf(const QString &transDate)
{
    // Only the first ten characters are read, so a stored value with a time part still parses; an
    // unreadable date falls back to today when choosing the code's day.
    const QDate d = QDate::fromString(transDate.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

// The proposed code, unless it is blank or another workstation stored it meanwhile: then the
// next free one of the same day.
QString codeToStore(TDBOperator &db, const QString &proposed, const QString &prefix, const QDate &date,
                    const TWorkContext &ctx)
{
    // The proposed code is trimmed and upper-cased before the count query checks whether another
    // workstation already stored it.
    const QString code = proposed.trimmed().toUpper();
    if (!code.isEmpty()
        && db.Scalar(QStringLiteral("select count(*) from transinfo where transcode=:tc"), SqlArgs{{"tc", code}}).toInt() == 0)
        return code;
    return NewTransCode(db, prefix, date, ctx.LocalFlag);
}

// A quantity a store can type: not negative and within the shared bounds (a figure beyond them
// would fail inside the engine or overflow the money it is multiplied into).
bool validQuantity(double q)
{
    return q >= 0 && QuantityInBounds(q);
}

bool validRate(double rate)
{
    // The rate must be finite, positive and at most MaxQuantity; zero is refused here even though
    // rateOf would read it as 1.
    return std::isfinite(rate) && rate > 0 && rate <= MaxQuantity;
}

bool validPrice(Money price)
{
    return price >= Money() && AmountInBounds(price);
}

// price x quantity stays an amount a store can hold; checked in double before the money is made.
bool validProduct(Money price, double quantity)
{
    // fabs makes the test symmetric, which matters for stocktaking, where the quantity is a
    // difference that can be negative: price 10 with -3 checks 30 against MaxAmountYuan.
    return std::fabs(price.toDouble() * quantity) <= double(MaxAmountYuan);
}

QString lineQuantityText(int row, const QString &what)
{
    // Row numbers are shown 1-based, so index 0 is reported as row 1; MaxQuantity is printed with
    // no decimals.
    return QStringLiteral("第%1行商品的%2不正确（不能为负，不超过%3，最多4位小数）！")
        .arg(row + 1)
        .arg(what)
        .arg(MaxQuantity, 0, 'f', 0);
}

QString lineAmountText(int row)
{
    return QStringLiteral("第%1行商品的金额超出范围！").arg(row + 1);
}

} // namespace

// ---- Entry checks ---------------------------------------------------------------------

std::optional<double> ParseCountQuantity(const QVariant &value, int decimals)
{
    // The value is turned into text first so that the number of decimals can be judged on what was
    // entered; null or invalid input gives no quantity.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    QString text;
    if (value.typeId() == QMetaType::QString) {
        text = value.toString().trimmed();
    } else if (value.userType() == qMetaTypeId<Money>()) {
        text = value.value<Money>().toString();
    } else {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        // A number is printed with eight decimals and its trailing zeros trimmed: 2.5 gives
        // 2.50000000 and then 2.5, and binary noise past eight places disappears, so 0.1 stays
        // 0.1.
        text = QString::number(d, 'f', 8);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
    }
    bool ok = false;
    const double d = text.toDouble(&ok);
    // The leading-minus test also refuses -0, which passes the d < 0 test.
    if (!ok || !std::isfinite(d) || d < 0 || text.startsWith(u'-') || !QuantityInBounds(d))
        return std::nullopt;
    const int dot = text.indexOf(u'.');
    if (dot >= 0) {
        QString frac = text.mid(dot + 1);
        while (frac.endsWith(u'0'))
            frac.chop(1);
        // Trailing zeros of the fraction don't count: with decimals 4, 1.23450 passes and 1.23456
        // is refused; a negative decimals allows no fraction at all.
        if (frac.size() > std::max(0, decimals))
            return std::nullopt;
    }
    return d;
}

// ---- Goods of the storage screens -----------------------------------------------------

namespace {
QString storageGoodsSelect(TStorageGoodsKind kind)
{
    // Goods are joined to their base unit and loosely to their stock row in storage :sid, so goods
    // never stocked there still appear with a null storagecount; only goods marked isstorage are
    // included.
    QString sql = QStringLiteral(
        "select T1.*,T3.unit,T3.barcode,T3.spec,T3.inprice,T3.saleprice1,T3.guincode,T3.crates,TB2.storagecount "
        "from goodsinfo T1 join goodsunitdetail T3 on T1.goodsid=T3.goodsid "
        "left join goodsstorageinfo TB2 on TB2.goodsid=T1.goodsid and TB2.storageid=:sid "
        "where T3.isbase=1 and T1.isstorage=1 ");
    // The Splitable kind keeps goods marked issplit whatever their stop flag; the other kind drops
    // stopped goods.
    sql += kind == TStorageGoodsKind::Splitable ? QStringLiteral("and T1.issplit=1 ") : QStringLiteral("and T1.isstop=0 ");
    return sql;
}
} // namespace

RowSet LookupStorageGoods(TDBOperator &db, const QString &text, const QString &storageID, TStorageGoodsKind kind,
                          int limit)
{
    const QString t = text.trimmed();
    // Blank search text returns an empty set without querying.
    if (t.isEmpty())
        return {};
    QString sql = storageGoodsSelect(kind);
    // The one pattern :p, built by ContainsPattern with SearchCase::Upper, is matched against
    // code, name, simple code and barcode.
    sql += QStringLiteral("and (") + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.goodsname"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T3.barcode"), QStringLiteral("p")) + QStringLiteral(") order by T1.goodsid");
    // A limit of zero or less returns every match; otherwise the rows clause caps the result.
    if (limit > 0)
        sql += QStringLiteral(" rows %1").arg(limit);
    return db.Query(sql, SqlArgs{{"sid", storageID}, {"p", ContainsPattern(t, SearchCase::Upper)}});
}

RowSet StorageGoodsByID(TDBOperator &db, const QString &goodsID, const QString &storageID, TStorageGoodsKind kind)
{
    // Unlike LookupStorageGoods, this matches the trimmed code exactly and has no row limit.
    return db.Query(storageGoodsSelect(kind) + QStringLiteral("and T1.goodsid=:gid"),
                    SqlArgs{{"sid", storageID}, {"gid", goodsID.trimmed()}});
}

RowSet GoodsUnits(TDBOperator &db, const QString &goodsID)
{
    // Every unit of the goods item, base or not, comes back in ID order.
    return db.Query(QStringLiteral("select * from goodsunitdetail where goodsid=:gid order by ID"), SqlArgs{{"gid", goodsID}});
}

RowSet ActiveStaff(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from StaffInfo where isstop=0 order by staffid"));
}

// ---- Stocktaking ----------------------------------------------------------------------

double TCountRow::StorageCount() const
{
    // Book stock is held in base units; dividing by the unit's rate gives the row's unit, so 25
    // bottles in cartons of 12 show as 2.083333.
    return RoundDecimals(6, BookBase / (CRates > 0 ? CRates : 1.0));
}

double TCountRow::CYCount() const
{
    // The difference in the row's unit: 2 cartons counted against 2.083333 on the books gives
    // -0.083333.
    return RoundDecimals(6, PDCount - StorageCount());
}

Money TCountRow::CYMoney() const
{
    // CostPrice is per unit of the row, so the difference is valued in that unit.
    return CostPrice.times(CYCount());
}

double TCountRow::FactNum() const
{
    // From the base quantity on the books, not from the rounded quantity in the row's unit: a
    // carton of 12 with 25 bottles on the books counted as 2 corrects by exactly -1.
    return RoundDecimals(6, PDCount * CRates - BookBase);
}

TCountRow MakeCountRow(const QString &goodsID, const QString &goodsName, const RowSet &unit, int unitRow,
                       Money goodsCost, double stockBase, double counted)
{
    TCountRow r;
    r.GoodsID = goodsID;
    r.GoodsName = goodsName;
    r.Unit = unit.text(unitRow, QStringLiteral("unit"));
    r.Spec = unit.text(unitRow, QStringLiteral("spec"));
    r.Barcode = unit.text(unitRow, QStringLiteral("barcode"));
    r.GUinCode = unit.text(unitRow, QStringLiteral("guincode"));
    // The rate is read before the cost, because the base-unit cost is scaled to the chosen unit:
    // 1.5 per bottle with rate 12 gives 18 per carton.
    r.CRates = rateOf(unit.value(unitRow, QStringLiteral("crates")));
    r.CostPrice = goodsCost.times(r.CRates);
    r.BookBase = stockBase;
    r.PDCount = counted;
    return r;
}

namespace {

// The inner joins keep only goods with a stock row in the storage and a base unit; the storage and
// the optional category are added to the caller's args so the page query can share this clause.
QString batchFrom(const TBatchScope &scope, SqlArgs &args)
{
    QString sql = QStringLiteral(
        "from goodsinfo T1 join GoodsStorageInfo T2 on T1.goodsid=T2.goodsid and T2.storageid=:sid "
        "join goodsunitdetail T3 on T1.goodsid=T3.goodsid and T3.isbase=1 "
        "where T1.isstop=0 and T1.isstorage=1");
    args.add(QStringLiteral("sid"), scope.StorageID);
    if (!scope.CategoryID.isEmpty()) {
        sql += QStringLiteral(" and T1.categoryid=:cid");
        args.add(QStringLiteral("cid"), scope.CategoryID);
    }
    return sql;
}

} // namespace

QList<TCountRow> BatchCountPage(TDBOperator &db, const TBatchScope &scope, const QString &after, int limit)
{
    SqlArgs args;
    QString sql = QStringLiteral(
                      "select T1.goodsid,T1.goodsname,T1.costprice,T2.storagecount,T3.barcode,T3.unit,T3.spec,"
                      "T3.guincode,T3.crates ")
        + batchFrom(scope, args);
    // Keyset paging: the caller passes the last goods code of the previous page, and an empty
    // value starts from the first.
    if (!after.isEmpty()) {
        sql += QStringLiteral(" and T1.goodsid>:after");
        args.add(QStringLiteral("after"), after);
    }
    // Ordered by the goods key alone, so the engine walks goodsinfo in key order and stops after
    // one page instead of joining and sorting the whole storage first.
    sql += QStringLiteral(" order by T1.goodsid rows %1").arg(std::max(1, limit));
    const RowSet rs = db.Query(sql, args);
    QList<TCountRow> rows;
    rows.reserve(rs.count());
    // Column positions are looked up once instead of by name for every row.
    const int cId = rs.col(QStringLiteral("goodsid")), cName = rs.col(QStringLiteral("goodsname")),
              cCost = rs.col(QStringLiteral("costprice")), cStock = rs.col(QStringLiteral("storagecount")),
              cBar = rs.col(QStringLiteral("barcode")), cUnit = rs.col(QStringLiteral("unit")),
              cSpec = rs.col(QStringLiteral("spec")), cCode = rs.col(QStringLiteral("guincode")),
              cRate = rs.col(QStringLiteral("crates"));
    // Because duplicates are skipped, a page can hold fewer goods than the rows it read.
    for (const QVariantList &v : rs.rows) {
        // A goods item with two units marked as base unit is listed once.
        if (!rows.isEmpty() && rows.constLast().GoodsID == v.at(cId).toString())
            continue;
        TCountRow r;
        r.GoodsID = v.at(cId).toString();
        r.GoodsName = v.at(cName).toString();
        r.Unit = v.at(cUnit).toString();
        r.Spec = v.at(cSpec).toString();
        r.Barcode = v.at(cBar).toString();
        r.GUinCode = v.at(cCode).toString();
        // The rate and cost follow the same rules as in MakeCountRow.
        r.CRates = rateOf(v.at(cRate));
        r.CostPrice = Money::fromVariant(v.at(cCost)).times(r.CRates);
        // Stock is taken straight from GoodsStorageInfo, in base units.
        r.BookBase = v.at(cStock).toDouble();
        rows << r;
    }
    return rows;
}

TBatchTotals BatchCountTotals(TDBOperator &db, const TBatchScope &scope)
{
    SqlArgs args;
    // One stock row per goods item and storage: a plain count is the number of goods. The base
    // unit adds nothing to the totals, so its table is left out of the sum.
    QString sql = QStringLiteral("select count(*),sum(T2.storagecount),sum(T1.costprice*T2.storagecount) "
                                 "from GoodsStorageInfo T2 join goodsinfo T1 on T1.goodsid=T2.goodsid "
                                 "where T2.storageid=:sid and T1.isstop=0 and T1.isstorage=1");
    args.add(QStringLiteral("sid"), scope.StorageID);
    if (!scope.CategoryID.isEmpty()) {
        sql += QStringLiteral(" and T1.categoryid=:cid");
        args.add(QStringLiteral("cid"), scope.CategoryID);
    }
    const RowSet rs = db.Query(sql, args);
    TBatchTotals t;
    if (rs.isEmpty())
        return t;
    t.Rows = rs.value(0, 0).toInt();
    t.Book = rs.value(0, 1).toDouble();
    t.Value = Money::fromVariant(rs.value(0, 2));
    return t;
}

std::optional<TRefusal> CheckStocktaking(const TStocktakingDoc &doc)
{
    // Checks run in a fixed order and the first failure is returned; the second field names the
    // widget to focus and is empty when there is none.
    if (doc.StaffID.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请选择经办人！"), QStringLiteral("DBL_Staff")};
    if (doc.Rows.isEmpty())
        return TRefusal{QStringLiteral("没有要保存的数据！"), {}};
    QSet<QString> seen;
    const QString grid = QStringLiteral("DBGridEh1");
    for (int i = 0; i < doc.Rows.size(); ++i) {
        const TCountRow &r = doc.Rows.at(i);
        // A goods item counted on two rows would have its stock corrected twice.
        if (seen.contains(r.GoodsID))
            return TRefusal{QStringLiteral("该商品已经添加到盘点列表！"), {}};
        seen.insert(r.GoodsID);
        // BookBase only has to be finite; its sign is not checked.
        if (!validQuantity(r.PDCount) || !validRate(r.CRates) || !std::isfinite(r.BookBase))
            return TRefusal{lineQuantityText(i, QStringLiteral("盘点数量")), grid};
        // The product checked is cost times the difference, which can be negative; validProduct
        // takes its absolute value.
        if (!validPrice(r.CostPrice) || !validProduct(r.CostPrice, r.CYCount()))
            return TRefusal{lineAmountText(i), grid};
    }
    return std::nullopt;
}

QString SaveStocktaking(TDBOperator &db, const TWorkContext &ctx, const TStocktakingDoc &doc)
{
    // The save runs the same check and throws TRefused carrying that refusal.
    if (const auto refusal = CheckStocktaking(doc))
        throw TRefused(*refusal);
    TransGuard tg(db);
    // Stocktaking codes take the document's own date, while split codes use ctx.Today.
    const QString code = codeToStore(db, doc.TransCode, PrefixCount, dateOf(doc.TransDate), ctx);
    // The header totals sum the per-row differences; the quantity is rounded to six places when
    // stored.
    double cyCount = 0;
    Money cyMoney;
    for (const TCountRow &r : doc.Rows) {
        cyCount += r.CYCount();
        cyMoney += r.CYMoney();
    }
    db.Exec(QStringLiteral("insert into transinfo(transcode,transDate,transtype,StorageID,StaffID,PDGoodsCount,"
                           "PDGoodsRecordCount,PDMoney,Remark,operid,fromflag) "
                           "values(:tc,:td,:tt,:sid,:stf,:cnt,:rc,:pm,:rm,:op,:ff)"),
            SqlArgs{{"tc", code},
                    {"td", doc.TransDate},
                    {"tt", TypeCount},
                    {"sid", ctx.ShopID},
                    {"stf", doc.StaffID},
                    {"cnt", RoundDecimals(6, cyCount)},
                    {"rc", int(doc.Rows.size())},
                    {"pm", cyMoney},
                    {"rm", doc.Remark},
                    {"op", ctx.OperID},
                    {"ff", ctx.LocalFlag}});
    const QString line = QStringLiteral(
        "insert into transdetail(transcode,goodsid,guincode,goodscost,StorageCount,PDCount,CYCount,CYMoney,factnum) "
        "values(:tc,:gid,:gu,:gc,:sc,:pd,:cy,:cm,:fn)");
    for (const TCountRow &r : doc.Rows) {
        const double fact = r.FactNum();
        db.Exec(line, SqlArgs{{"tc", code},
                              {"gid", r.GoodsID},
                              {"gu", r.GUinCode},
                              {"gc", r.CostPrice},
                              {"sc", r.StorageCount()},
                              {"pd", r.PDCount},
                              {"cy", r.CYCount()},
                              {"cm", r.CYMoney()},
                              {"fn", fact}});
        // Stock moves by FactNum in base units, the same value stored as factnum, so a removal can
        // subtract exactly that.
        UpdateStockCount(db, ctx.ShopID, r.GoodsID, fact);
    }
    WriteSysLog(db, ctx.OperID, QStringLiteral("%1,单号：%2,盘点商品：%3条").arg(TypeCount, code).arg(doc.Rows.size()));
    tg.commit();
    return code;
}

// ---- Other stock changes --------------------------------------------------------------

int TChangeType::Sign() const
{
    // Any type whose trimmed in/out text is not that one value counts as incoming, with sign +1.
    return SCInOut.trimmed() == QStringLiteral("出库") ? -1 : 1;
}

QList<TChangeType> ChangeTypes(TDBOperator &db)
{
    const RowSet rs = db.Query(QStringLiteral("select * from StorageChangeType order by SChangeID"));
    QList<TChangeType> types;
    for (int i = 0; i < rs.count(); ++i)
        types << TChangeType{rs.text(i, QStringLiteral("schangeid")), rs.text(i, QStringLiteral("schange")),
                             rs.text(i, QStringLiteral("scinout"))};
    return types;
}

Money TChangeLine::NMoney() const
{
    return Price.times(Num);
}

double TChangeLine::FactNum() const
{
    // Num is in the line's unit; times the rate gives base units, so 3 cartons of 12 make 36.
    return RoundDecimals(6, Num * CRates);
}

std::optional<TRefusal> CheckOtherChange(const TOtherChangeDoc &doc)
{
    if (doc.StaffID.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请选择经办人！"), QStringLiteral("DBL_Staff")};
    if (doc.Lines.isEmpty())
        return TRefusal{QStringLiteral("没有要保存的数据！"), {}};
    if (doc.ChangeTypeID.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请选择变动类型！"), QStringLiteral("DBL_Type")};
    const QString grid = QStringLiteral("DBGridEh1");
    // Each line is bounded and so is the total, since many lines within bounds can add up past the
    // limit.
    Money total;
    for (int i = 0; i < doc.Lines.size(); ++i) {
        const TChangeLine &l = doc.Lines.at(i);
        if (l.GoodsID.trimmed().isEmpty() || !validQuantity(l.Num) || !validRate(l.CRates))
            return TRefusal{lineQuantityText(i, QStringLiteral("数量")), grid};
        if (!validPrice(l.Price) || !validProduct(l.Price, l.Num))
            return TRefusal{lineAmountText(i), grid};
        total += l.NMoney();
    }
    if (!AmountInBounds(total))
        return TRefusal{QStringLiteral("单据金额超出范围！"), grid};
    return std::nullopt;
}

QString SaveOtherChange(TDBOperator &db, const TWorkContext &ctx, const TOtherChangeDoc &doc)
{
    if (const auto refusal = CheckOtherChange(doc))
        throw TRefused(*refusal);
    TransGuard tg(db);
    // The direction is the type's as it stands now, whatever it was when the lines were added.
    const RowSet type = db.Query(QStringLiteral("select * from StorageChangeType where SChangeID=:id"),
                                 SqlArgs{{"id", doc.ChangeTypeID}});
    // A type deleted since the screen loaded is refused in the same way as no type chosen.
    if (type.isEmpty())
        throw TRefused(QStringLiteral("请选择变动类型！"), QStringLiteral("DBL_Type"));
    const TChangeType t{type.text(0, QStringLiteral("schangeid")), type.text(0, QStringLiteral("schange")),
                        type.text(0, QStringLiteral("scinout"))};
    // s is +1 or -1 and signs num, factnum and nmoney of every line; the header keeps the unsigned
    // total and records s as ioflag.
    const int s = t.Sign();
    const QString code = codeToStore(db, doc.TransCode, PrefixChange, dateOf(doc.TransDate), ctx);
    Money total;
    for (const TChangeLine &l : doc.Lines)
        total += l.NMoney();
    // The paid amount equals the total, the offer is zero, and the customer and source code are
    // stored empty.
    db.Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,staffid,transmoney,"
                           "paidmoney,offersmoney,remark,ioflag,fromFlag,SourceCode,operid) "
                           "values(:tc,:tt,:td,:stid,:csid,:sid,:tm,:pm,:fm,:rm,:iof,:ff,:oc,:opid)"),
            SqlArgs{{"tc", code},
                    {"tt", t.SChange},
                    {"td", doc.TransDate},
                    {"stid", ctx.ShopID},
                    {"csid", QString()},
                    {"sid", doc.StaffID},
                    {"tm", total},
                    {"pm", total},
                    {"fm", Money()},
                    {"rm", doc.Remark},
                    {"iof", s},
                    {"ff", ctx.LocalFlag},
                    {"oc", QString()},
                    {"opid", ctx.OperID}});
    const QString line = QStringLiteral(
        "insert into transdetail(transcode,guincode,goodsid,goodscost,goodsprice,rebate,reprice,num,factnum,nmoney,"
        "gremark,IsZS) values(:tc,:guid,:gid,:gc,:gp,:rb,:rp,:num,:fnum,:nm,:rm,0)");
    for (const TChangeLine &l : doc.Lines) {
        // With an outgoing type, 36 base units become -36 both in factnum and in the stock update.
        const double fact = s * l.FactNum();
        db.Exec(line, SqlArgs{{"tc", code},
                              {"guid", l.GUinCode},
                              {"gid", l.GoodsID},
                              {"gc", l.Price},
                              {"gp", l.Price},
                              {"rb", 1},
                              {"rp", l.Price},
                              {"num", s * l.Num},
                              {"fnum", fact},
                              {"nm", l.NMoney() * s},
                              {"rm", QString()}});
        UpdateStockCount(db, ctx.ShopID, l.GoodsID, fact);
    }
    WriteSysLog(db, ctx.OperID, QStringLiteral("%1,单号：%2,单据金额：%3").arg(t.SChange, code, total.toFixed(2)));
    tg.commit();
    return code;
}

// ---- Split and assembly ---------------------------------------------------------------

double TSplitLine::FactNum() const
{
    return RoundDecimals(6, Num * CRates);
}

QString SplitKindText(bool assembly)
{
    return assembly ? QStringLiteral("商品组装") : QStringLiteral("商品拆分");
}

QString SplitTransType(bool assembly)
{
    return QStringLiteral("拆装【%1】").arg(SplitKindText(assembly));
}

std::optional<TRefusal> CheckSplit(const TSplitDoc &doc)
{
    if (doc.Main.GoodsID.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请选择") + (doc.Assembly ? QStringLiteral("待组装商品") : QStringLiteral("待拆分商品")),
                        QStringLiteral("txtMainName")};
    if (doc.Components.isEmpty())
        return TRefusal{QStringLiteral("没有要保存的数据！"), {}};
    if (!validQuantity(doc.Main.Num) || !validRate(doc.Main.CRates))
        return TRefusal{QStringLiteral("数量不正确（不能为负，不超过%1，最多4位小数）！").arg(MaxQuantity, 0, 'f', 0),
                        QStringLiteral("cneNumMain")};
    if (!validPrice(doc.Main.Cost) || !validProduct(doc.Main.Cost, doc.Main.Num))
        return TRefusal{QStringLiteral("单价或金额超出范围！"), QStringLiteral("ceCostMain")};
    const QString grid = QStringLiteral("DBGridEh1");
    for (int i = 0; i < doc.Components.size(); ++i) {
        const TSplitLine &c = doc.Components.at(i);
        // A component equal to the main item would have its stock moved both ways in one document.
        if (c.GoodsID == doc.Main.GoodsID)
            return TRefusal{QStringLiteral("商品相同不能操作！"), QStringLiteral("txtMainName")};
        if (!validQuantity(c.Num) || !validRate(c.CRates))
            return TRefusal{lineQuantityText(i, QStringLiteral("数量")), grid};
        if (!validPrice(c.Cost) || !validProduct(c.Cost, c.Num))
            return TRefusal{lineAmountText(i), grid};
    }
    return std::nullopt;
}

QString SaveSplit(TDBOperator &db, const TWorkContext &ctx, const TSplitDoc &doc)
{
    if (const auto refusal = CheckSplit(doc))
        throw TRefused(*refusal);
    // Assembly adds the main item and takes the components; splitting does the opposite, and c is
    // always the sign opposite to m.
    const int m = doc.Assembly ? 1 : -1;
    const int c = -m;
    TransGuard tg(db);
    // Split and assembly codes count the day the document is saved on.
    const QString code = codeToStore(db, doc.TransCode, PrefixSplit, ctx.Today, ctx);
    // The header amount is zero; the values are kept on the lines.
    db.Exec(QStringLiteral("insert into TransInfo(transcode,transdate,transtype,transmoney,StorageID,StaffID,Remark,"
                           "operid,fromflag) values(:tc,:td,:tt,:tm,:sid,:stf,:rm,:op,:ff)"),
            SqlArgs{{"tc", code},
                    {"td", doc.TransDate},
                    {"tt", SplitTransType(doc.Assembly)},
                    {"tm", Money()},
                    {"sid", ctx.ShopID},
                    {"stf", doc.StaffID},
                    {"rm", doc.Remark},
                    {"op", ctx.OperID},
                    {"ff", ctx.LocalFlag}});
    const QString line = QStringLiteral(
        "insert into transdetail(transcode,goodsid,guincode,goodscost,goodsprice,rebate,reprice,num,factnum,nmoney,"
        "gremark,iszs,serialno,batchno,scdate) values(:tc,:gid,:gu,:gc,:gp,:rb,:rp,:num,:fn,:nm,:gr,0,:sn,:bn,:sd)");
    // Writes one detail line and moves stock by the signed FactNum; rebate 0 marks the main line
    // and 1 the components, which QueryStorageDocs and StorageDocLines use to tell them apart.
    const auto store = [&](const TSplitLine &l, int sign, int rebate, Money money) {
        const double fact = sign * l.FactNum();
        db.Exec(line, SqlArgs{{"tc", code},
                              {"gid", l.GoodsID},
                              {"gu", l.GUinCode},
                              {"gc", l.Cost},
                              {"gp", l.Cost},
                              {"rb", rebate},
                              {"rp", l.Cost},
                              {"num", sign * l.Num},
                              {"fn", fact},
                              {"nm", money},
                              {"gr", QString()},
                              {"sn", QString()},
                              {"bn", QString()},
                              {"sd", QString()}});
        UpdateStockCount(db, ctx.ShopID, l.GoodsID, fact);
    };
    // Only the main line's money carries its sign: splitting 2 cartons at 18 stores -36, while
    // components keep positive money whatever their stock direction.
    store(doc.Main, m, 0, doc.Main.Cost.times(doc.Main.Num) * m);
    for (const TSplitLine &l : doc.Components)
        store(l, c, 1, l.Cost.times(l.Num));
    WriteSysLog(db, ctx.OperID, QStringLiteral("%1,单号：%2").arg(SplitTransType(doc.Assembly), code));
    tg.commit();
    return code;
}

// ---- Storage document query and removal -----------------------------------------------

RowSet QueryStorageDocs(TDBOperator &db, TStorageDocKind kind, const QDate &from, const QDate &to,
                        const QString &codeText, const QString &storageID)
{
    // Staff and operator are joined loosely: a document whose staff member or operator row is
    // gone, or that was saved without a staff member, is still listed and can be removed.
    const QString people = QStringLiteral(
        "left join staffinfo T3 on T1.staffid=T3.staffid left join operinfo T4 on T1.operid=T4.operid ");
    // Dates are compared as yyyy-MM-dd text on the first ten characters, inclusive at both ends;
    // the code filter always applies, using the pattern built from the trimmed text.
    const QString period = QStringLiteral(" and left(T1.transdate,10)>=:d1 and left(T1.transdate,10)<=:d2 and ")
        + LikeCondition(QStringLiteral("T1.transcode"), QStringLiteral("tc"));
    SqlArgs args{{"d1", from.toString(QStringLiteral("yyyy-MM-dd"))},
                 {"d2", to.toString(QStringLiteral("yyyy-MM-dd"))},
                 {"tc", ContainsPattern(codeText.trimmed(), SearchCase::Upper)},
                 {"sgid", storageID}};
    QString sql;
    switch (kind) {
    case TStorageDocKind::OtherChange:
    // These two kinds differ only in their code prefix.
    case TStorageDocKind::Stocktaking:
        sql = QStringLiteral("select T1.*,T2.storage,T4.opername,T3.staffname from transinfo T1 "
                             "left join Storageinfo T2 on T1.storageid=T2.storageid ")
            + people + QStringLiteral("where T1.transcode starting with '")
            + (kind == TStorageDocKind::OtherChange ? PrefixChange : PrefixCount) + u'\'' + period
            + QStringLiteral(" and T1.storageid=:sgid order by T1.transcode");
        break;
    case TStorageDocKind::Transfer:
        sql = QStringLiteral("select T1.transcode,T1.transdate,T1.remark,T2.storage as ostorage,T5.storage as istorage,"
                             "T4.opername,T3.staffname from transinfo T1 "
                             "left join Storageinfo T2 on T1.storageid=T2.storageid "
                             "left join storageinfo T5 on T1.istorageid=T5.storageid ")
            + people + QStringLiteral("where T1.transtype='") + TypeTransfer + u'\'' + period
            + QStringLiteral(" and (T1.storageid=:sgid or T1.istorageid=:sgid) order by T1.transcode");
        break;
    case TStorageDocKind::SplitAssembly:
        // One row per split document with its main line (rebate 0) joined in; this join is inner,
        // so a document without a main line is not listed.
        sql = QStringLiteral("select T1.*,T2.storage,T4.opername,T3.staffname,T5.goodsid,T5.goodsname,T6.barcode,"
                             "T6.spec,T6.unit,T7.goodsprice,T7.num,T7.nmoney from transinfo T1 "
                             "join transdetail T7 on T1.transcode=T7.transcode and T7.rebate=0 "
                             "left join goodsinfo T5 on T5.goodsid=T7.goodsid "
                             "left join goodsunitdetail T6 on T7.guincode=T6.guincode "
                             "left join Storageinfo T2 on T1.storageid=T2.storageid ")
            + people + QStringLiteral("where T1.transcode starting with '") + PrefixSplit + u'\'' + period
            + QStringLiteral(" and T1.storageid=:sgid order by T1.transcode");
        break;
    }
    return db.Query(sql, args);
}

RowSet StorageDocLines(TDBOperator &db, TStorageDocKind kind, const QString &transCode)
{
    QString sql = QStringLiteral(
        "select T1.transcode,T1.goodscost,T1.goodsprice,T1.rebate,T1.reprice,T1.num,T1.nmoney,T1.gremark,"
        "T1.storagecount,T1.pdcount,T1.cycount,T1.cymoney,T1.factnum,T1.goodsid,T3.goodsname,T6.unit,T6.spec,"
        "T6.barcode from transdetail T1 left join goodsinfo T3 on T1.goodsid=T3.goodsid "
        "left join goodsunitdetail T6 on T1.guincode=T6.guincode where T1.transcode=:tc");
    // For split documents only the component lines (rebate 1) are returned, because the main line
    // already comes with the list query.
    if (kind == TStorageDocKind::SplitAssembly)
        sql += QStringLiteral(" and T1.rebate=1");
    return db.Query(sql + QStringLiteral(" order by T1.ID"), SqlArgs{{"tc", transCode}});
}

void RemoveStorageDoc(TDBOperator &db, const TWorkContext &ctx, const QString &transCode, const QString &reason)
{
    // A reason is required before anything is read; it is logged trimmed.
    if (reason.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请填写删除原因"));
    TransGuard tg(db);
    const RowSet head = db.Query(QStringLiteral("select transcode,transtype,storageid from transinfo where transcode=:tc"),
                                 SqlArgs{{"tc", transCode}});
    if (head.isEmpty())
        throw TRefused(QStringLiteral("该单据已不存在！"));
    const QString type = head.text(0, QStringLiteral("transtype"));
    const QString storage = head.text(0, QStringLiteral("storageid"));
    // Prefixed documents moved stock when they were saved, so their lines are reversed below;
    // transfer documents are deleted without any stock reversal here.
    const bool moves = transCode.startsWith(PrefixCount) || transCode.startsWith(PrefixChange)
        || transCode.startsWith(PrefixSplit);
    // Purchases, sales and money documents have removals of their own that also undo money.
    if (!moves && type != TypeTransfer)
        throw TRefused(QStringLiteral("该单据不是库存单据，不能在这里删除！"));
    if (moves) {
        // Each line's stored factnum is exactly what its save added to the stock.
        const RowSet lines = db.Query(QStringLiteral("select goodsid,factnum from transdetail where transcode=:tc order by ID"),
                                      SqlArgs{{"tc", transCode}});
        // The reversal uses the header's storage rather than ctx.ShopID, so the stock is corrected
        // in the storage the document was saved to.
        for (int i = 0; i < lines.count(); ++i)
            UpdateStockCount(db, storage, lines.text(i, QStringLiteral("goodsid")),
                             -lines.value(i, QStringLiteral("factnum")).toDouble());
    }
    // The detail rows are deleted before the header, and all of it stays in the guard, which
    // commits after the log entry is written.
    db.Exec(QStringLiteral("delete from transdetail where transcode=:tc"), SqlArgs{{"tc", transCode}});
    db.Exec(QStringLiteral("delete from transinfo where transcode=:tc"), SqlArgs{{"tc", transCode}});
    WriteSysLog(db, ctx.OperID, QStringLiteral("删除单据，单据编号：%1,删除原因：%2").arg(transCode, reason.trimmed()));
    tg.commit();
}

// ---- Small reads of the storage screens -------------------------------------------------

RowSet CompanyInfo(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from companyinfo order by ID"));
}

QString StorageName(TDBOperator &db, const QString &storageID)
{
    return db.Scalar(QStringLiteral("select storage from storageinfo where storageid=:sid"), SqlArgs{{"sid", storageID}})
        .toString();
}
