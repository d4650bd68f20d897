/*
 * Implements the open-document queries, the single-document session's arithmetic and the two ways
 * of storing a payment. The open amount (transmoney - paidmoney - offersmoney) is computed in SQL,
 * and each query joins transinfo to the member or supplier table chosen by the family.
 * PaySingleDocument and PaySpread follow the same order. They check the input and open a
 * TransGuard. They read the open amounts inside it, then settle transinfo and insert one payment
 * record under a new "FK" code. Next come the money lines, stored value taken for mode "02", and a
 * log line. Commit is reached only after every refusal has had its chance.
 */
#include "PayRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pRefusal.h"
#include "pSearch.h"
#include "pWorkContext.h"

namespace {

// Only Sale maps to the member columns; every other family, purchases included, uses the supplier
// table, key and name column below.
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

QString PartnerName(TTransFamily f)
{
    return IsSale(f) ? QStringLiteral("memname") : QStringLiteral("supplier");
}

// Written against the alias T1. It is positive while the document is still owed in its own
// direction and negative for a return, e.g. transmoney 100, paidmoney 30, offersmoney 10 gives 60.
const QString OpenAmount = QStringLiteral("(T1.transmoney - T1.paidmoney - T1.offersmoney)");

// The pieces every open-document statement shares.
QString OpenDocsFrom(TTransFamily f)
{
    // Callers bind :fam to FamilyPrefix(family). The inner join drops documents whose csid has no
    // partner row, and the last condition leaves out documents with nothing open.
    return QStringLiteral(" from transinfo T1 join %1 T2 on T1.csid=T2.%2 where T1.transtype starting with :fam and %3<>0")
        .arg(PartnerTable(f), PartnerKey(f), OpenAmount);
}

QString StampText(const QDateTime &when)
{
    // Stored as paydate and EventDate; PaymentRecords compares the first 10 characters of paydate
    // with yyyy-MM-dd, so the date must stay at the front.
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A share in this mode also draws on the partner's balance column, through TakeStoredValue.
const QString StoredValueMode = QStringLiteral("02");

// Takes stored value from the partner, refusing what the partner has not got.
void TakeStoredValue(TDBOperator &db, TTransFamily f, const QString &partnerID, Money amount)
{
    // A zero amount returns before any query, so the partner is not even looked up.
    if (amount.isZero())
        return;
    const QVariant balance = db.Scalar(QStringLiteral("select balance from %1 where %2=:id").arg(PartnerTable(f), PartnerKey(f)),
                                       SqlArgs{{QStringLiteral("id"), partnerID}});
    // A null balance can mean a missing row or a null column; the count tells them apart, so only
    // a partner with no row is refused as gone.
    if (balance.isNull() && db.Scalar(QStringLiteral("select count(*) from %1 where %2=:id").arg(PartnerTable(f), PartnerKey(f)),
                                      SqlArgs{{QStringLiteral("id"), partnerID}})
                                   .toInt()
                               == 0)
        throw TRefused(IsSale(f) ? QStringLiteral("会员 %1 不存在！").arg(partnerID)
                                 : QStringLiteral("供货商 %1 不存在！").arg(partnerID));
    // Only a positive amount is checked against the balance, e.g. balance 50 and amount 80 is
    // refused. A negative amount passes and raises the balance, since balance - (-20) adds 20.
    if (amount > Money() && Money::fromVariant(balance) < amount)
        throw TRefused(QStringLiteral("您的余额不足！"));
    db.Exec(QStringLiteral("update %1 set balance=balance-:bc where %2=:id").arg(PartnerTable(f), PartnerKey(f)),
            SqlArgs{{QStringLiteral("bc"), amount}, {QStringLiteral("id"), partnerID}});
}

// PrepaidMoney is always 0 here. Objectflag 2 marks a member and 1 a supplier, the same values
// PaymentRecords filters on.
void InsertPayment(TDBOperator &db, const TWorkContext &ctx, const QString &payCode, const QString &when,
                   const QString &partnerID, Money paid, const QString &staffID, const QString &remark, TTransFamily f)
{
    db.Exec(QStringLiteral("insert into paymenttransinfo(paycode,paydate,csid,paymoney,PrepaidMoney,staffid,remark,operid,objectflag) "
                           "values(:pc,:pd,:csid,:pm,0,:sid,:rm,:opid,:fg)"),
            SqlArgs{{QStringLiteral("pc"), payCode},
                    {QStringLiteral("pd"), when},
                    {QStringLiteral("csid"), partnerID},
                    {QStringLiteral("pm"), paid},
                    {QStringLiteral("sid"), staffID},
                    {QStringLiteral("rm"), remark.trimmed()},
                    {QStringLiteral("opid"), ctx.OperID},
                    {QStringLiteral("fg"), IsSale(f) ? 2 : 1}});
}

// Adds to the stored totals rather than replacing them, so partial payments accumulate; it checks
// nothing, and callers compare with the open amount first.
void Settle(TDBOperator &db, const QString &code, Money paid, Money discount)
{
    db.Exec(QStringLiteral("update transinfo set paidmoney=paidmoney+:pm,offersmoney=offersmoney+:fm where transcode=:tc"),
            SqlArgs{{QStringLiteral("pm"), paid}, {QStringLiteral("fm"), discount}, {QStringLiteral("tc"), code}});
}

void InsertMoneyLine(TDBOperator &db, const QString &code, const QString &mode, Money amount, const QString &payCode,
                     const QString &when)
{
    db.Exec(QStringLiteral("insert into TransMoneyList(transcode,checkoutID,CheckOutMoney,paycode,EventDate) "
                           "values(:tc,:cid,:cm,:pc,:ed)"),
            SqlArgs{{QStringLiteral("tc"), code},
                    {QStringLiteral("cid"), mode},
                    {QStringLiteral("cm"), amount},
                    {QStringLiteral("pc"), payCode},
                    {QStringLiteral("ed"), when}});
}

QString PayLog(const QString &who, const QString &payCode, Money tendered, Money discount, Money change)
{
    return QStringLiteral("收付款【%1】,单号：%2,支付金额:%3,优惠金额：%4,找    零：%5")
        .arg(who, payCode, tendered.toFixed(2), discount.toFixed(2), change.toFixed(2));
}

} // namespace

RowSet OpenDocuments(TDBOperator &db, TTransFamily family, const QString &text)
{
    // The typed text is the pattern: a number or name finds its partner exactly, "%" around a
    // part finds every partner containing it.
    const QString p = QStringLiteral("p");
    // The one parameter p is matched against the partner number, name and simple code. Results
    // come newest first, with transcode breaking ties within a day.
    return db.Query(QStringLiteral("select T1.*,%1 as Arrears,T2.%2 as csname").arg(OpenAmount, PartnerName(family))
                        + OpenDocsFrom(family) + QStringLiteral(" and (") + TypedLikeCondition(QStringLiteral("T1.csid"), p)
                        + QStringLiteral(" or ") + TypedLikeCondition(QStringLiteral("T2.") + PartnerName(family), p)
                        + QStringLiteral(" or ") + TypedLikeCondition(QStringLiteral("T2.simplecode"), p)
                        + QStringLiteral(") order by T1.transdate desc,T1.transcode desc"),
                    SqlArgs{{QStringLiteral("fam"), FamilyPrefix(family)}, {p, TypedPattern(text.trimmed())}});
}

RowSet PartnerOpenDocuments(TDBOperator &db, TTransFamily family, const QString &partnerID)
{
    // Oldest first, with transcode as the tie-break. SpreadPayment relies on this order to settle
    // older documents before newer ones.
    return db.Query(QStringLiteral("select T1.transcode,T1.transdate,T1.transtype,%1 as Arrears").arg(OpenAmount)
                        + OpenDocsFrom(family)
                        + QStringLiteral(" and T1.csid=:cid order by T1.transdate asc,T1.transcode asc"),
                    SqlArgs{{QStringLiteral("fam"), FamilyPrefix(family)}, {QStringLiteral("cid"), partnerID}});
}

Money PartnerOpenTotal(TDBOperator &db, TTransFamily family, const QString &partnerID)
{
    // OpenAmount is already parenthesised, so "sum%1" yields sum(...) over the same filtered rows
    // as the lists.
    return Money::fromVariant(db.Scalar(QStringLiteral("select sum%1").arg(OpenAmount) + OpenDocsFrom(family)
                                            + QStringLiteral(" and T1.csid=:cid"),
                                        SqlArgs{{QStringLiteral("fam"), FamilyPrefix(family)}, {QStringLiteral("cid"), partnerID}}));
}

RowSet PayPartners(TDBOperator &db, TTransFamily family)
{
    // Members with isdef other than 0 are left out; every supplier is listed.
    if (IsSale(family))
        return db.Query(QStringLiteral("select memid as csid,memname as csname from memberinfo where isdef=0 order by memid"), SqlArgs{});
    return db.Query(QStringLiteral("select supplierid as csid,supplier as csname from supplierinfo order by supplierid"), SqlArgs{});
}

QList<TPayModeRow> PayModes(TDBOperator &db, TTransFamily family)
{
    const RowSet rs = db.Query(QStringLiteral("select CheckOutID,CheckOutName from CheckOutModeInfo where isstop=0 and %1=1 "
                                              "order by CheckOutID asc")
                                   .arg(IsSale(family) ? QStringLiteral("IsSale") : QStringLiteral("IsStock")),
                               SqlArgs{});
    QList<TPayModeRow> l;
    for (int i = 0; i < rs.count(); ++i)
        l.append({rs.text(i, QStringLiteral("CheckOutID")), rs.text(i, QStringLiteral("CheckOutName"))});
    return l;
}

std::optional<QString> CheckPayAmount(Money amount)
{
    // Zero passes here; callers refuse an empty amount separately.
    if (amount < Money())
        return QStringLiteral("金额不能小于0！");
    if (amount > MaxPayAmount)
        return QStringLiteral("金额太大，请检查输入！");
    return std::nullopt;
}

// ---- One document -----------------------------------------------------------------------

Money TSinglePaySession::ListTotal() const
{
    Money t;
    for (const TPayShare &s : m_shares)
        t += s.Amount;
    return t;
}

// Example: unpaid 100, bill 100, 120 typed, nothing tendered. Change is 20, which has the bill's
// sign, so the share is 120 - 20 = 100. If only 40 is typed, change is -60 and the whole 40
// becomes the share. Once the list already equals unpaid minus discount, an entry only adds to
// tendered.
bool TSinglePaySession::Enter(const QString &modeID, const QString &modeName)
{
    const Money a = m_payMoney;
    if (a.isZero())
        return false;
    const Money change = Change();
    if (ListTotal() != m_unpaid - m_discount) {
        // What goes beyond the open amount is handed back, it settles nothing.
        Money share = a;
        if ((m_bill > Money() && change > Money()) || (m_bill <= Money() && change < Money()))
            share = a - change;
        bool found = false;
        for (TPayShare &s : m_shares) {
            // Modes are matched by name, ignoring case, so entering the same mode twice grows one
            // share.
            if (s.ModeName.compare(modeName, Qt::CaseInsensitive) == 0) {
                s.Amount += share;
                found = true;
                break;
            }
        }
        if (!found)
            m_shares.append({modeID, modeName, share});
    }
    m_tendered += a;
    m_payMoney = Money();
    return true;
}

std::optional<QString> TSinglePaySession::SetDiscount(Money discount)
{
    if (discount < Money())
        return QStringLiteral("优惠金额不能小于0！");
    // For a return (negative unpaid) only a zero discount is accepted. Otherwise it may not exceed
    // what remains after the tendered amount.
    if ((m_unpaid >= Money() && discount > m_unpaid - m_tendered) || (m_unpaid < Money() && !discount.isZero()))
        return QStringLiteral("优惠金额不能大于未付金额！");
    m_discount = discount;
    // This makes Change() zero, e.g. unpaid 100, tendered 30, discount 10 gives 60 to enter.
    m_payMoney = m_unpaid - m_tendered - m_discount;
    return std::nullopt;
}

TPayResult PaySingleDocument(TDBOperator &db, const TWorkContext &ctx, const TSinglePayInput &in)
{
    if (in.StaffID.isEmpty())
        throw TRefused(QStringLiteral("请选择经手人！"), QStringLiteral("DBL_Staff"));
    // Only zero is refused here; the range is checked against the stored open amount below.
    if (in.Tendered.isZero())
        throw TRefused(QStringLiteral("请填写金额！！"), QStringLiteral("cePay"));
    Money paid;
    for (const TPayShare &s : in.Shares)
        paid += s.Amount;

    TransGuard tg(db);
    const RowSet doc = db.Query(QStringLiteral("select transtype,csid,%1 as Arrears from transinfo T1 where transcode=:tc")
                                    .arg(OpenAmount),
                                SqlArgs{{QStringLiteral("tc"), in.TransCode}});
    if (doc.isEmpty())
        throw TRefused(QStringLiteral("单据 %1 不存在，可能已被删除！").arg(in.TransCode));
    // The family comes from the stored document, not from the form, and decides which partner
    // table is charged.
    const auto family = FamilyOfType(doc.text(0, QStringLiteral("transtype")));
    if (!family)
        throw TRefused(QStringLiteral("单据 %1 不是采购或销售单据！").arg(in.TransCode));
    // Read in this transaction: a payment made meanwhile on another workstation counts.
    const Money open = Money::fromVariant(doc.value(0, QStringLiteral("Arrears")));
    const Money settled = paid + in.Discount;
    // The sum of the shares plus the discount must lie between zero and the open amount, in its
    // sign. Example: open 100 accepts 90 + 10 and refuses 95 + 10; an open amount of 0 is always
    // refused.
    const bool within = open >= Money() ? (settled > Money() && settled <= open) : (settled < Money() && settled >= open);
    if (!within)
        throw TRefused(QStringLiteral("支付金额与单据的未付金额 %1 不符，请重新输入！").arg(open.toFixed(2)), QStringLiteral("cePay"));
    const QString csid = doc.text(0, QStringLiteral("csid"));
    const QString when = StampText(in.When);

    Settle(db, in.TransCode, paid, in.Discount);
    // The code is drawn inside the transaction, from the payment date and this workstation's flag.
    const QString payCode = NewPayCode(db, QStringLiteral("FK"), in.When.date(), ctx.LocalFlag);
    InsertPayment(db, ctx, payCode, when, csid, paid, in.StaffID, in.Remark, *family);
    for (const TPayShare &s : in.Shares) {
        // The stored value is taken before its money line is written. A refusal here stops the
        // code before commit, even though earlier statements have already run.
        if (s.ModeID == StoredValueMode)
            TakeStoredValue(db, *family, csid, s.Amount);
        InsertMoneyLine(db, in.TransCode, s.ModeID, s.Amount, payCode, when);
    }
    // Example: tendered 120, no discount, open 100 gives change 20; the returned Paid is the
    // shares' sum, not the tendered amount.
    const Money change = in.Tendered + in.Discount - open;
    WriteSysLog(db, ctx.OperID,
                PayLog(doc.text(0, QStringLiteral("transtype")) + u':' + in.TransCode, payCode, in.Tendered, in.Discount, change));
    tg.commit();
    return {payCode, paid, change};
}

// ---- Spread ---------------------------------------------------------------------------------

QList<TSpreadShare> SpreadPayment(const RowSet &openDocs, Money amount)
{
    QList<TSpreadShare> shares;
    Money r = amount;
    // Example: open amounts 30, -10, 50 with 60 give shares 30, -10, 40. The return adds 10 to
    // what is left. The loop stops once nothing is left, so later documents, returns included, get
    // no share.
    for (int i = 0; i < openDocs.count() && !r.isZero(); ++i) {
        const Money y = Money::fromVariant(openDocs.value(i, QStringLiteral("Arrears")));
        Money take;
        // When what is left is negative, documents with a positive open amount fall to the
        // continue branch and are passed over.
        if (y < Money() || r >= y)
            take = y;     // a return, or a document the rest covers: settled whole
        else if (r > Money())
            take = r;     // the rest settles part of it
        else
            continue;     // nothing left for a document owed in this direction
        r -= take;
        shares.append({openDocs.text(i, QStringLiteral("transcode")), take});
    }
    return shares;
}

std::optional<TSpreadResult> PaySpread(TDBOperator &db, const TWorkContext &ctx, const TSpreadInput &in)
{
    if (in.PartnerID.isEmpty())
        throw TRefused(QStringLiteral("请填写查询内容！"), QStringLiteral("DBL_Partner"));
    if (in.StaffID.isEmpty())
        throw TRefused(QStringLiteral("请选择经手人！"), QStringLiteral("DBL_Staff"));
    if (in.Tendered.isZero())
        throw TRefused(QStringLiteral("请填写金额！！"), QStringLiteral("cePay"));
    // After this the tendered amount is positive and at most MaxPayAmount.
    if (const auto bad = CheckPayAmount(in.Tendered))
        throw TRefused(*bad, QStringLiteral("cePay"));

    TransGuard tg(db);
    const RowSet docs = PartnerOpenDocuments(db, in.Family, in.PartnerID);
    // Returning here leaves the guard uncommitted, so nothing is stored.
    if (docs.isEmpty())
        return std::nullopt;
    Money unpaid;
    for (int i = 0; i < docs.count(); ++i)
        unpaid += Money::fromVariant(docs.value(i, QStringLiteral("Arrears")));
    if (unpaid <= Money())
        throw TRefused(QStringLiteral("退货单据的金额已超过欠款，没有需要支付的金额！"));
    // Example: tendered 100 against 30, -10 and 50 open gives unpaid 70, spread 70 and change 30.
    // With spread equal to unpaid, every document settles whole.
    const Money spread = std::min(in.Tendered, unpaid);
    const QString when = StampText(in.When);

    TSpreadResult res;
    res.Pay.PayCode = NewPayCode(db, QStringLiteral("FK"), in.When.date(), ctx.LocalFlag);
    res.Pay.Paid = spread;
    res.Pay.Change = in.Tendered - spread;
    InsertPayment(db, ctx, res.Pay.PayCode, when, in.PartnerID, spread, in.StaffID, in.Remark, in.Family);
    res.Shares = SpreadPayment(docs, spread);
    for (const TSpreadShare &s : res.Shares) {
        Settle(db, s.TransCode, s.Amount, Money());
        // Every line uses the single chosen mode.
        InsertMoneyLine(db, s.TransCode, in.ModeID, s.Amount, res.Pay.PayCode, when);
    }
    if (in.ModeID == StoredValueMode)
        TakeStoredValue(db, in.Family, in.PartnerID, spread);
    WriteSysLog(db, ctx.OperID,
                PayLog(in.PartnerName + u':' + in.PartnerID, res.Pay.PayCode, in.Tendered, Money(), res.Pay.Change));
    tg.commit();
    return res;
}

RowSet PaymentRecords(TDBOperator &db, int objectFlag, const QDate &from, const QDate &to)
{
    // Any flag other than 2 reads the supplier columns. The partner join drops records with no
    // partner row, while operator and staff are left joins. Both day bounds are inclusive.
    const TTransFamily f = objectFlag == 2 ? TTransFamily::Sale : TTransFamily::Purchase;
    return db.Query(QStringLiteral("select T1.*,T2.%1 as csname,T3.opername,T4.staffname from paymenttransinfo T1 "
                                   "join %2 T2 on T1.csid=T2.%3 left join operinfo T3 on T1.operid=T3.operid "
                                   "left join staffinfo T4 on T1.staffid=T4.staffid "
                                   "where T1.objectflag=:fg and left(T1.paydate,10)>=:d1 and left(T1.paydate,10)<=:d2 "
                                   "order by T1.paydate,T1.paycode")
                        .arg(PartnerName(f), PartnerTable(f), PartnerKey(f)),
                    SqlArgs{{QStringLiteral("fg"), objectFlag},
                            {QStringLiteral("d1"), from.toString(QStringLiteral("yyyy-MM-dd"))},
                            {QStringLiteral("d2"), to.toString(QStringLiteral("yyyy-MM-dd"))}});
}
