/*
 * Carries out member-card money and points operations and the searches and reports over them, as
 * free functions on a TDBOperator. Each writing operation first checks its arguments and throws
 * TRefused naming the input box to focus. It then opens a TransGuard, re-reads the member through
 * CardRow, runs its updates, inserts and log line, and calls commit() as its last step, so a
 * refusal thrown partway through leaves before the commit. The searches build their SQL from
 * LikeCondition over several columns that all share the one parameter :p, bound to ContainsPattern
 * of the trimmed text. The report functions join the document tables on an inclusive date range
 * taken from the first ten characters of the stored date text.
 */
#include "MemCardRules.h"

#include "MemSetupRules.h"
#include "MemberRules.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pLedger.h"
#include "pRowWriter.h"
#include "pSearch.h"

#include <cmath>

namespace {

// Builds the argument list for a statement with a single named parameter, used wherever one value
// is bound.
SqlArgs One(const char *name, const QVariant &v)
{
    // The name is taken as Latin-1 text, so it must be a plain ASCII parameter name such as "mid"
    // or "p".
    return SqlArgs{{QLatin1StringView(name), v}};
}

// The parameter ":p" typed wider than the columns it is compared with, so the engine never
// refuses a long text as too long for the column.
QString WideParam()
{
    // Yields "cast(:p as varchar(N))" with N = MaxSearchText; every caller cuts its text to
    // left(MaxSearchText) so the bound value always fits this cast.
    return QStringLiteral("cast(:p as varchar(%1))").arg(MaxSearchText);
}

// Shared select head that ends in "where "; FindMembers and FindMembersWhole append their own
// condition. The left join keeps a member whose level row is missing, with a null levelname.
const QString FoundColumns = QStringLiteral(
    "select T1.memid,T1.memname,T1.tel,T1.cardtype,T1.cardid,T1.balance,T1.integral,T1.state,T2.levelname "
    "from memberinfo T1 left join memlevel T2 on T1.memlevelid=T2.levelid where ");

// The member's row for an operation on its card: refuses a missing card and the walk-in one.
RowSet CardRow(TDBOperator &db, const QString &memID, const QString &field)
{
    // The refusal carries `field`, the name of the input box the form should focus; the query
    // below uses the trimmed number.
    if (memID.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请选择会员！"), field);
    // isdef is read for the walk-in check below, and balance and integral are read for callers:
    // TransferBalance checks the amount against balance and SaveExchange checks its total against
    // integral.
    const RowSet rs = db.Query(QStringLiteral("select memid,memname,balance,integral,isdef from memberinfo where memid=:mid"),
                               One("mid", memID.trimmed()));
    if (rs.isEmpty())
        throw TRefused(QStringLiteral("查无此会员信息！"), field);
    // isdef=1 marks the walk-in member, which no card operation in this file may touch.
    if (rs.value(0, QStringLiteral("isdef")).toInt() == 1)
        throw TRefused(QStringLiteral("默认会员不能进行此操作！"), field);
    return rs;
}

// Document types of the member's purchases at the counter, whether the front counter stores
// them as its own types or as sales documents.
const QString CounterSaleTypes = QStringLiteral("('POS销售','销售出库')");
// The three lists are spelled out separately, so CounterTypes must stay the union of the sale and
// return lists; LoadConsumeStats uses all three and would miscount if they drifted apart.
const QString CounterReturnTypes = QStringLiteral("('POS退货','销售退货')");
const QString CounterTypes = QStringLiteral("('POS销售','销售出库','POS退货','销售退货')");

} // namespace

// ---- Finding members --------------------------------------------------------------------

RowSet FindMembers(TDBOperator &db, const QString &text)
{
    // All four LIKE conditions share :p, so one contains-pattern is matched against number, name,
    // simple code and phone; T1.isdef=0 keeps the walk-in member out of the results.
    const QString sql = FoundColumns + u'(' + LikeCondition(QStringLiteral("T1.memid"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("T1.memname"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("T1.tel"), QStringLiteral("p"))
                        + QStringLiteral(") and T1.isdef=0 order by T1.memid");
    return db.Query(sql, One("p", ContainsPattern(text.trimmed())));
}

// Unlike FindMembers, the text is not wrapped by ContainsPattern, so a value without wildcards
// must match a column whole: "138" finds only a phone equal to 138, while "138%" finds every phone
// that starts with 138.
RowSet FindMembersWhole(TDBOperator &db, const QString &text)
{
    // The text keeps the wild cards the operator may type, but is bound as wide as any search
    // text: a text longer than the columns is simply not found.
    QStringList conds;
    // Each column gets "<col> like cast(:p as varchar(N))", and the conditions are joined with "
    // or ".
    for (const char *col : {"T1.memid", "T1.memname", "T1.simplecode", "T1.tel"})
        conds << QLatin1StringView(col) + QStringLiteral(" like ") + WideParam();
    return db.Query(FoundColumns + u'(' + conds.join(QStringLiteral(" or ")) + QStringLiteral(") and T1.isdef=0 order by T1.memid"),
                    One("p", text.trimmed().left(MaxSearchText)));
}

// Looks the card up in two stages, so that a typed member number always wins over a phone number
// or name that happens to match the same text.
TOutcome<TCardMember> LookupCardMember(TDBOperator &db, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return TRefusal{QStringLiteral("请输入会员编号！"), {}};
    const QString cols = QStringLiteral("select memid,memname,cardtype,cardid,tel,balance,integral,isdef from memberinfo where ");
    // Stage one is an exact match on memid; if it finds a row, the second stage is never run, even
    // when other members have that text as phone or name.
    RowSet rs = db.Query(cols + QStringLiteral("memid=") + WideParam(), One("p", t.left(MaxSearchText)));
    if (rs.isEmpty()) {
        // Stage two uses %1 three times with the same wide parameter, bound to the upper-cased
        // text: the name and simple code are compared case-blind, and a phone number is unaffected
        // by upper-casing. The count check right after makes several matches a refusal rather than
        // a choice of the first.
        rs = db.Query(cols + QStringLiteral("tel=%1 or upper(memname)=%1 or upper(simplecode)=%1").arg(WideParam()),
                      One("p", t.toUpper().left(MaxSearchText)));
        if (rs.count() > 1)
            return TRefusal{QStringLiteral("有多个会员符合条件，请输入会员编号！"), {}};
    }
    if (rs.isEmpty())
        return TRefusal{QStringLiteral("查无此会员信息！"), {}};
    // This query does not filter isdef, so the walk-in member is refused here, after the match,
    // whichever stage found it.
    if (rs.value(0, QStringLiteral("isdef")).toInt() == 1)
        return TRefusal{QStringLiteral("默认会员不能进行此操作！"), {}};
    TCardMember m;
    m.MemID = rs.text(0, QStringLiteral("memid"));
    m.MemName = rs.text(0, QStringLiteral("memname"));
    m.CardType = rs.text(0, QStringLiteral("cardtype"));
    m.CardID = rs.text(0, QStringLiteral("cardid"));
    m.Tel = rs.text(0, QStringLiteral("tel"));
    m.Balance = Money::fromVariant(rs.value(0, QStringLiteral("balance")));
    m.Integral = rs.value(0, QStringLiteral("integral")).toInt();
    return m;
}

// ---- Recharge ---------------------------------------------------------------------------

RowSet LoadFillModes(TDBOperator &db)
{
    // Lists only checkout modes that are not stopped and are marked for recharges (isFill=1), in
    // ID order.
    return db.Query(QStringLiteral("select checkoutID,checkoutname from CheckOutModeInfo where isstop=0 and isFill=1 "
                                   "order by CheckOutID asc"),
                    SqlArgs{});
}

// Returns every column of companyinfo ordered by ID; the caller decides which row it uses.
RowSet LoadCompanyRow(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from companyinfo order by ID"), SqlArgs{});
}

// The amount, its sign and the member are checked before any transaction opens. Zero is refused
// with its own message, separately from a negative amount.
TRechargeResult Recharge(TDBOperator &db, const TWorkContext &ctx, const TRechargeInput &in)
{
    if (in.Amount.isZero())
        throw TRefused(QStringLiteral("请填写充值金额！"), QStringLiteral("edtMoney"));
    if (in.Amount < Money())
        throw TRefused(QStringLiteral("充值金额不能为负数！"), QStringLiteral("edtMoney"));
    if (in.MemID.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请选择充值会员！"), QStringLiteral("edtSearch"));
    TRechargeResult r;
    // The guard opens before CardRow, so the member read, the balance update and the three log
    // rows all run in one transaction.
    TransGuard tg(db);
    const RowSet mem = CardRow(db, in.MemID, QStringLiteral("edtSearch"));
    // The gift comes from RechargeGift and the scheme that ActiveScheme returns for ctx.Today; the
    // balance rises by amount + gift. Example: a recharge of 100 with a gift of 20 raises the
    // balance by 120 and logs FillMoney 100 and AddMoney 20, while the money line records only
    // 100.
    r.Gift = RechargeGift(in.Amount, ActiveScheme(db, ctx.Today));
    const QString memID = in.MemID.trimmed();
    db.Exec(QStringLiteral("update memberinfo set balance=balance+:bc where memid=:mid"),
            SqlArgs{{QStringLiteral("bc"), in.Amount + r.Gift}, {QStringLiteral("mid"), memID}});
    // One timestamp is taken and shared by the fillmoneylog row and the money line, so the two
    // rows carry the same time.
    const QString now = NowText();
    // The "CZ" code serves as FillCode, as transcode and as paycode, which ties the log row to its
    // money line.
    r.FillCode = NewFillCode(db, QStringLiteral("CZ"), ctx.Today, ctx.LocalFlag);
    InsertRow(db, QStringLiteral("FillMoneyLog"),
              TRowValues{{QStringLiteral("FillCode"), r.FillCode},
                         {QStringLiteral("filldate"), now},
                         {QStringLiteral("MemID"), memID},
                         {QStringLiteral("FillMoney"), QVariant::fromValue(in.Amount)},
                         {QStringLiteral("AddMoney"), QVariant::fromValue(r.Gift)},
                         {QStringLiteral("remark"), in.Remark.trimmed()},
                         {QStringLiteral("operid"), ctx.OperID},
                         {QStringLiteral("flag"), 0},
                         {QStringLiteral("storageid"), ctx.ShopID}});
    // The money line records what the chosen checkout mode took in: the amount without the gift.
    db.Exec(QStringLiteral("insert into transmoneylist(transcode,checkoutid,checkoutmoney,paycode,eventdate) "
                           "values(:tc,:cid,:cm,:pc,:ed)"),
            SqlArgs{{QStringLiteral("tc"), r.FillCode},
                    {QStringLiteral("cid"), in.CheckoutID},
                    {QStringLiteral("cm"), in.Amount},
                    {QStringLiteral("pc"), r.FillCode},
                    {QStringLiteral("ed"), now}});
    // The log shows "number:name", using the name from the row that CardRow returned.
    WriteSysLog(db, ctx.OperID,
                QStringLiteral("会员充值【%1】,单号：%2,充值金额：%3")
                    .arg(memID + u':' + mem.text(0, QStringLiteral("memname")), r.FillCode, in.Amount.toFixed(2)));
    // BalanceAfter is re-read inside the transaction after the update, so it is the old balance
    // plus amount and gift as the database now holds it.
    r.BalanceAfter = Money::fromVariant(
        db.Scalar(QStringLiteral("select balance from memberinfo where memid=:mid"), One("mid", memID)));
    tg.commit();
    return r;
}

// The date range is inclusive at both ends and compares the date part of filldate. Only flag=0
// rows are listed, which is the flag Recharge writes. The inner joins drop log rows whose member
// or operator row is gone.
RowSet LoadFillReport(TDBOperator &db, const QString &from, const QString &to, const QString &search)
{
    return db.Query(QStringLiteral("select T1.*,memname,opername from FillMoneyLog T1,memberinfo T2,operinfo T3 where "
                                   "T1.memid=T2.memid and T1.operid=T3.operid and (left(filldate,10)>=:D1 and "
                                   "left(filldate,10)<=:D2) and (")
                        + LikeCondition(QStringLiteral("T2.Memid"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("memname"), QStringLiteral("p")) + QStringLiteral(" or ")
                        + LikeCondition(QStringLiteral("simplecode"), QStringLiteral("p"))
                        + QStringLiteral(") and flag=0 order by filldate"),
                    SqlArgs{{QStringLiteral("D1"), from}, {QStringLiteral("D2"), to},
                            {QStringLiteral("p"), ContainsPattern(search.trimmed())}});
}

// Builds one row per member from three union branches. Sale headers give xf and the discount;
// return headers give xt as -transmoney; the detail lines of every counter type give cost as
// goodscost*num. fm sums transmoney-offersmoney over both kinds of header, ml = fm - cost, and mll
// = ml*100/fm, or 0 when fm is 0. Example: fm 200 and cost 150 give ml 50 and mll 25.
RowSet LoadConsumeStats(TDBOperator &db, const QString &from, const QString &to, const QString &search)
{
    // A zero typed numeric(18,4), so that the placeholder columns of every union branch have the
    // same type as the computed ones.
    const QString n = QStringLiteral("cast(0 as numeric(18,4))");
    const QString day = QStringLiteral("left(transdate,10)>=:D1 and left(transdate,10)<=:D2");
    const QString sql =
        QStringLiteral("select S.csid,M.memname as mname,sum(S.xf) as xf,sum(S.xt) as xt,sum(S.yh) as yh,sum(S.fm) as fm,"
                       "sum(S.fm)-sum(S.cb) as ml,"
                       "case when sum(S.fm)<>0 then (sum(S.fm)-sum(S.cb))*100/sum(S.fm) else 0 end as mll from ("
                       "select csid,transmoney as xf,%1 as xt,offersmoney as yh,transmoney-offersmoney as fm,%1 as cb "
                       "from transinfo where transtype in %2 and %4 "
                       "union all select csid,%1,-transmoney,offersmoney,transmoney-offersmoney,%1 "
                       "from transinfo where transtype in %3 and %4 "
                       "union all select T.csid,%1,%1,%1,%1,cast(D.goodscost*D.num as numeric(18,4)) "
                       "from transdetail D join transinfo T on T.transcode=D.transcode where T.transtype in %5 and "
                       "left(T.transdate,10)>=:D1 and left(T.transdate,10)<=:D2"
                       ") S join memberinfo M on M.memid=S.csid where (")
            .arg(n, CounterSaleTypes, CounterReturnTypes, day, CounterTypes)
        + LikeCondition(QStringLiteral("M.memid"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("M.memname"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("M.simplecode"), QStringLiteral("p"))
        + QStringLiteral(") group by S.csid,M.memname order by S.csid");
    // The same :D1, :D2 and :p feed every branch and the member filter, so the date range and the
    // search apply to all three sources.
    return db.Query(sql, SqlArgs{{QStringLiteral("D1"), from}, {QStringLiteral("D2"), to},
                                 {QStringLiteral("p"), ContainsPattern(search.trimmed())}});
}

// Lists detail lines of all counter documents in the range, with the date cut to its date part,
// ordered by date and then document.
RowSet LoadConsumeList(TDBOperator &db, const QString &from, const QString &to, const QString &search, bool byGoods)
{
    QString sql = QStringLiteral(
                      "select M.memid,M.memname as mname,T.transcode,T.transtype,left(T.transdate,10) as transdate,"
                      "D.goodsid,G.goodsname,U.unit,U.spec,D.goodsprice,D.rebate,D.reprice,D.num,D.nmoney "
                      "from transdetail D join transinfo T on T.transcode=D.transcode "
                      "join memberinfo M on M.memid=T.csid join goodsinfo G on G.goodsid=D.goodsid "
                      "left join goodsunitdetail U on U.guincode=D.guincode "
                      "where T.transtype in %1 and left(T.transdate,10)>=:D1 and left(T.transdate,10)<=:D2 and (")
                      .arg(CounterTypes);
    // byGoods decides what the search text matches: the goods number, name and simple code, or the
    // member number, name and simple code.
    const QStringList cols = byGoods ? QStringList{QStringLiteral("D.goodsid"), QStringLiteral("G.goodsname"),
                                                   QStringLiteral("G.simplecode")}
                                     : QStringList{QStringLiteral("M.memid"), QStringLiteral("M.memname"),
                                                   QStringLiteral("M.simplecode")};
    QStringList conds;
    for (const QString &c : cols)
        conds << LikeCondition(c, QStringLiteral("p"));
    sql += conds.join(QStringLiteral(" or ")) + QStringLiteral(") order by T.transdate,T.transcode");
    return db.Query(sql, SqlArgs{{QStringLiteral("D1"), from}, {QStringLiteral("D2"), to},
                                 {QStringLiteral("p"), ContainsPattern(search.trimmed())}});
}

// ---- Card change, transfer, state -------------------------------------------------------

void ChangeCard(TDBOperator &db, const TWorkContext &ctx, const QString &oldID, const QString &newID,
                const QString &password, const QString &passwordAgain)
{
    // Every argument check runs before the transaction opens; only the member lookup and the test
    // that the number is in use need the database.
    if (oldID.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请先查询要换卡的会员！"), QStringLiteral("edtSearch"));
    const QString nid = newID.trimmed();
    if (nid.isEmpty())
        throw TRefused(QStringLiteral("请填写新会员卡号！"), QStringLiteral("edtNewID"));
    // A number longer than 30 digits gets the same "digits only" message as one that contains
    // other characters.
    if (!IsDigitsOnly(nid) || nid.size() > 30)
        throw TRefused(QStringLiteral("会员卡号只能由数字组成！"), QStringLiteral("edtNewID"));
    // The passwords are compared untrimmed, and the one stored is passwordAgain, which at that
    // point equals password.
    if (password != passwordAgain)
        throw TRefused(QStringLiteral("密码不一致！"), QStringLiteral("edtPswAgain"));
    const QString old = oldID.trimmed();
    if (nid == old)
        throw TRefused(QStringLiteral("新卡号与原卡号相同！"), QStringLiteral("edtNewID"));
    TransGuard tg(db);
    // Called only for its refusals (missing member or walk-in member); the row it returns is not
    // needed here.
    CardRow(db, old, QStringLiteral("edtSearch"));
    // The new number must not be any member's memid, the walk-in member's included.
    if (!db.Query(QStringLiteral("select memid from memberinfo where memid=:mid"), One("mid", nid)).isEmpty())
        throw TRefused(QStringLiteral("新卡号已经被其它会员使用！"), QStringLiteral("edtNewID"));
    const SqlArgs move{{QStringLiteral("p1"), nid}, {QStringLiteral("mid"), old}};
    db.Exec(QStringLiteral("update memberinfo set intromemid=:p1 where intromemid=:mid"), move);
    db.Exec(QStringLiteral("update memberinfo set psw=:psw,memid=:p1 where memid=:mid"),
            SqlArgs{{QStringLiteral("psw"), passwordAgain}, {QStringLiteral("p1"), nid}, {QStringLiteral("mid"), old}});
    // Only documents whose type starts with "销售" move to the new number; front-counter "POS"
    // documents stay under the old one.
    db.Exec(QStringLiteral("update transinfo set csid=:p1 where csid=:mid and transtype like '销售%'"), move);
    // Only flag=0 recharge rows move; rows with any other flag stay under the old number.
    db.Exec(QStringLiteral("update FillMoneyLog set memid=:p1 where memid=:mid and flag=0"), move);
    db.Exec(QStringLiteral("update mintegralchangelog set memid=:p1 where memid=:mid"), move);
    db.Exec(QStringLiteral("update tmptranslist set memid=:p1 where memid=:mid"), move);
    // The stored value and points recorded outside documents follow the card. Front-counter
    // documents stay under the old number, so what they paid from the card is recorded on the
    // new number: its balance still equals its deposits less its stored-value payments.
    db.Exec(QStringLiteral("update ledgeradjust set objectid=:p1 where objectid=:mid and adjkind in ('memberbalance','points')"),
            move);
    // The transinfo update above has already moved the "销售" documents, so when this runs only
    // documents still under the old number are summed, over their money lines with checkoutid
    // '02'. The sum is cast to text and then read back as Money.
    const Money leftBehind = Money::fromVariant(db.Scalar(
        QStringLiteral("select cast(coalesce(sum(l.checkoutmoney), 0) as varchar(40)) from transmoneylist l "
                       "join transinfo h on h.transcode=l.transcode where l.checkoutid='02' and h.csid=:mid "
                       "and (h.transtype starting with '销售' or h.transtype starting with 'POS')"),
        One("mid", old)));
    // Example: old-number POS documents that paid 30 with checkout '02' give a balance change of
    // -30 on the new number; when the sum is zero, no row is written.
    if (!leftBehind.isZero())
        RecordBalanceChange(db, TBalanceOwner::Member, nid, -leftBehind,
                            QStringLiteral("换卡，原卡号%1的前台单据的储值付款").arg(old), ctx.OperID);
    WriteSysLog(db, ctx.OperID, QStringLiteral("会员更换卡号，原卡号：%1，新卡号：%2").arg(old, nid));
    tg.commit();
}

// Both numbers are trimmed before they are compared, so " 001" and "001" count as the same card.
void TransferBalance(TDBOperator &db, const TWorkContext &ctx, const QString &outID, const QString &inID, Money amount)
{
    const QString out = outID.trimmed();
    const QString in = inID.trimmed();
    if (out.isEmpty())
        throw TRefused(QStringLiteral("请选择转出会员！"), QStringLiteral("edtOut"));
    if (in.isEmpty())
        throw TRefused(QStringLiteral("请选择转入会员！"), QStringLiteral("edtIn"));
    if (out == in)
        throw TRefused(QStringLiteral("转入转出会员不能相同！"), QStringLiteral("edtOut"));
    if (amount <= Money())
        throw TRefused(QStringLiteral("请填写转账金额！"), QStringLiteral("edtMoney"));
    TransGuard tg(db);
    // Both cards go through CardRow, so a missing or walk-in card on either side is refused with
    // the focus on its own box.
    const RowSet from = CardRow(db, out, QStringLiteral("edtOut"));
    CardRow(db, in, QStringLiteral("edtIn"));
    // Balance from the row read above, used for an early refusal that shows it to two decimals;
    // the guarded update below is what actually enforces it.
    const Money balance = Money::fromVariant(from.value(0, QStringLiteral("balance")));
    if (amount > balance)
        throw TRefused(QStringLiteral("转账金额不能大于转出会员的卡内余额（%1元）！").arg(balance.toFixed(2)),
                       QStringLiteral("edtMoney"));
    // The balance condition holds against a recharge or sale committed since the read above.
    db.Exec(QStringLiteral("update memberinfo set balance=balance-:bc where memid=:mid and balance>=:bc"),
            SqlArgs{{QStringLiteral("bc"), amount}, {QStringLiteral("mid"), out}});
    // If no row was decremented, the balance fell below the amount after the read, or the row is
    // gone; the refusal ends the operation before the commit.
    if (db.lastAffected() != 1)
        throw TRefused(QStringLiteral("转出会员的卡内余额不足！"), QStringLiteral("edtMoney"));
    db.Exec(QStringLiteral("update memberinfo set balance=balance+:bc where memid=:mid"),
            SqlArgs{{QStringLiteral("bc"), amount}, {QStringLiteral("mid"), in}});
    // Guards the credit the same way, in case the in card's row vanished after CardRow read it.
    if (db.lastAffected() != 1)
        throw TRefused(QStringLiteral("查无此会员信息！"), QStringLiteral("edtIn"));
    // Two ledger rows, one per card, mirror the update. Example: a transfer of 50 records -50 on
    // the out card and +50 on the in card.
    RecordBalanceChange(db, TBalanceOwner::Member, out, -amount, QStringLiteral("卡间转账，转入会员%1").arg(in),
                        ctx.OperID);
    RecordBalanceChange(db, TBalanceOwner::Member, in, amount, QStringLiteral("卡间转账，转出会员%1").arg(out), ctx.OperID);
    WriteSysLog(db, ctx.OperID, QStringLiteral("会员%1转账%2元到会员%3").arg(out, amount.toFixed(2), in));
    tg.commit();
}

void ChangeMemberState(TDBOperator &db, const TWorkContext &ctx, const QString &memID, const QString &state)
{
    if (memID.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请选择充值会员！"), QStringLiteral("edtSearch"));
    // The state must be one of MemberStates; any other text is refused before the database is
    // touched.
    if (!MemberStates.contains(state))
        throw TRefused(QStringLiteral("请选择会员状态！"), QStringLiteral("cbState"));
    TransGuard tg(db);
    CardRow(db, memID, QStringLiteral("edtSearch"));
    db.Exec(QStringLiteral("update memberinfo set state=:st where memid=:mid"),
            SqlArgs{{QStringLiteral("st"), state}, {QStringLiteral("mid"), memID.trimmed()}});
    WriteSysLog(db, ctx.OperID, QStringLiteral("更改会员状态为%1").arg(state));
    tg.commit();
}

// ---- Points -----------------------------------------------------------------------------

void AdjustPoints(TDBOperator &db, const TWorkContext &ctx, const QString &memID, int delta, const QString &remark)
{
    // A zero change is refused before the member is checked; positive and negative deltas are both
    // accepted.
    if (delta == 0)
        throw TRefused(QStringLiteral("请填写变动积分！"), QStringLiteral("edtPoints"));
    if (memID.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请选择会员！"), QStringLiteral("edtSearch"));
    TransGuard tg(db);
    CardRow(db, memID, QStringLiteral("edtSearch"));
    const QString id = memID.trimmed();
    db.Exec(QStringLiteral("update memberinfo set Integral=Integral+:bc where memid=:mid"),
            SqlArgs{{QStringLiteral("bc"), delta}, {QStringLiteral("mid"), id}});
    // The log row has an empty mctranscode, which separates a manual adjustment from an exchange,
    // whose row carries its "DH" code.
    InsertRow(db, QStringLiteral("mintegralchangelog"),
              TRowValues{{QStringLiteral("memid"), id},
                         {QStringLiteral("changetype"), QStringLiteral("积分增减")},
                         {QStringLiteral("mcintegral"), delta},
                         {QStringLiteral("mctranscode"), QString()},
                         {QStringLiteral("mcdate"), NowText()},
                         {QStringLiteral("remark"), remark.trimmed()}});
    // Two separate arg calls, because the int delta needs its own overload.
    WriteSysLog(db, ctx.OperID, QStringLiteral("会员积分增减【%1】,增减积分：%2").arg(id).arg(delta));
    tg.commit();
}

// Lists only the base-unit row (isbase=1) of goods marked ischange=1; goods without a base-unit
// row do not appear.
RowSet FindExchangeGoods(TDBOperator &db, const QString &text)
{
    const QString sql =
        QStringLiteral("select T1.goodsid,T1.goodsname,T1.costprice,T1.ichange,T3.unit,T3.barcode,T3.spec,T3.inprice,"
                       "T3.crates,T3.guincode from goodsinfo T1,goodsunitdetail T3 where T1.goodsid=T3.goodsid "
                       "and T3.isbase=1 and T1.ischange=1 and (")
        + LikeCondition(QStringLiteral("T1.goodsid"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.goodsname"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T1.simplecode"), QStringLiteral("p")) + QStringLiteral(" or ")
        + LikeCondition(QStringLiteral("T3.barcode"), QStringLiteral("p")) + QStringLiteral(") order by T1.goodsid");
    return db.Query(sql, One("p", ContainsPattern(text.trimmed())));
}

// Two checks, so the form can tell apart a line that alone costs too much and a list that would go
// over the points. Example: points 30 and cost 40 fail the first check; points 100, list 70 and
// cost 40 pass it but fail the second, since 100 < 110.
std::optional<TRefusal> ExchangeAddRefusal(int points, int listTotal, int cost)
{
    if (points < cost)
        return TRefusal{QStringLiteral("对不起，积分不足不能兑换！"), {}};
    if (points < listTotal + cost)
        return TRefusal{QStringLiteral("对不起，积分不足停止兑换！"), {}};
    return std::nullopt;
}

QString SaveExchange(TDBOperator &db, const TWorkContext &ctx, const QString &memID, const QList<TExchangeLine> &lines)
{
    if (lines.isEmpty())
        throw TRefused(QStringLiteral("没有要保存的数据！"), {});
    if (memID.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请选选择会员！"), QStringLiteral("edtMember"));
    TransGuard tg(db);
    const RowSet mem = CardRow(db, memID, QStringLiteral("edtMember"));
    const QString id = memID.trimmed();
    // The total is the sum of the lines' whole-line points, checked against the integral that
    // CardRow just read inside the transaction.
    int total = 0;
    for (const TExchangeLine &l : lines)
        total += l.Points;
    if (total > mem.value(0, QStringLiteral("integral")).toInt())
        throw TRefused(QStringLiteral("对不起，积分不足不能兑换！"), QStringLiteral("edtMember"));
    const QString code = NewTransCode(db, QStringLiteral("DH"), ctx.Today, ctx.LocalFlag);
    const QString now = NowText();
    // The header carries no money (every amount 0), ioflag -1, is stored already verified, and has
    // the member as csid.
    InsertRow(db, QStringLiteral("transinfo"),
              TRowValues{{QStringLiteral("transcode"), code},
                         {QStringLiteral("transtype"), QStringLiteral("积分兑换")},
                         {QStringLiteral("transdate"), now},
                         {QStringLiteral("storageid"), ctx.ShopID},
                         {QStringLiteral("csid"), id},
                         {QStringLiteral("staffid"), QString()},
                         {QStringLiteral("transmoney"), 0},
                         {QStringLiteral("paidmoney"), 0},
                         {QStringLiteral("offersmoney"), 0},
                         {QStringLiteral("remark"), QString()},
                         {QStringLiteral("ioflag"), -1},
                         {QStringLiteral("fromflag"), ctx.LocalFlag},
                         {QStringLiteral("sourcecode"), QString()},
                         {QStringLiteral("operid"), ctx.OperID},
                         {QStringLiteral("IsVerify"), 1}});
    for (const TExchangeLine &l : lines) {
        // The quantity in base units. Example: Num 2 with CRates 6 gives factnum 12, and stock
        // falls by 12.
        const double fact = l.Num * l.CRates;
        // The cost price fills goodscost, goodsprice and reprice with rebate 1, while nmoney holds
        // the line's points rather than money.
        const QVariant cost = QVariant::fromValue(l.CostPrice);
        InsertRow(db, QStringLiteral("transdetail"),
                  TRowValues{{QStringLiteral("transcode"), code},
                             {QStringLiteral("guincode"), l.GUinCode},
                             {QStringLiteral("goodsid"), l.GoodsID},
                             {QStringLiteral("goodscost"), cost},
                             {QStringLiteral("goodsprice"), cost},
                             {QStringLiteral("rebate"), 1},
                             {QStringLiteral("reprice"), cost},
                             {QStringLiteral("num"), l.Num},
                             {QStringLiteral("nmoney"), l.Points},
                             {QStringLiteral("gremark"), QString()},
                             {QStringLiteral("serialno"), QString()},
                             {QStringLiteral("batchno"), QString()},
                             {QStringLiteral("scdate"), QString()},
                             {QStringLiteral("factnum"), fact}});
        // Stock is lowered per line in ctx.ShopID, so the same goods on two lines are deducted
        // twice.
        UpdateStockCount(db, ctx.ShopID, l.GoodsID, -fact);
    }
    // The points are deducted once for the whole list, and the log row below records the same
    // total as a negative change, with the document code.
    db.Exec(QStringLiteral("update memberinfo set integral=integral-:p1 where memid=:p2"),
            SqlArgs{{QStringLiteral("p1"), total}, {QStringLiteral("p2"), id}});
    InsertRow(db, QStringLiteral("mIntegralChangeLog"),
              TRowValues{{QStringLiteral("memid"), id},
                         {QStringLiteral("changetype"), QStringLiteral("积分兑换")},
                         {QStringLiteral("mcIntegral"), -total},
                         {QStringLiteral("mcTranscode"), code},
                         {QStringLiteral("mcDate"), now}});
    WriteSysLog(db, ctx.OperID, QStringLiteral("会员积分兑换【%1】,单号：%2,使用积分：%3").arg(id, code).arg(total));
    tg.commit();
    return code;
}

// The document type is bound as the parameter "积分兑换", the same text SaveExchange writes. The
// search text is passed to ContainsPattern without trimming, unlike the other reports.
RowSet LoadExchangeReport(TDBOperator &db, const QString &from, const QString &to, const QString &search, bool byGoods)
{
    QString sql = QStringLiteral(
        "SELECT T1.transcode,T1.goodsid,T1.num,T1.nmoney,T1.guincode,goodsname,unit,spec,barcode,memid,memname,"
        "transdate,opername FROM transdetail AS T1, goodsinfo AS T2,goodsunitdetail T4,transinfo T5,memberinfo T6,"
        "operinfo T7 WHERE T1.goodsid=T2.goodsid and T5.csid=T6.memid and T5.operid=T7.operid  and "
        "T1.guincode=T4.guincode and T1.transcode=T5.transcode and transtype=:tc and left(transdate,10)>=:P1 and "
        "left(transdate,10)<=:P2 and (");
    // byGoods decides whether the search matches the goods number, name, barcode and simple code,
    // or the member number, name, simple code and phone.
    const QStringList cols = byGoods ? QStringList{QStringLiteral("T1.goodsid"), QStringLiteral("goodsname"),
                                                   QStringLiteral("barcode"), QStringLiteral("T2.simplecode")}
                                     : QStringList{QStringLiteral("memid"), QStringLiteral("memname"),
                                                   QStringLiteral("T6.simplecode"), QStringLiteral("T6.tel")};
    QStringList conds;
    for (const QString &c : cols)
        conds << LikeCondition(c, QStringLiteral("p"));
    sql += conds.join(QStringLiteral(" or ")) + QStringLiteral(") order by transdate");
    return db.Query(sql, SqlArgs{{QStringLiteral("tc"), QStringLiteral("积分兑换")},
                                 {QStringLiteral("P1"), from},
                                 {QStringLiteral("P2"), to},
                                 {QStringLiteral("p"), ContainsPattern(search)}});
}

// Every points change of one member, in date order, with the row id deciding between rows that
// share a date.
RowSet LoadPointsLog(TDBOperator &db, const QString &memID)
{
    return db.Query(QStringLiteral("select * from mIntegralChangeLog where memid=:p1 order by mcdate,id"), One("p1", memID));
}
