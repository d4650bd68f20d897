/*
 * Implements settling a document: its kinds, the payment modes offered, the spend-over promotion,
 * reading lines from a caller's table, validating the input, writing it, receipt values and the
 * settle dialog's payment arithmetic. A save goes CheckSettleInput, then SettlementWriter::run
 * inside one TransGuard transaction: references, the sale or purchase with its lines, points and
 * header, the money lines, the log, and for a sale the stock last, just before commit. Database
 * failures are sorted by their message text. A taken code gets one more attempt, an update
 * conflict up to ConflictRetries more with short pauses, and every other failure becomes a
 * TSettleError. TSettleSession holds the dialog's state and copies it into a TSettleInput with
 * FillInput.
 */
#include "SettleRules.h"

#include "pBounds.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QDateTime>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

// ---- Document kinds -------------------------------------------------------------------

bool IsValidSettleKind(SettleKind kind)
{
    // Relies on the kinds from PosSale to PurchaseReturn being declared contiguously in that
    // order; IsSaleKind likewise takes PosSale through SaleReturn as the sale kinds.
    return int(kind) >= int(SettleKind::PosSale) && int(kind) <= int(SettleKind::PurchaseReturn);
}

bool IsSaleKind(SettleKind kind)
{
    return int(kind) >= int(SettleKind::PosSale) && int(kind) <= int(SettleKind::SaleReturn);
}

bool IsReturnKind(SettleKind kind)
{
    return kind == SettleKind::PosReturn || kind == SettleKind::SaleReturn || kind == SettleKind::PurchaseReturn;
}

bool IsCounterKind(SettleKind kind)
{
    return kind == SettleKind::PosSale || kind == SettleKind::PosReturn;
}

QString SettleTypeText(SettleKind kind)
{
    switch (kind) {
    case SettleKind::PosSale:
    case SettleKind::Sale:
        return QStringLiteral("销售出库");
    case SettleKind::PosReturn:
    case SettleKind::SaleReturn:
        return QStringLiteral("销售退货");
    case SettleKind::Purchase:
        return QStringLiteral("采购进货");
    case SettleKind::PurchaseReturn:
        return QStringLiteral("采购退货");
    default:
        return {};
    }
}

QString SettleCodePrefix(SettleKind kind)
{
    if (!IsSaleKind(kind))
        return {};
    // Only sale kinds get a prefix, "XT" for the return kinds and "XS" otherwise; a purchase code
    // comes from BillNo, which CheckSettleInput requires for non-sale kinds.
    return IsReturnKind(kind) ? QStringLiteral("XT") : QStringLiteral("XS");
}

TSettleSettings SettleSettingsFrom(const TSysConfCls &conf)
{
    TSettleSettings s;
    s.AllowArrearsReckon = conf.AllowArrearsReckon();
    s.ChangeToFill = conf.ChangeToFill();
    s.SaleIntegral = conf.SaleIntegral();
    s.NMoneyToOne = conf.NMoneyToOne();
    s.MemBirthdayDbl = conf.MemBirthdayDbl();
    return s;
}

// ---- Payment modes --------------------------------------------------------------------

QList<TPayMode> OfferedModes(TDBOperator &db, SettleKind kind)
{
    // Sale kinds are offered the modes flagged issale and the other kinds those flagged isStock,
    // stopped modes excluded and ordered by id so the list keeps a fixed order.
    const RowSet rs = db.Query(IsSaleKind(kind)
                                   ? QStringLiteral("select * from CheckOutModeInfo where isstop=0 and issale=1 order by CheckOutID asc")
                                   : QStringLiteral("select * from CheckOutModeInfo where isstop=0 and isStock=1 order by CheckOutID asc"));
    QList<TPayMode> modes;
    for (int i = 0; i < rs.count(); ++i)
        modes.append({rs.text(i, QStringLiteral("CheckOutID")), rs.text(i, QStringLiteral("CheckOutName"))});
    return modes;
}

QString DefaultModeID(TDBOperator &db)
{
    return DefaultCheckoutID(db);
}

// ---- Spend-over promotion -------------------------------------------------------------

Money SpendOverDiscount(Money amount, Money threshold, Money reduction, bool perMultiple)
{
    // No threshold or an amount below it gives a zero discount. Without perMultiple the reduction
    // is taken once, e.g. 250 against 100 minus 20 gives 20.
    if (threshold <= Money() || amount < threshold)
        return {};
    qint64 n = 1;
    if (perMultiple) {
        // Multiples are counted on whole yuan: amount 250 and threshold 100 give n = 2, so a
        // reduction of 20 takes 40. With a threshold of 0.30, t is 0 and the exact raw values give
        // 1.00 / 0.30 = 3 multiples.
        const qint64 a = amount.rounded(0).raw() / Money::Scale;
        const qint64 t = threshold.rounded(0).raw() / Money::Scale;
        // A threshold below half a yuan rounds to nothing; count its exact multiples instead
        // of dividing by zero.
        n = t >= 1 ? a / t : amount.raw() / threshold.raw();
    }
    return reduction * n;
}

std::optional<TSpendOver> FindSpendOver(TDBOperator &db, const QDate &today, Money amount, bool walkInMember)
{
    // The day is compared as yyyy-MM-dd text against begindate and enddate.
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The rule's weekday ticks (week_1 Monday .. week_7 Sunday) limit the days it runs on;
    // of several current rules the oldest wins.
    const QString weekday = QStringLiteral("week_%1").arg(today.dayOfWeek());
    // A column name cannot be a bound parameter, so the weekday column is put into the text; it is
    // built from dayOfWeek, 1 to 7.
    const RowSet rs = db.Query(QStringLiteral("select * from PromotionsInfo where begindate<=:p1 and enddate>=:p2 and transtype=:p3 and ")
                                   + weekday + QStringLiteral("=1 order by ID"),
                               SqlArgs{{"p1", day}, {"p2", day}, {"p3", QStringLiteral("超额直减")}});
    if (rs.isEmpty())
        return std::nullopt;
    TSpendOver so;
    // Only the first, oldest rule is read. If it is for members only and the customer is the
    // walk-in member, nothing is returned, even when a later rule would apply.
    so.Threshold = Money::fromVariant(rs.value(0, QStringLiteral("sprice")));
    so.Reduction = Money::fromVariant(rs.value(0, QStringLiteral("nprice")));
    so.PerMultiple = rs.value(0, QStringLiteral("beijian")).toInt() != 0;
    so.MembersOnly = rs.value(0, QStringLiteral("ismem")).toInt() != 0;
    if (so.MembersOnly && walkInMember)
        return std::nullopt;
    // This repeats SpendOverDiscount's own test so that a rule that does not apply yields no
    // TSpendOver at all rather than one with a zero discount.
    if (so.Threshold <= Money() || amount < so.Threshold)
        return std::nullopt;
    so.Discount = SpendOverDiscount(amount, so.Threshold, so.Reduction, so.PerMultiple);
    so.Remark = QStringLiteral("超额直减【满%1直减%2】").arg(so.Threshold.toFixed(2), so.Reduction.toFixed(2));
    return so;
}

// ---- Input ----------------------------------------------------------------------------

double TSettleLine::FactNum() const
{
    // An explicit base-unit quantity wins; otherwise it is quantity times the conversion rate,
    // e.g. 3 boxes at 12 per box give 36, rounded to six decimals.
    return RoundDecimals(6, Fact ? *Fact : Num * CRates);
}

namespace {

// The caller's table, read through its invokable methods: it lives in another library, so
// only its meta-object is shared.
class LineTableReader {
public:
    // invokeMethod needs a non-const object, hence the cast. A null table, or one lacking either
    // method, refuses the whole settlement before any row is read.
    explicit LineTableReader(const QObject *table)
        : m_table(const_cast<QObject *>(table))
    {
        QStringList fields;
        int count = 0;
        if (!m_table
            || !QMetaObject::invokeMethod(m_table, "fields", Qt::DirectConnection, Q_RETURN_ARG(QStringList, fields))
            || !QMetaObject::invokeMethod(m_table, "recordCount", Qt::DirectConnection, Q_RETURN_ARG(int, count)))
            throw TSettleError(QStringLiteral("没有收到单据的商品明细，不能结帐！"));
        m_fields = fields;
        m_count = count;
    }

    int count() const { return m_count; }

    bool has(const QString &field) const
    {
        // Field names match case-insensitively, so a table column "crates" answers "CRates".
        for (const QString &f : m_fields)
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    QVariant value(int row, const QString &field) const
    {
        QVariant v;
        // A field the table lacks is not asked for and gives an invalid QVariant; the result of
        // invokeMethod is not checked, so a failed call gives one as well.
        if (has(field))
            QMetaObject::invokeMethod(m_table, "value", Qt::DirectConnection, Q_RETURN_ARG(QVariant, v), Q_ARG(int, row),
                                      Q_ARG(QString, field));
        return v;
    }

    bool isSet(int row, const QString &field) const
    {
        const QVariant v = value(row, field);
        // Invalid, null and blank-string values all count as unset, so number() and money() return
        // their fallback for them.
        return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    }

    double number(int row, const QString &field, double fallback) const
    {
        if (!isSet(row, field))
            return fallback;
        const QVariant v = value(row, field);
        bool ok = false;
        // A Money value is converted as it is; anything else must parse as a finite double, so
        // "abc" or an infinite value throws, naming the row counted from 1.
        const double d = v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble(&ok);
        if (v.userType() != qMetaTypeId<Money>() && (!ok || !std::isfinite(d)))
            throw bad(row, field);
        return d;
    }

    Money money(int row, const QString &field, Money fallback) const
    {
        if (!isSet(row, field))
            return fallback;
        const QVariant v = value(row, field);
        // Only strings are parsed first; a string Money::parse rejects throws, and other types go
        // straight to Money::fromVariant.
        if (v.typeId() == QMetaType::QString && !Money::parse(v.toString()))
            throw bad(row, field);
        return Money::fromVariant(v);
    }

private:
    static TSettleError bad(int row, const QString &field)
    {
        return TSettleError(QStringLiteral("第%1行商品明细的%2不是有效的数字，不能结帐！").arg(row + 1).arg(field));
    }

    QObject *m_table;
    QStringList m_fields;
    int m_count = 0;
};

} // namespace

QList<TSettleLine> ReadSettleLines(const QObject *table, SettleKind kind)
{
    const LineTableReader t(table);
    const bool sale = IsSaleKind(kind);
    // Tables name the cost column either costprice or goodscost; costprice is used when present.
    const QString cost = t.has(QStringLiteral("costprice")) ? QStringLiteral("costprice") : QStringLiteral("goodscost");
    QList<TSettleLine> lines;
    for (int i = 0; i < t.count(); ++i) {
        TSettleLine l;
        l.GoodsID = t.value(i, QStringLiteral("goodsid")).toString();
        l.GUinCode = t.value(i, QStringLiteral("guincode")).toString();
        // Defaults for unset cells: conversion rate 1, quantity 0, rebate 1, rate-adjusted price
        // the goods price, and integral -1. In writeSale an integral of 0 earns points by money, 1
        // or more by quantity, and a negative one earns none.
        l.CRates = t.number(i, QStringLiteral("CRates"), 1);
        l.CostPrice = t.money(i, cost, Money());
        l.GoodsPrice = t.money(i, QStringLiteral("goodsprice"), Money());
        l.Num = t.number(i, QStringLiteral("num"), 0);
        // Fact stays empty unless the table sets it, so FactNum works the base quantity out from
        // Num and CRates.
        if (t.isSet(i, QStringLiteral("factnum")))
            l.Fact = t.number(i, QStringLiteral("factnum"), 0);
        l.NMoney = t.money(i, QStringLiteral("nmoney"), Money());
        l.Remark = t.value(i, QStringLiteral("remark")).toString();
        l.IsGift = t.number(i, QStringLiteral("iszs"), 0) != 0;
        if (sale) {
            l.Rebate = t.number(i, QStringLiteral("rebate"), 1);
            l.RePrice = t.money(i, QStringLiteral("reprice"), l.GoodsPrice);
            l.Integral = int(t.number(i, QStringLiteral("integral"), -1));
        } else {
            // Purchase-side lines carry no rebate or points columns, and their adjusted price is
            // always the goods price.
            l.RePrice = l.GoodsPrice;
        }
        lines.append(l);
    }
    return lines;
}

Money TSettleInput::ListTotal() const
{
    Money t;
    for (const TSettlePayment &p : Payments)
        t += p.Amount;
    return t;
}

namespace {

bool WalkInSale(const TSettleInput &in)
{
    // The walk-in member only counts on sale kinds; on a purchase DefMem changes nothing.
    return IsSaleKind(in.ReckonType) && in.DefMem;
}

bool ArrearsHonoured(const TSettleInput &in)
{
    return in.Arrears && in.Settings.AllowArrearsReckon && !WalkInSale(in);
}

bool DepositHonoured(const TSettleInput &in)
{
    // A deposit needs the request, the setting, a real customer and a positive change; 0 change
    // writes no deposit.
    return in.ChangeToDeposit && in.Settings.ChangeToFill && !WalkInSale(in) && in.Change() > Money();
}

bool EarnsPoints(const TSettleInput &in)
{
    // Points need a sale kind, a real member and the SaleIntegral setting; writeSale works them
    // out only then.
    return IsSaleKind(in.ReckonType) && !in.DefMem && in.Settings.SaleIntegral;
}

Money StoredValuePaid(const QList<TSettlePayment> &payments)
{
    Money t;
    for (const TSettlePayment &p : payments)
        if (p.CheckOutID == StoredValueModeID)
            t += p.Amount;
    return t;
}

} // namespace

// The checks run in order and the first failure is the refusal returned, so an input with several
// faults reports only the first. nullopt means the input may be saved.
std::optional<TRefusal> CheckSettleInput(const TSettleInput &in)
{
    if (!IsValidSettleKind(in.ReckonType))
        return TRefusal{QStringLiteral("单据类型错误，不能结帐！"), {}};
    if (in.Sign != 1 && in.Sign != -1)
        return TRefusal{QStringLiteral("单据方向错误，不能结帐！"), {}};
    if (!IsSaleKind(in.ReckonType) && in.BillNo.trimmed().isEmpty())
        return TRefusal{QStringLiteral("单据编号不能为空！"), {}};
    // Every kind is a goods document: a money line without goods lines would change no stock
    // and leave a document nobody can explain.
    if (in.Lines.isEmpty())
        return TRefusal{QStringLiteral("单据没有商品明细，不能结帐！"), {}};
    // The whole input is checked against what a store can type: forms refuse it at entry, but
    // the function is the last guard whoever calls it.
    Money linesTotal;
    for (int i = 0; i < in.Lines.size(); ++i) {
        const TSettleLine &l = in.Lines[i];
        const QString row = QStringLiteral("第%1行商品").arg(i + 1);
        if (l.GoodsID.trimmed().isEmpty())
            return TRefusal{row + QStringLiteral("没有商品编号，不能结帐！"), {}};
        // Quantity must lie in bounds and be strictly positive; a return is expressed by Sign -1,
        // never by a negative quantity.
        if (!QuantityInBounds(l.Num) || l.Num <= 0)
            return TRefusal{row + QStringLiteral("的数量无效（应大于0，不超过%1，最多4位小数），不能结帐！").arg(MaxQuantity, 0, 'f', 0), {}};
        if (!std::isfinite(l.CRates) || l.CRates <= 0 || l.CRates > MaxQuantity)
            return TRefusal{row + QStringLiteral("的换算率无效，不能结帐！"), {}};
        // The bound on Fact is MaxQuantity squared because it may be a quantity times a conversion
        // rate, each up to MaxQuantity.
        if (l.Fact && (!std::isfinite(*l.Fact) || std::fabs(*l.Fact) > MaxQuantity * MaxQuantity))
            return TRefusal{row + QStringLiteral("的基本单位数量无效，不能结帐！"), {}};
        if (l.GoodsPrice < Money() || !AmountInBounds(l.GoodsPrice) || l.RePrice < Money() || !AmountInBounds(l.RePrice)
            || l.CostPrice < Money() || !AmountInBounds(l.CostPrice))
            return TRefusal{row + QStringLiteral("的单价无效，不能结帐！"), {}};
        if (!std::isfinite(l.Rebate) || l.Rebate < 0 || l.Rebate > 1)
            return TRefusal{row + QStringLiteral("的折扣无效，不能结帐！"), {}};
        if (l.NMoney < Money() || !AmountInBounds(l.NMoney))
            return TRefusal{row + QStringLiteral("的金额无效，不能结帐！"), {}};
        linesTotal += l.NMoney;
    }
    if (in.BillMoney < Money() || !AmountInBounds(in.BillMoney))
        return TRefusal{QStringLiteral("单据金额超出范围，不能结帐！"), {}};
    // Money compares exactly: lines of 10.00 and 5.50 against a bill of 15.49 are refused, with
    // both figures in the message.
    if (linesTotal != in.BillMoney)
        return TRefusal{QStringLiteral("单据金额%1与商品明细的合计%2不符，不能结帐！")
            .arg(in.BillMoney.toFixed(2), linesTotal.toFixed(2)), {}};
    for (const TSettlePayment &p : in.Payments)
        if (p.Amount < Money() || !AmountInBounds(p.Amount))
            return TRefusal{QStringLiteral("支付金额无效，不能结帐！"), {}};
    if (in.Tendered && (*in.Tendered < Money() || !AmountInBounds(*in.Tendered)))
        return TRefusal{QStringLiteral("实付金额无效，不能结帐！"), {}};
    // An empty date passes; otherwise either a full yyyy-MM-dd HH:mm:ss or a bare yyyy-MM-dd is
    // accepted.
    if (!in.TransDate.trimmed().isEmpty()
        && !QDateTime::fromString(in.TransDate.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
        && !QDate::fromString(in.TransDate.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid())
        return TRefusal{QStringLiteral("单据日期“%1”无效，不能结帐！").arg(in.TransDate), {}};
    if (in.Discount < Money())
        return TRefusal{QStringLiteral("优惠金额不能小于0！"), {}};
    if (in.Discount > in.BillMoney)
        return TRefusal{QStringLiteral("优惠金额不能大于单据金额！"), {}};
    for (const TSettlePayment &p : in.Payments) {
        if (p.CheckOutID.trimmed().isEmpty())
            return TRefusal{QStringLiteral("请选择结算方式！"), {}};
        if (p.CheckOutID == StoredValueModeID && WalkInSale(in))
            return TRefusal{QStringLiteral("不能使用该支付类型！"), {}};
    }
    // Stored-value rows are summed against the balance the caller passed; checkStoredValue and
    // writeMoneyLines check the balance again against the database.
    if (StoredValuePaid(in.Payments) > in.Balance)
        return TRefusal{QStringLiteral("您的余额不足！"), {}};
    if (in.ListTotal() > in.Due())
        return TRefusal{QStringLiteral("支付金额不能超过应付金额！"), {}};
    if (in.TenderedMoney() < in.ListTotal())
        return TRefusal{QStringLiteral("实付金额不能少于支付列表的合计！"), {}};
    if (!ArrearsHonoured(in) && in.Due() > in.TenderedMoney())
        return TRefusal{QStringLiteral("还没有完成付款，不能结帐！"), {}};
    // The setting is truncated first, so 0.9 yuan per point counts as 0 and is refused; writeSale
    // divides by this figure.
    if (EarnsPoints(in) && std::trunc(in.Settings.NMoneyToOne) < 1)
        return TRefusal{QStringLiteral("积分设置错误：多少元积一分不能小于1，不能结帐！"), {}};
    return std::nullopt;
}

// ---- Save -----------------------------------------------------------------------------

namespace {

// Conflict means the save may start over at once; Busy, KeyTaken and the two code cases are
// reported to the cashier.
enum class DbFailure { Other, DocCodeTaken, FillCodeTaken, KeyTaken, Busy, Conflict };

DbFailure Classify(const QString &message)
{
    const QString m = message.toLower();
    // Key violations are told apart by the constraint name in the message: the document code, the
    // fill code, or any other key.
    if (m.contains(QStringLiteral("primary or unique key")) || m.contains(QStringLiteral("duplicate value"))) {
        if (m.contains(QStringLiteral("pk_transinfo")))
            return DbFailure::DocCodeTaken;
        if (m.contains(QStringLiteral("pk_fillmoneylog")))
            return DbFailure::FillCodeTaken;
        return DbFailure::KeyTaken;
    }
    // A row another workstation changed and committed after this save began: nothing waited,
    // and a fresh start sees its change.
    if (m.contains(QStringLiteral("update conflicts")) && !m.contains(QStringLiteral("lock time-out")))
        return DbFailure::Conflict;
    // This comes after the Conflict test on purpose: an update conflict together with a lock
    // time-out waited on a lock, so it counts as Busy, not as a retryable conflict.
    if (m.contains(QStringLiteral("update conflicts")) || m.contains(QStringLiteral("deadlock"))
        || m.contains(QStringLiteral("lock conflict")) || m.contains(QStringLiteral("lock time-out")))
        return DbFailure::Busy;
    return DbFailure::Other;
}

QDate DepositDate(const QString &transDate)
{
    // A full date-time gives its date, else the first ten characters are read as yyyy-MM-dd, and
    // an unreadable value falls back to today.
    QDateTime dt = QDateTime::fromString(transDate.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt.date();
    const QDate d = QDate::fromString(transDate.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

// Everything one line of a document writes, in one statement: its transdetail row; for a bought
// line (not a gift) the unit's purchase price and the goods' new average cost; and, unless the
// document changes its stock at the end (a sale, see StockBlockSql), the stock of goods that keep
// stock. Through a server each statement is a round trip, and a document of fifty lines would
// otherwise make several hundred of them.
const QString LineBlockSql = QStringLiteral(
    "execute block (tc type of column transdetail.transcode = :tc, guin type of column transdetail.guincode = :guin,"
    "gid type of column transdetail.goodsid = :gid, cost type of column transdetail.goodscost = :cost,"
    "price type of column transdetail.goodsprice = :price, rebate type of column transdetail.rebate = :rebate,"
    "reprice type of column transdetail.reprice = :reprice, num type of column transdetail.num = :num,"
    "fact type of column transdetail.factnum = :fact, money type of column transdetail.nmoney = :money,"
    "remark type of column transdetail.gremark = :remark, gift type of column transdetail.iszs = :gift,"
    "bought smallint = :bought, newcost type of column goodsinfo.costprice = :newcost,"
    "stock smallint = :stock, sid type of column goodsstorageinfo.storageid = :sid, change double precision = :change) as "
    "begin "
    "insert into transdetail(transcode,guincode,goodsid,goodscost,goodsprice,rebate,reprice,num,factnum,nmoney,gremark,"
    "iszs,serialno,batchno,scdate) values(:tc,:guin,:gid,:cost,:price,:rebate,:reprice,:num,:fact,:money,:remark,"
    ":gift,null,null,null); "
    "if (bought=1) then begin "
    "update goodsunitdetail set inprice=:price where guincode=:guin; "
    "update goodsinfo set costprice=:newcost where goodsid=:gid; "
    "end "
    "if (stock=1) then if (exists(select 1 from goodsinfo where goodsid=:gid and isstorage<>0)) then begin "
    "update goodsstorageinfo set storagecount=storagecount+:change where storageid=:sid and goodsid=:gid; "
    "if (row_count=0) then insert into goodsstorageinfo(storageid,goodsid,storagecount) values(:sid,:gid,:change); "
    "end "
    "end");

// One line's write values beyond its TSettleLine: the money is already signed by the caller, and
// Bought selects the price and average-cost update in LineBlockSql.
struct TLineWrite {
    double Rebate = 1;
    Money RePrice;
    Money NMoney;
    bool Bought = false;
    Money NewCost;
    bool StockHere = true; // the line's stock is written with the line, not by StockBlockSql
    double StockChange = 0;
};

void WriteLine(TDBOperator &db, const QString &code, const TSettleLine &l, double fact, int s, const QString &storageID,
               const TLineWrite &w)
{
    // Quantities are signed here by s, the document's Sign, while money and stock change arrive
    // already signed in w.
    db.Exec(LineBlockSql, SqlArgs{{"tc", code}, {"guin", l.GUinCode}, {"gid", l.GoodsID}, {"cost", l.CostPrice},
                                  {"price", l.GoodsPrice}, {"rebate", w.Rebate}, {"reprice", w.RePrice}, {"num", l.Num * s},
                                  {"fact", fact * s}, {"money", w.NMoney}, {"remark", l.Remark}, {"gift", l.IsGift ? 1 : 0},
                                  {"bought", w.Bought ? 1 : 0}, {"newcost", w.NewCost}, {"stock", w.StockHere ? 1 : 0},
                                  {"sid", storageID}, {"change", w.StockChange}});
}

// What a sale changes that other counters change too: each sold goods' last sale and the stock
// of goods that keep stock, for up to StockSlots lines in one statement (unused slots null).
// A sale writes these last, just before it commits, and in the order of the goods' numbers, so
// that a counter holds the rows for as short a time as it can and two counters never wait on
// each other crosswise. Where another counter holds a goods' rows, the change waits for it; once
// that sale is committed the engine refuses the change as an update conflict, and the block
// makes it again at once on the rows as they now are (read-committed), up to StockRetries times.
constexpr int StockSlots = 8;
constexpr int StockRetries = 50;
const QString &StockBlockSql()
{
    // Built once. Each of the StockSlots slots has its own pair of parameters, g0/c0 to g7/c7, and
    // its own loop. A deadlock or update conflict inside the inner block counts a try and runs the
    // updates again; the StockRetries-th failure re-raises it, which fails the whole statement.
    static const QString sql = [] {
        QStringList params{QStringLiteral("sid type of column goodsstorageinfo.storageid = :sid"),
                           QStringLiteral("lastsale type of column goodsinfo.lastsale = :lastsale")};
        QString body;
        for (int i = 0; i < StockSlots; ++i) {
            params << QStringLiteral("g%1 type of column goodsinfo.goodsid = :g%1").arg(i)
                   << QStringLiteral("c%1 double precision = :c%1").arg(i);
            body += QStringLiteral(
                        "if (g%1 is not null) then begin "
                        "tries = 0; done = 0; "
                        "while (done = 0) do begin "
                        "begin "
                        "update goodsinfo set lastsale=:lastsale where goodsid=:g%1; "
                        "if (exists(select 1 from goodsinfo where goodsid=:g%1 and isstorage<>0)) then begin "
                        "update goodsstorageinfo set storagecount=storagecount+:c%1 where storageid=:sid and goodsid=:g%1; "
                        "if (row_count=0) then insert into goodsstorageinfo(storageid,goodsid,storagecount) values(:sid,:g%1,:c%1); "
                        "end "
                        "done = 1; "
                        "when gdscode deadlock, gdscode update_conflict do begin "
                        "tries = tries + 1; "
                        "if (tries >= %2) then exception; "
                        "end "
                        "end "
                        "end "
                        "end ")
                        .arg(i)
                        .arg(StockRetries);
        }
        return QStringLiteral("execute block (") + params.join(u',')
            + QStringLiteral(") as declare tries integer; declare done smallint; begin ") + body + QStringLiteral("end");
    }();
    return sql;
}

struct TStockChange {
    QString GoodsID;
    double Change = 0;
};

// The goods of `ids` that exist, asked in fixed-size groups so that one prepared statement
// serves every document (a short group repeats its last number).
QSet<QString> ExistingGoods(TDBOperator &db, const QStringList &ids)
{
    // Sixteen ids per query. Twenty ids take two queries: ids 0 to 15, then 16 to 19 with id 19
    // repeated in the twelve unused places; a repeated id only finds the same row again.
    constexpr int Group = 16;
    static const QString sql = [] {
        QStringList marks;
        for (int i = 0; i < Group; ++i)
            marks << QStringLiteral(":g%1").arg(i);
        return QStringLiteral("select goodsid from goodsinfo where goodsid in (") + marks.join(u',') + u')';
    }();
    QSet<QString> found;
    for (qsizetype at = 0; at < ids.size(); at += Group) {
        SqlArgs args;
        for (int i = 0; i < Group; ++i)
            args.add(QStringLiteral("g%1").arg(i), ids.at(std::min(at + i, ids.size() - 1)));
        const RowSet rs = db.Query(sql, args);
        for (int r = 0; r < rs.count(); ++r)
            found.insert(rs.text(r, QStringLiteral("goodsid")));
    }
    return found;
}

// Writes one attempt of a save inside the transaction SaveSettlement opened. It holds references
// to the caller's objects and writes the chosen code back through `code`, so that SaveSettlement
// can name it in its messages; r collects the result that run returns.
class SettlementWriter {
public:
    SettlementWriter(TDBOperator &db, const TSettleInput &in, const TWorkContext &ctx, QString &code)
        : db(db), in(in), ctx(ctx), code(code), s(in.Sign), sale(IsSaleKind(in.ReckonType))
    {
        // An input that names no operator or workstation flag takes the context's.
        oper = in.OperID.isEmpty() ? ctx.OperID : in.OperID;
        flag = in.LocalFlag.isEmpty() ? ctx.LocalFlag : in.LocalFlag;
    }

    TSettleResult run()
    {
        // References are checked before anything is written. A check that fails throws, and
        // TransGuard drops the transaction.
        checkReferences();
        r.TypeText = SettleTypeText(in.ReckonType);
        r.Paid = in.ListTotal();
        r.Tendered = in.TenderedMoney();
        r.Change = in.Change();
        checkStoredValue();
        if (sale)
            writeSale();
        else
            writePurchase();
        writeMoneyLines();
        // BillNo is known only after writeSale or writePurchase has chosen the code.
        r.BillNo = code;
        // The change is labelled as a prepayment when depositChange wrote a deposit, that is when
        // r.DepositCode is set.
        const QString label = r.DepositCode.isEmpty() ? QStringLiteral("找    零：") : QStringLiteral("预    付：");
        r.LogText = QStringLiteral("%1,单号：%2,单据金额：%3,支付金额:%4,优惠金额：%5,%6%7")
                        .arg(r.TypeText, code, in.BillMoney.toFixed(2), r.Tendered.toFixed(2),
                             in.Discount.toFixed(2), label, r.Change.toFixed(2));
        WriteSysLog(db, oper, r.LogText);
        // For a sale the stock comes last, after the log; purchases leave stockChanges empty, so
        // this writes nothing for them.
        writeStock();
        return r;
    }

private:
    QString partnerTable() const { return sale ? QStringLiteral("memberinfo") : QStringLiteral("supplierinfo"); }
    QString partnerKey() const { return sale ? QStringLiteral("memid") : QStringLiteral("supplierid"); }
    QString missingPartner() const
    {
        return sale ? QStringLiteral("会员 %1 不存在，不能结帐！").arg(in.CSID)
                    : QStringLiteral("供货商 %1 不存在，不能结帐！").arg(in.CSID);
    }

    // Everything the document names must exist: a line of unknown goods, an unknown storage,
    // partner or payment mode would be stored and never add up.
    void checkReferences()
    {
        if (!RowExists(db, QStringLiteral("select 1 from storageinfo where storageid=:sid"), SqlArgs{{"sid", in.StorageID}}))
            throw TSettleError(QStringLiteral("仓库 %1 不存在，不能结帐！").arg(in.StorageID));
        // A sale without a member skips the partner check; a purchase always needs an existing
        // supplier.
        if (!(sale && in.CSID.trimmed().isEmpty())
            && !RowExists(db, QStringLiteral("select 1 from ") + partnerTable() + QStringLiteral(" where ") + partnerKey()
                                  + QStringLiteral("=:id"),
                          SqlArgs{{"id", in.CSID}}))
            throw TSettleError(missingPartner());
        // Duplicate goods are checked once, and a missing one is reported in the order the lines
        // first name it.
        QStringList seen;
        for (const TSettleLine &l : in.Lines)
            if (!seen.contains(l.GoodsID))
                seen << l.GoodsID;
        const QSet<QString> found = ExistingGoods(db, seen);
        for (const QString &gid : std::as_const(seen))
            if (!found.contains(gid))
                throw TSettleError(QStringLiteral("商品 %1 不存在，不能结帐！").arg(gid));
        // Each payment row looks its mode up separately, repeated modes included.
        for (const TSettlePayment &p : in.Payments)
            if (!RowExists(db, QStringLiteral("select 1 from CheckOutModeInfo where CheckOutID=:cid"), SqlArgs{{"cid", p.CheckOutID}}))
                throw TSettleError(QStringLiteral("结算方式 %1 不存在，不能结帐！").arg(p.CheckOutID));
    }

    // The balance the caller showed may be stale: another workstation may have spent it since.
    // This check tells the cashier early; the deduction itself takes only a balance that
    // covers it (see writeMoneyLines), whatever another workstation committed meanwhile.
    void checkStoredValue()
    {
        // With Sign -1 the amount taken is negative, so a refund to stored value skips this check.
        const Money taken = StoredValuePaid(in.Payments) * s;
        if (taken <= Money())
            return;
        const RowSet rs = db.Query(QStringLiteral("select balance from ") + partnerTable() + QStringLiteral(" where ")
                                       + partnerKey() + QStringLiteral("=:id"),
                                   {{"id", in.CSID}});
        if (rs.isEmpty())
            throw TSettleError(missingPartner());
        if (Money::fromVariant(rs.value(0, 0)) < taken)
            throw TSettleError(QStringLiteral("您的余额不足！"));
    }

    void writeSale()
    {
        // An empty BillNo gets a fresh code from the kind's prefix, the context's day and the
        // flag; otherwise the caller's number is used.
        code = in.BillNo.isEmpty() ? NewTransCode(db, SettleCodePrefix(in.ReckonType), ctx.Today, flag) : in.BillNo;
        Money pointsMoney;
        qint64 fixedPoints = 0;
        for (const TSettleLine &l : in.Lines) {
            const double fact = l.FactNum();
            TLineWrite w;
            w.Rebate = l.Rebate;
            w.RePrice = l.RePrice;
            // Sale stock is not written with the line but collected, negated so that a sale with
            // Sign 1 lowers stock and Sign -1 raises it.
            w.NMoney = l.NMoney * s;
            w.StockHere = false;
            WriteLine(db, code, l, fact, s, in.StorageID, w);
            stockChanges.append({l.GoodsID, -fact * s});
            // Points are collected only for a real member: lines with integral 0 add their money,
            // lines with 1 or more add integral times base quantity, e.g. 2 × 1.5 = 3, and
            // negative ones add nothing.
            if (!in.DefMem) {
                if (l.Integral == 0)
                    pointsMoney += l.NMoney;
                else if (l.Integral >= 1)
                    fixedPoints += std::llround(l.Integral * fact);
            }
        }

        if (!EarnsPoints(in)) {
            // Without points only the member's last visit date is updated.
            db.Exec(QStringLiteral("update memberinfo set lastdate=:ld where memid=:mid"), SqlArgs{{"ld", in.TransDate}, {"mid", in.CSID}});
        } else {
            const qint64 perPoint = static_cast<qint64>(std::trunc(in.Settings.NMoneyToOne));
            if (perPoint < 1) // CheckSettleInput refuses this first; never divide by zero
                throw TSettleError(QStringLiteral("积分设置错误：多少元积一分不能小于1，不能结帐！"));
            // Whole yuan per point, truncated: 257.80 at 10 per point gives 25, plus 3 fixed gives
            // 28, doubled on a birthday to 56, and Sign -1 makes it -56.
            qint64 points = pointsMoney.raw() / Money::Scale / perPoint + fixedPoints;
            if (in.Settings.MemBirthdayDbl && in.Birthday)
                points *= 2;
            points *= s;
            r.Points = int(points);
            // The log row is skipped for 0 points, but the member row is still updated, which also
            // sets the last visit date.
            if (points != 0)
                db.Exec(QStringLiteral("insert into mIntegralChangelog(memid,changetype,mcIntegral,mcTranscode,mcDate) "
                                       "values(:p1,:p2,:p3,:p4,:p5)"),
                        SqlArgs{{"p1", in.CSID}, {"p2", QStringLiteral("消费积分")}, {"p3", points}, {"p4", code}, {"p5", in.TransDate}});
            db.Exec(QStringLiteral("update memberinfo set integral=integral+:ig,TotalIntegral=TotalIntegral+:tig,"
                                   "lastdate=:ld where memid=:mid"),
                    SqlArgs{{"ig", points}, {"tig", points}, {"ld", in.TransDate}, {"mid", in.CSID}});
            UpgradeMemberLevel(db, in.CSID);
        }

        // A sale's header ioflag is -Sign; a purchase always writes 1.
        insertHeader(-s);
        depositChange();
    }

    void writePurchase()
    {
        code = in.BillNo;
        for (const TSettleLine &l : in.Lines) {
            const double fact = l.FactNum();
            const Money money = l.NMoney * s;
            TLineWrite w;
            w.RePrice = l.GoodsPrice;
            w.NMoney = money;
            if (!l.IsGift) {
                // Read before the line's stock is written: the average weighs the stock as it was.
                Money cost = NewAverageCost(db, l.GoodsID, money, fact * s);
                // costprice is per base unit, the line's price per unit of the line
                if (cost < Money())
                    cost = l.CRates > 0 ? l.GoodsPrice.dividedBy(l.CRates) : l.GoodsPrice;
                // Gift lines leave the purchase price and the average cost untouched.
                w.Bought = true;
                w.NewCost = cost;
            }
            // Purchase stock is written with its line, since StockHere keeps its default true.
            w.StockChange = fact * s;
            WriteLine(db, code, l, fact, s, in.StorageID, w);
        }
        insertHeader(1);
        depositChange();
    }

    void insertHeader(int ioflag)
    {
        db.Exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,storageid,csid,staffid,transmoney,paidmoney,"
                               "offersmoney,remark,ioflag,fromflag,sourcecode,operid,IsVerify) values(:p1,:p2,:p3,:p4,:p5,:p6,"
                               ":p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14,:p15)"),
                SqlArgs{{"p1", code}, {"p2", r.TypeText}, {"p3", in.TransDate}, {"p4", in.StorageID}, {"p5", in.CSID}, {"p6", in.StaffID}, {"p7", in.BillMoney * s}, {"p8", r.Paid * s}, {"p9", in.Discount * s}, {"p10", in.Remark.trimmed()}, {"p11", ioflag}, {"p12", flag}, {"p13", QVariant()}, {"p14", oper}, {"p15", 1}});
    }

    void depositChange()
    {
        // Only the change goes to the partner's balance, e.g. a payment of 120 on 100 due credits
        // 20.
        if (!DepositHonoured(in))
            return;
        const Money change = r.Change;
        db.Exec(QStringLiteral("update ") + partnerTable() + QStringLiteral(" set balance=balance+:chg where ") + partnerKey()
                    + QStringLiteral("=:id"),
                {{"chg", change}, {"id", in.CSID}});
        // Anything but exactly one updated row means the partner does not exist and the save is
        // refused.
        if (db.lastAffected() != 1)
            throw TSettleError(missingPartner());
        // Sales take "CZ" fill codes and purchases "YF", dated by the document's own date.
        r.DepositCode = NewFillCode(db, sale ? QStringLiteral("CZ") : QStringLiteral("YF"), DepositDate(in.TransDate), flag);
        // The log's flag column is written directly into the statement text: 0 for sales, 1 for
        // purchases.
        db.Exec(QStringLiteral("insert into FillMoneyLog(FillCode,filldate,MemID,FillMoney,AddMoney,remark,operid,flag,storageid) "
                               "values(:fc,:fd,:mid,:fm,:am,:rm,:opid,%1,:sid)")
                    .arg(sale ? 0 : 1),
                {{"fc", r.DepositCode}, {"fd", in.TransDate}, {"mid", in.CSID}, {"fm", change}, {"am", Money()},
                 {"rm", QStringLiteral("找零转预存【单据编号：%1】").arg(code)}, {"opid", oper}, {"sid", in.StorageID}});
        // The deposit's money row is kept under the fill code as cash, with paycode pointing back
        // to the document.
        db.Exec(QStringLiteral("insert into transmoneylist(transcode,checkoutid,checkoutmoney,paycode,eventdate) "
                               "values(:tc,:cid,:cm,:pc,:ed)"),
                SqlArgs{{"tc", r.DepositCode}, {"cid", CashModeID}, {"cm", change}, {"pc", code}, {"ed", in.TransDate}});
    }

    // A sale's last sales and stock, goods by goods in the order of their numbers (a goods on
    // several lines keeps the order of its lines); see StockBlockSql.
    void writeStock()
    {
        // A stable sort keeps the line order of a goods that appears on several lines. Ten changes
        // take two statements: eight slots, then two used and six left null.
        std::stable_sort(stockChanges.begin(), stockChanges.end(),
                         [](const TStockChange &a, const TStockChange &b) { return a.GoodsID < b.GoodsID; });
        for (qsizetype at = 0; at < stockChanges.size(); at += StockSlots) {
            SqlArgs args{{"sid", in.StorageID}, {"lastsale", in.TransDate}};
            for (int i = 0; i < StockSlots; ++i) {
                const bool used = at + i < stockChanges.size();
                args.add(QStringLiteral("g%1").arg(i), used ? QVariant(stockChanges.at(at + i).GoodsID) : QVariant());
                args.add(QStringLiteral("c%1").arg(i), used ? QVariant(stockChanges.at(at + i).Change) : QVariant());
            }
            db.Exec(StockBlockSql(), args);
        }
    }

    void writeMoneyLines()
    {
        // Starts from the balance the caller passed, not from the database, and subtracts each
        // stored-value amount as signed.
        r.BalanceAfter = in.Balance;
        for (const TSettlePayment &p : in.Payments) {
            const Money amount = p.Amount * s;
            if (p.CheckOutID == StoredValueModeID) {
                // Taken only from a balance that covers it as it stands now.
                db.Exec(QStringLiteral("update ") + partnerTable() + QStringLiteral(" set balance=balance-:bc where ")
                            + partnerKey() + QStringLiteral("=:mid")
                            + (amount > Money() ? QStringLiteral(" and balance>=:bc") : QString()),
                        {{"bc", amount}, {"mid", in.CSID}});
                // No updated row means either the balance fell short or the partner is gone;
                // asking for the row tells the two apart for the message.
                if (db.lastAffected() != 1) {
                    if (RowExists(db, QStringLiteral("select 1 from ") + partnerTable() + QStringLiteral(" where ") + partnerKey()
                                          + QStringLiteral("=:id"),
                                  SqlArgs{{"id", in.CSID}}))
                        throw TSettleError(QStringLiteral("您的余额不足！"));
                    throw TSettleError(missingPartner());
                }
                r.BalanceAfter -= amount;
            }
            // Every payment, stored value included, gets its money row under the document code,
            // signed by Sign.
            db.Exec(QStringLiteral("insert into TransMoneyList(transcode,checkoutID,CheckOutMoney,paycode,eventdate,tmlRemark) "
                                   "values(:tc,:cid,:cm,:pc,:ed,:rm)"),
                    SqlArgs{{"tc", code}, {"cid", p.CheckOutID}, {"cm", amount}, {"pc", QVariant()}, {"ed", in.TransDate}, {"rm", p.Remark}});
        }
    }

    TDBOperator &db;
    const TSettleInput &in;
    const TWorkContext &ctx;
    QString &code;
    const int s;
    const bool sale;
    QString oper;
    QString flag;
    TSettleResult r;
    QList<TStockChange> stockChanges;
};

} // namespace

TSettleResult SaveSettlement(TDBOperator &db, const TSettleInput &in)
{
    // Uses the current work context for the operator, flag and day.
    return SaveSettlement(db, in, CurrentWorkContext());
}

TSettleResult SaveSettlement(TDBOperator &db, const TSettleInput &in, const TWorkContext &ctx)
{
    // Validation runs once, before any transaction or retry; a refusal never touches the database.
    if (const std::optional<TRefusal> refusal = CheckSettleInput(in))
        throw TSettleError(refusal->message);
    // Codes are computed, not reserved: a workstation sharing this one's flag may store the
    // same code first. Our transaction only sees that in a fresh snapshot, so the whole save
    // starts over once with a new code when the code was ours to choose.
    const bool ownCode = IsSaleKind(in.ReckonType) && in.BillNo.isEmpty();
    // Stock, balances and points are running sums that every counter changes. A sale meets
    // another counter's committed change of its stock rows statement by statement (see
    // writeStock); what is left is a purchase whose snapshot began before another workstation
    // committed a change to the same row, or two sales to the same member at once. The engine
    // refuses those, which is no reason to bother the cashier: the whole save starts over in a
    // fresh transaction (nothing of the refused one is kept) after a short, varied pause so
    // that the workstations do not meet again at once, a good hundred times (about a second
    // at the most) before the cashier is told anything.
    constexpr int ConflictRetries = 120;
    // Inside a transaction the caller opened, starting over would lose the caller's work, so
    // conflicts are retried only when this call owns the transaction.
    const bool mayStartOver = !db.InTransaction();
    int conflicts = 0;
    // A sale changes only running sums and rows of its own, so it runs read-committed: where
    // it meets another counter's committed change it runs that statement again rather than
    // starting over. A purchase works out the goods' average cost from what it reads, which
    // must not move before it commits: it keeps its snapshot.
    const bool readCommitted = IsSaleKind(in.ReckonType) && mayStartOver;
    for (int attempt = 0;; ++attempt) {
        // Reset every attempt, so that a retry with an empty BillNo draws a new code instead of
        // reusing the taken one.
        QString code = in.BillNo;
        try {
            TransGuard tg(db, readCommitted ? TransIsolation::ReadCommitted : TransIsolation::Snapshot);
            TSettleResult r = SettlementWriter(db, in, ctx, code).run();
            tg.commit();
            return r;
        } catch (const TSettleError &) {
            // The writer's own refusals (missing references, short balance) go out unchanged and
            // are never retried.
            throw;
        } catch (const CodeRangeError &e) {
            throw TSettleError(e.message(), TSettleFailure::Database);
        } catch (const DbError &e) {
            const DbFailure f = Classify(e.message());
            // Only the first attempt may retry for a taken code: the document code only when it
            // was computed here, the fill code always. A second collision is reported.
            if (attempt == 0 && ((f == DbFailure::DocCodeTaken && ownCode) || f == DbFailure::FillCodeTaken))
                continue;
            if (f == DbFailure::Conflict && mayStartOver && conflicts < ConflictRetries) {
                ++conflicts;
                // The pause grows with the count: after the first conflict 500 to 1999
                // microseconds, and from the tenth on 500 to 10999, the upper bound being
                // exclusive.
                std::this_thread::sleep_for(std::chrono::microseconds(
                    QRandomGenerator::global()->bounded(500, 1000 + 1000 * std::min(conflicts, 10))));
                continue;
            }
            // Conflicts still reach this point once retries are used up or the caller owns the
            // transaction; they are reported as Busy, like a lock wait or another key.
            switch (f) {
            case DbFailure::DocCodeTaken:
                throw TSettleError(ownCode ? QStringLiteral("单据编号 %1 已被其他工作站使用，本次结帐没有保存，请重新保存。").arg(code)
                                           : QStringLiteral("单据编号 %1 已被其他工作站使用，本次结帐没有保存。"
                                                            "请取消结帐，换一个单据编号后重新保存。")
                                                 .arg(code),
                                   TSettleFailure::CodeTaken);
            case DbFailure::FillCodeTaken:
                throw TSettleError(QStringLiteral("预存编号已被其他工作站使用，本次结帐没有保存，请重新保存。"),
                                   TSettleFailure::CodeTaken);
            case DbFailure::KeyTaken:
            case DbFailure::Busy:
            case DbFailure::Conflict:
                throw TSettleError(QStringLiteral("其他工作站正在修改相同的库存、余额或积分，本次结帐没有保存，请稍后重新保存。"),
                                   TSettleFailure::Busy);
            case DbFailure::Other:
                break;
            }
            throw TSettleError(QStringLiteral("结帐失败，本次数据没有保存：\n%1").arg(e.message()), TSettleFailure::Database);
        } catch (const std::exception &e) {
            throw TSettleError(QStringLiteral("结帐失败，本次数据没有保存：\n%1").arg(QString::fromStdString(e.what())),
                               TSettleFailure::Database);
        }
    }
}

// ---- Receipt --------------------------------------------------------------------------

QVariantMap SettleReceiptValues(TDBOperator &db, const TSettleInput &in, const TSettleResult &r,
                                const TSettleReceiptContext &ctx)
{
    // The operator falls back to the current context, like the writer's.
    const QString oper = in.OperID.isEmpty() ? CurrentWorkContext().OperID : in.OperID;
    QVariantMap v;
    v[QStringLiteral("单据名称")] = r.TypeText + QStringLiteral("单");
    QString title = ctx.SmallTitle;
    // A "/" in the small title starts a new line on the receipt.
    v[QStringLiteral("标题")] = title.replace(u'/', u'\n');
    // Print style 1 shows the member's number in brackets after the name and, further down, the
    // member's phone and address.
    v[QStringLiteral("会员名称")] = ctx.PrintStyle == 1 ? ctx.MemName + QStringLiteral(" [") + in.CSID + u']' : ctx.MemName;
    v[QStringLiteral("会员编号")] = in.CSID;
    v[QStringLiteral("单据编号")] = r.BillNo;
    v[QStringLiteral("销售单号")] = r.BillNo;
    v[QStringLiteral("收银员")] = ctx.PrintOperName ? ctx.OperName : oper;
    // The points shown are those before the sale plus this sale's, which are negative for Sign -1.
    v[QStringLiteral("当前积分")] = ctx.CurIntegral + r.Points;
    v[QStringLiteral("本次积分")] = r.Points;
    v[QStringLiteral("可用余额")] = QVariant::fromValue(r.BalanceAfter);
    v[QStringLiteral("应收金额")] = QVariant::fromValue(in.BillMoney);
    v[QStringLiteral("支付金额")] = QVariant::fromValue(r.Tendered);
    v[QStringLiteral("优惠金额")] = QVariant::fromValue(in.Discount);
    v[QStringLiteral("找零")] = QVariant::fromValue(r.Change);
    v[QStringLiteral("累计欠款")] = QVariant::fromValue(CustomerArrears(db, in.CSID));
    // This bill's arrears are what the bill lacks after payment and discount: bill 100, tendered
    // 80 and discount 5 give 15, while an overpayment gives a negative figure.
    v[QStringLiteral("本单欠款")] = QVariant::fromValue(in.BillMoney - (r.Tendered + in.Discount));
    v[QStringLiteral("脚注")] = ctx.SmallFooter;
    v[QStringLiteral("小票备注")] = in.Remark.trimmed();
    v[QStringLiteral("开单日期")] = in.TransDate;
    const RowSet staff = db.Query(QStringLiteral("select STAFFNAME,TEL from STAFFINFO where STAFFID=:p1"), SqlArgs{{"p1", in.StaffID}});
    // An unknown or empty staff id leaves the handler blank.
    v[QStringLiteral("经办人")] = staff.isEmpty() ? QString() : staff.text(0, QStringLiteral("STAFFNAME"));
    v[QStringLiteral("操作员")] = ctx.OperName;
    QString tel, address;
    if (ctx.PrintStyle == 1) {
        const RowSet mem = db.Query(QStringLiteral("select tel,address,memname from memberinfo where memid=:p1"), SqlArgs{{"p1", in.CSID}});
        if (!mem.isEmpty()) {
            tel = mem.text(0, QStringLiteral("tel"));
            address = mem.text(0, QStringLiteral("address"));
        }
    }
    v[QStringLiteral("联系电话")] = tel;
    v[QStringLiteral("联系地址")] = address;
    v[QStringLiteral("备注信息")] = in.Remark;
    return v;
}

// ---- The dialog's arithmetic ----------------------------------------------------------

TSettleSession::TSettleSession(SettleKind kind, Money billMoney, Money balance, bool walkInMember,
                               const TSettleSettings &settings, const QList<TPayMode> &modes,
                               const QString &defaultModeID)
    : m_kind(kind), m_billMoney(billMoney), m_balance(balance), m_walkIn(walkInMember), m_settings(settings),
      m_modes(modes), m_defaultModeID(defaultModeID)
{
}

bool TSettleSession::walkInSale() const
{
    return m_walkIn && IsSaleKind(m_kind);
}

const TPayMode *TSettleSession::mode(const QString &id) const
{
    for (const TPayMode &m : m_modes)
        if (m.ID == id)
            return &m;
    return nullptr;
}

// Resets the whole payment state. A spend-over discount is applied only on counter kinds, and a
// default mode that is not offered leaves no mode chosen.
void TSettleSession::Start(const std::optional<TSpendOver> &spendOver)
{
    m_payments.clear();
    m_tendered = Money();
    m_discount = Money();
    m_spendOverRemark.clear();
    m_modeID = mode(m_defaultModeID) ? m_defaultModeID : QString();
    m_payMoney = m_billMoney;
    if (IsCounterKind(m_kind) && spendOver) {
        m_discount = spendOver->Discount;
        m_payMoney = m_billMoney - m_discount;
        m_spendOverRemark = spendOver->Remark;
    }
    // Forward kinds exclude the returns, so a refund never preselects stored value.
    const bool forward = m_kind == SettleKind::PosSale || m_kind == SettleKind::Sale || m_kind == SettleKind::Purchase;
    // The walk-in customer has no stored value to spend, whatever the caller passed.
    if (forward && m_balance > Money() && !walkInSale() && mode(StoredValueModeID)) {
        m_modeID = StoredValueModeID;
        // Stored value is preselected for at most what is due: a balance of 30 against 80 due
        // proposes 30.
        m_payMoney = std::min(m_balance, Due());
    }
}

// An empty result means the mode was taken; otherwise it is the message to show, and the mode
// stays as it was.
QString TSettleSession::SelectMode(const QString &modeID)
{
    if (modeID == StoredValueModeID && walkInSale())
        return QStringLiteral("不能使用该支付类型！");
    if (modeID == StoredValueModeID && m_balance <= Money())
        return QStringLiteral("您的余额不足，不能使用该支付类型！");
    m_modeID = modeID;
    return {};
}

Money TSettleSession::ListTotal() const
{
    Money t;
    for (const TSettlePayment &p : m_payments)
        t += p.Amount;
    return t;
}

Money TSettleSession::StoredValueListed() const
{
    return StoredValuePaid(m_payments);
}

TSettleSession::Outcome TSettleSession::Enter()
{
    Outcome o;
    const TPayMode *m = mode(m_modeID);
    if (!m) {
        o.Message = QStringLiteral("请选择结算方式！");
        o.FocusMode = true;
        return o;
    }
    const Money due = Due();
    const Money sum = ListTotal();
    Money a = m_payMoney;
    // The listed amount is capped at what remains: 100 due, 60 listed and 50 entered list 40,
    // while 50 is counted as tendered, so 10 comes back as change.
    Money listed = due >= sum + a ? a : due - sum;
    if (m->ID == StoredValueModeID) {
        // Stored value is not cash: what goes beyond the amount due is neither taken from the
        // balance nor handed back as change.
        a = listed;
        // Earlier "02" rows of this list have already spoken for part of the balance.
        if (m_balance - StoredValueListed() - a < Money()) {
            o.Message = QStringLiteral("您的余额不足！");
            return o;
        }
    }
    // Entering nothing clears the amount, and moves on only when nothing is owed.
    if (a.isZero()) {
        m_payMoney = Money();
        o.FocusNext = Change() >= Money();
        return o;
    }
    m_tendered += a;
    bool found = false;
    // Rows are merged by mode name, case-insensitively, so paying twice in cash gives one row with
    // the sum.
    for (TSettlePayment &p : m_payments) {
        if (p.CheckOutName.compare(m->Name, Qt::CaseInsensitive) == 0) {
            p.Amount += listed;
            found = true;
            break;
        }
    }
    if (!found)
        m_payments.append({m->ID, m->Name, listed, QString()});
    m_payMoney = Money();
    return o;
}

QString TSettleSession::SetDiscount(Money discount)
{
    // A discount above the document amount would turn into change, and change into stored value.
    if (discount < Money())
        return QStringLiteral("优惠金额不能小于0！");
    if (discount > m_billMoney)
        return QStringLiteral("优惠金额不能大于单据金额！");
    m_discount = discount;
    // The amount proposed becomes what remains: bill 100, tendered 30, discount 10 leaves 60.
    m_payMoney = m_billMoney - m_tendered - m_discount;
    return {};
}

void TSettleSession::Reset()
{
    // Keeps the chosen mode and the arrears and deposit choices; only amounts and rows are
    // cleared.
    m_payments.clear();
    m_discount = Money();
    m_tendered = Money();
    m_payMoney = Money();
}

bool TSettleSession::ArrearsEnabled() const
{
    // Arrears can be chosen only while short (change below zero), and a deposit only while over.
    return !walkInSale() && m_settings.AllowArrearsReckon && Change() < Money();
}

bool TSettleSession::ArrearsForbiddenBySetting() const
{
    return !walkInSale() && !m_settings.AllowArrearsReckon && Change() < Money();
}

void TSettleSession::SetAllowArrears(bool on)
{
    m_settings.AllowArrearsReckon = on;
    // Turning the setting off also clears a choice already made, so the save checks for full
    // payment again.
    if (!on)
        m_arrears = false;
}

bool TSettleSession::DepositEnabled() const
{
    return !walkInSale() && m_settings.ChangeToFill && Change() > Money();
}

bool TSettleSession::SetArrears(bool on)
{
    // Turning a choice off always succeeds; turning it on fails when the current amounts do not
    // allow it.
    if (on && !ArrearsEnabled())
        return false;
    m_arrears = on;
    return true;
}

bool TSettleSession::SetDeposit(bool on)
{
    if (on && !DepositEnabled())
        return false;
    m_deposit = on;
    return true;
}

QString TSettleSession::ChangeLabel() const
{
    return m_deposit ? QStringLiteral("预    付：") : QStringLiteral("找    零：");
}

QString TSettleSession::PrepareSave()
{
    // An amount still in the field is entered first, so what was typed counts even when Enter was
    // not pressed.
    if (!m_payMoney.isZero()) {
        const Outcome o = Enter();
        if (!o.Message.isEmpty())
            return o.Message;
    }
    // Same test as CheckSettleInput's: unless arrears were chosen, tendered must cover what is
    // due.
    if (!m_arrears && Due() > m_tendered)
        return QStringLiteral("还没有完成付款，不能结帐！");
    return {};
}

void TSettleSession::FillInput(TSettleInput &in) const
{
    // Copies only the session's part; lines, codes, partner, storage, dates and sign are left to
    // the caller.
    in.ReckonType = m_kind;
    in.BillMoney = m_billMoney;
    in.Balance = m_balance;
    in.DefMem = m_walkIn;
    in.Settings = m_settings;
    in.Payments = m_payments;
    in.Discount = m_discount;
    in.Tendered = m_tendered;
    in.Arrears = m_arrears;
    in.ChangeToDeposit = m_deposit;
}

TReceipt SettleReceipt(TDBOperator &db, const TSettleInput &in, const TSettleResult &r, const TSettleReceiptContext &ctx)
{
    TReceipt rc;
    if (!ctx.SmallTitle.isEmpty())
        rc.Title = ctx.SmallTitle.split(u'/');
    rc.BillNo = r.BillNo;
    rc.Date = in.TransDate;
    if (ctx.PrintOperName)
        rc.Operator = ctx.OperName;
    // The walk-in member's name is left off the receipt.
    if (!in.DefMem)
        rc.Member = ctx.MemName;
    rc.Return = in.Sign < 0;
    for (const TSettleLine &l : in.Lines) {
        TReceiptLine line;
        const RowSet g = db.Query(QStringLiteral("select T1.goodsname,T3.unit from goodsunitdetail T3 join goodsinfo T1 "
                                                 "on T1.goodsid=T3.goodsid where T3.guincode=:u"),
                                  SqlArgs{{"u", l.GUinCode}});
        // The name and unit come from the line's unit code; an unknown code shows the goods id and
        // no unit.
        line.Name = g.isEmpty() ? l.GoodsID : g.text(0, QStringLiteral("goodsname")).trimmed();
        line.Unit = g.isEmpty() ? QString() : g.text(0, QStringLiteral("unit")).trimmed();
        line.Quantity = l.Num;
        line.Price = l.RePrice;
        line.Amount = l.NMoney;
        rc.Lines << line;
    }
    rc.Total = in.BillMoney;
    rc.Discount = in.Discount;
    rc.Due = in.Due();
    for (const TSettlePayment &p : in.Payments)
        rc.Paid << TReceiptPaid{p.CheckOutName.isEmpty() ? p.CheckOutID : p.CheckOutName, p.Amount};
    rc.Tendered = r.Tendered;
    rc.Change = r.Change;
    if (!ctx.SmallFooter.isEmpty())
        rc.Footer = ctx.SmallFooter.split(u'/');
    return rc;
}

bool PaidInCash(const TSettleInput &in)
{
    for (const TSettlePayment &p : in.Payments)
        if (p.CheckOutID.trimmed() == CashModeID && !p.Amount.isZero())
            return true;
    return false;
}
