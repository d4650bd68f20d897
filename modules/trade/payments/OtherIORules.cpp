/*
 * Stores and lists a shop's other income and expense entries and its supplier prepayments through
 * TDBOperator. Each save first validates its input and throws TRefused with a message and the name
 * of the widget to focus. Inside one TransGuard it then writes a header row (transinfo or
 * FillMoneyLog), a TransMoneyList payment row under the same code and a system log line, and
 * commits last. The sign of an ioFlag picks the income or expense text, which must also match the
 * chosen cost type's InOut column. The lists filter by day on the first ten characters of stored
 * timestamps, with an optional text search over several columns.
 */
#include "OtherIORules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pRefusal.h"
#include "pSearch.h"
#include "pWorkContext.h"

#include <QTime>

namespace {

// Anything above this is a slip of the keyboard, not a store's income or expense.
const Money MaxAmount = Money::fromYuan(100000000);

// Gives ten-character yyyy-MM-dd text, the same shape as left(...,10) of a stored timestamp, so
// plain string comparison in the list queries orders days correctly.
QString DayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Any negative flag gives the expense text, while zero and positive give income, so -5 counts as
// expense and 0 as income. The result is stored as transtype and also compared with
// CostTypeInfo.InOut.
QString OtherIOTypeText(int ioFlag)
{
    return ioFlag < 0 ? QStringLiteral("支出") : QStringLiteral("收入");
}

// Only cost types of the flag's direction are returned, so an income entry is never offered an
// expense type.
RowSet CostTypes(TDBOperator &db, int ioFlag)
{
    return db.Query(QStringLiteral("select ID,InOutType,remark from CostTypeInfo where InOut=:io order by ID"),
                    SqlArgs{{QStringLiteral("io"), OtherIOTypeText(ioFlag)}});
}

// Only active modes marked for income/expense use are listed; isdefpay is passed through for the
// caller to pick a default.
RowSet OtherIOModes(TDBOperator &db)
{
    return db.Query(QStringLiteral("select CheckOutID,CheckOutName,isdefpay from CheckOutModeInfo where isstop=0 and isIO=1 "
                                   "order by CheckOutID asc"),
                    SqlArgs{});
}

QString NewOtherIOCode(TDBOperator &db, const TWorkContext &ctx, const QDate &date)
{
    return NewTransCode(db, QStringLiteral("SZ"), date, ctx.LocalFlag);
}

// Checks run in a fixed order and only the first failure is reported, so an empty staff choice
// hides a missing amount. Accepted amounts lie in (0, MaxAmount], and exactly MaxAmount passes.
std::optional<std::pair<QString, QString>> CheckOtherIO(const TOtherIOInput &in)
{
    if (in.StaffID.isEmpty())
        return std::pair{QStringLiteral("请选择经办人！"), QStringLiteral("DBL_Staff")};
    if (in.CostTypeID.isEmpty())
        return std::pair{QStringLiteral("请选择收支类型！"), QStringLiteral("DBL_Type")};
    if (in.Amount.isZero())
        return std::pair{QStringLiteral("请填写金额！"), QStringLiteral("ceMoney")};
    // The type says which way the money goes; a signed amount would turn an expense into income.
    if (in.Amount < Money())
        return std::pair{QStringLiteral("金额不能小于0！"), QStringLiteral("ceMoney")};
    if (in.Amount > MaxAmount)
        return std::pair{QStringLiteral("金额太大，请检查输入！"), QStringLiteral("ceMoney")};
    if (in.ModeID.isEmpty())
        return std::pair{QStringLiteral("请选择结帐方式！"), QStringLiteral("DBL_Mode")};
    if (!in.Date.isValid())
        return std::pair{QStringLiteral("请选择发生日期！"), QStringLiteral("dtpDate")};
    return std::nullopt;
}

QString SaveOtherIO(TDBOperator &db, const TWorkContext &ctx, const TOtherIOInput &in)
{
    // SaveOtherIO repeats the check itself, so a caller that skipped CheckOtherIO still cannot
    // store a bad entry.
    if (const auto bad = CheckOtherIO(in))
        throw TRefused(bad->first, bad->second);
    const QString type = OtherIOTypeText(in.IOFlag);
    // Everything up to tg.commit() runs in one transaction; any throw below leaves commit
    // unreached.
    TransGuard tg(db);
    // The type is looked up because an ID from the other direction, or one that no longer exists,
    // would otherwise be stored. A missing row gives a value matching neither text and is refused
    // like an empty choice.
    const QVariant kind = db.Scalar(QStringLiteral("select InOut from CostTypeInfo where ID=:id"),
                                    SqlArgs{{QStringLiteral("id"), in.CostTypeID}});
    if (kind.toString() != type)
        throw TRefused(QStringLiteral("请选择收支类型！"), QStringLiteral("DBL_Type"));
    // The code is drawn only after every check has passed, inside the transaction.
    const QString code = NewOtherIOCode(db, ctx, in.Date);
    // Only the day of an entry means anything; the time is when it was typed.
    const QString when = DayText(in.Date) + QTime::currentTime().toString(QStringLiteral(" HH:mm:ss"));
    // ioflag is stored as exactly -1 or 1 while transmoney stays positive, so the signed value is
    // ioflag*transmoney, as OtherIOList computes it.
    db.Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,StorageID,staffid,transmoney,csid,remark,ioflag,"
                           "operid,fromflag) values(:tc,:ty,:td,:sg,:st,:m,:cs,:rm,:io,:op,:ff)"),
            SqlArgs{{QStringLiteral("tc"), code},
                    {QStringLiteral("ty"), type},
                    {QStringLiteral("td"), when},
                    {QStringLiteral("sg"), ctx.ShopID},
                    {QStringLiteral("st"), in.StaffID},
                    {QStringLiteral("m"), in.Amount},
                    {QStringLiteral("cs"), in.CostTypeID},
                    {QStringLiteral("rm"), in.Remark.trimmed()},
                    {QStringLiteral("io"), in.IOFlag < 0 ? -1 : 1},
                    {QStringLiteral("op"), ctx.OperID},
                    {QStringLiteral("ff"), ctx.LocalFlag}});
    // The same amount fills both CheckOutMoney and factmoney, and the payment row shares the
    // header's code.
    db.Exec(QStringLiteral("insert into TransMoneyList(transcode,checkoutID,CheckOutMoney,factmoney,paycode,eventdate,tmlRemark) "
                           "values(:tc,:cid,:cm,:cm,null,:ed,:rm)"),
            SqlArgs{{QStringLiteral("tc"), code},
                    {QStringLiteral("cid"), in.ModeID},
                    {QStringLiteral("cm"), in.Amount},
                    {QStringLiteral("ed"), when},
                    {QStringLiteral("rm"), in.Remark.trimmed()}});
    WriteSysLog(db, ctx.OperID, QStringLiteral("其它%1,单号：%2,金额：%3").arg(type, code, in.Amount.toFixed(2)));
    tg.commit();
    return code;
}

RowSet OtherIOList(TDBOperator &db, const QString &type, const QDate &from, const QDate &to, const QString &text)
{
    // The inner join on CostTypeInfo drops entries whose cost type row is gone, and iomoney turns
    // expenses negative for totals.
    QString sql = QStringLiteral(
        "select T1.*,T1.ioflag*T1.transmoney as iomoney,T2.staffname,T3.opername,T4.inouttype from transinfo T1 "
        "join CostTypeInfo T4 on T1.csid=T4.id left join staffinfo T2 on T1.staffid=T2.staffid "
        "left join operinfo T3 on T1.operid=T3.operid where ");
    SqlArgs args{{QStringLiteral("d1"), DayText(from)}, {QStringLiteral("d2"), DayText(to)}};
    // Only the exact income or expense text filters by one direction; any other value, including
    // empty, lists both.
    if (type == QStringLiteral("收入") || type == QStringLiteral("支出")) {
        sql += QStringLiteral("T1.transtype=:ty");
        args.add(QStringLiteral("ty"), type);
    } else {
        // The type test is always present, so other documents kept in transinfo never show up
        // here.
        sql += QStringLiteral("T1.transtype in ('收入','支出')");
    }
    // Both ends are inclusive: from and to on the same day list that whole day.
    sql += QStringLiteral(" and left(T1.transdate,10)>=:d1 and left(T1.transdate,10)<=:d2");
    // Whitespace-only text adds no filter. Otherwise one trimmed pattern p is shared by the three
    // LIKE conditions.
    if (!text.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (") + LikeCondition(QStringLiteral("T1.transcode"), QStringLiteral("p")) + QStringLiteral(" or ")
               + LikeCondition(QStringLiteral("T1.remark"), QStringLiteral("p")) + QStringLiteral(" or ")
               + LikeCondition(QStringLiteral("T4.inouttype"), QStringLiteral("p")) + u')';
        args.add(QStringLiteral("p"), ContainsPattern(text.trimmed()));
    }
    return db.Query(sql + QStringLiteral(" order by T1.transdate,T1.transcode"), args);
}

// Removes an income or expense entry with its payment rows in one transaction.
void RemoveOtherIO(TDBOperator &db, const TWorkContext &ctx, const QString &code)
{
    TransGuard tg(db);
    const QString type = db.Scalar(QStringLiteral("select transtype from transinfo where transcode=:tc"),
                                   SqlArgs{{QStringLiteral("tc"), code}})
                             .toString();
    // An unknown code yields an empty type and is refused here, as is any other kind of document.
    if (type != QStringLiteral("收入") && type != QStringLiteral("支出"))
        throw TRefused(QStringLiteral("单据 %1 不是收支记录，不能在这里删除！").arg(code));
    db.Exec(QStringLiteral("delete from transinfo where transcode=:tc"), SqlArgs{{QStringLiteral("tc"), code}});
    db.Exec(QStringLiteral("delete from transmoneylist where transcode=:tc"), SqlArgs{{QStringLiteral("tc"), code}});
    WriteSysLog(db, ctx.OperID, QStringLiteral("删除收支记录，单据编号：%1").arg(code));
    tg.commit();
}

// ---- Supplier prepayments ---------------------------------------------------------------

RowSet FindSuppliers(TDBOperator &db, const QString &text)
{
    // Matches the trimmed text against either ID or name; balance is returned so the caller can
    // show the current prepayment.
    return db.Query(QStringLiteral("select supplierid,supplier,tel,balance,linker from supplierinfo where ")
                        + LikeCondition(QStringLiteral("supplierid"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("supplier"), QStringLiteral("p")) + QStringLiteral(" order by supplierid"),
                    SqlArgs{{QStringLiteral("p"), ContainsPattern(text.trimmed())}});
}

// Only active modes marked isFill are offered for prepayments.
RowSet PrepayModes(TDBOperator &db)
{
    return db.Query(QStringLiteral("select CheckOutID,CheckOutName from CheckOutModeInfo where isstop=0 and isFill=1 "
                                   "order by CheckOutID asc"),
                    SqlArgs{});
}

// The amount is signed: positive pays money in, negative takes it back. Its size is limited on
// both sides, so -amount > MaxAmount also fails.
TPrepayResult SaveSupplierPrepay(TDBOperator &db, const TWorkContext &ctx, const QString &supplierID, const QString &modeID,
                                 Money amount, const QString &remark, const QDateTime &when)
{
    if (supplierID.isEmpty())
        throw TRefused(QStringLiteral("请选择供货商！"), QStringLiteral("edtFind"));
    if (amount.isZero())
        throw TRefused(QStringLiteral("请填写预付金额！"), QStringLiteral("ceMoney"));
    if (amount > MaxAmount || -amount > MaxAmount)
        throw TRefused(QStringLiteral("金额太大，请检查输入！"), QStringLiteral("ceMoney"));
    if (modeID.isEmpty())
        throw TRefused(QStringLiteral("请选择付款方式！"), QStringLiteral("DBL_Mode"));
    TransGuard tg(db);
    const RowSet sup = db.Query(QStringLiteral("select supplier,balance from supplierinfo where supplierid=:s"),
                                SqlArgs{{QStringLiteral("s"), supplierID}});
    if (sup.isEmpty())
        throw TRefused(QStringLiteral("供货商 %1 不存在！").arg(supplierID), QStringLiteral("edtFind"));
    // The new balance is computed from the value read inside the transaction and returned to the
    // caller. With balance 300, an amount of -300 leaves 0 and passes, while -500 gives -200 and
    // is refused.
    const Money balance = Money::fromVariant(sup.value(0, QStringLiteral("balance"))) + amount;
    // Taking back more than the supplier holds would leave a prepayment below nothing.
    if (balance < Money())
        throw TRefused(QStringLiteral("退回的金额超过了供货商的预付款余额！"), QStringLiteral("ceMoney"));
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The update adds in SQL rather than writing the computed figure, so the stored balance moves
    // by exactly the amount.
    db.Exec(QStringLiteral("update supplierinfo set balance=balance+:p1 where supplierid=:p2"),
            SqlArgs{{QStringLiteral("p1"), amount}, {QStringLiteral("p2"), supplierID}});
    // The YF code takes its date from when.date(), the same moment as the stored stamp.
    const QString code = NewFillCode(db, QStringLiteral("YF"), when.date(), ctx.LocalFlag);
    // MemID holds the supplier ID and flag=1 marks a supplier prepayment, which is what PrepayList
    // filters on; AddMoney is always 0.
    db.Exec(QStringLiteral("insert into FillMoneyLog(FillCode,filldate,MemID,FillMoney,AddMoney,remark,operid,flag,storageid) "
                           "values(:fc,:fd,:mid,:fm,0,:rm,:opid,1,:sid)"),
            SqlArgs{{QStringLiteral("fc"), code},
                    {QStringLiteral("fd"), stamp},
                    {QStringLiteral("mid"), supplierID},
                    {QStringLiteral("fm"), amount},
                    {QStringLiteral("rm"), remark.trimmed()},
                    {QStringLiteral("opid"), ctx.OperID},
                    {QStringLiteral("sid"), ctx.ShopID}});
    // The payment row is keyed by the fill code, tying the chosen mode to this prepayment.
    db.Exec(QStringLiteral("insert into transmoneylist(transcode,checkoutid,checkoutmoney,paycode,eventdate) "
                           "values(:tc,:cid,:cm,null,:ed)"),
            SqlArgs{{QStringLiteral("tc"), code}, {QStringLiteral("cid"), modeID}, {QStringLiteral("cm"), amount},
                    {QStringLiteral("ed"), stamp}});
    WriteSysLog(db, ctx.OperID,
                QStringLiteral("预付货款【%1:%2】,单号：%3,预付金额：%4")
                    .arg(supplierID, sup.text(0, QStringLiteral("supplier")), code, amount.toFixed(2)));
    tg.commit();
    return {code, balance};
}

RowSet PrepayList(TDBOperator &db, const QDate &from, const QDate &to, const QString &text)
{
    // The inner join on supplierinfo keeps only logs whose supplier still exists. The search also
    // covers simplecode, which FindSuppliers does not.
    QString sql = QStringLiteral("select T1.*,T2.supplier,T2.supplierid,T3.opername from FillMoneyLog T1 "
                                 "join supplierinfo T2 on T1.memid=T2.supplierid left join operinfo T3 on T1.operid=T3.operid "
                                 "where T1.flag=1 and left(T1.filldate,10)>=:d1 and left(T1.filldate,10)<=:d2");
    SqlArgs args{{QStringLiteral("d1"), DayText(from)}, {QStringLiteral("d2"), DayText(to)}};
    if (!text.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (") + LikeCondition(QStringLiteral("T2.supplierid"), QStringLiteral("p")) + QStringLiteral(" or ")
               + LikeCondition(QStringLiteral("T2.supplier"), QStringLiteral("p")) + QStringLiteral(" or ")
               + LikeCondition(QStringLiteral("T2.simplecode"), QStringLiteral("p")) + u')';
        args.add(QStringLiteral("p"), ContainsPattern(text.trimmed()));
    }
    return db.Query(sql + QStringLiteral(" order by T1.filldate,T1.fillcode"), args);
}
