#include "pCommon.h"

#include "pDBOperator.h"
#include "pKernel.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

QString NowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QStringList> LoadOperRights(TDBOperator &db, const QString &operID)
{
    const RowSet rs = db.Query(QStringLiteral("select rights as rt from operinfo where operid=:opid"), SqlArgs{{"opid", operID}});
    if (rs.isEmpty())
        return std::nullopt;
    QString rt = rs.text(0, QStringLiteral("rt"));
    rt.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = rt.split(u'\n');
    // a trailing line break leaves no code behind it
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QStringList> LoadOperRights(const QString &operID)
{
    return LoadOperRights(DBOperator(), operID);
}

void WriteSysLog(TDBOperator &db, const QString &operID, const QString &text)
{
    db.Exec(QStringLiteral("insert into syslog(eventdate,operid,context) values(:ed,:et,:ec)"),
            SqlArgs{{"ed", NowText()}, {"et", operID}, {"ec", text}});
}

void WriteSysLog(const QString &operID, const QString &text)
{
    WriteSysLog(DBOperator(), operID, text);
}

// ---- Document codes -------------------------------------------------------------------

namespace {

// `maxSql` yields the largest code in use (text order) among the codes starting with ":tc".
// "starting with" rather than "like :tc || '%'": the engine cannot tell that a bound like
// pattern is a prefix and would read every document header for each new code.
QString NextCode(TDBOperator &db, const QString &maxSql, const QString &prefix, const QDate &date, int width,
                 const QString &localFlag)
{
    const QString stem = prefix + date.toString(QStringLiteral("yyMMdd")) + localFlag;
    const QVariant ct = db.Scalar(maxSql, SqlArgs{{"tc", stem}});
    qint64 n = 0;
    if (ct.isValid() && !ct.isNull()) {
        n = CodeSerialNumber(ct.toString().trimmed().mid(stem.size()), width);
        if (n < 0)
            n = 1; // a code written by hand in another form: the next one after the first
    }
    const QString serial = CodeSerialText(n + 1, width);
    if (serial.isEmpty())
        throw CodeRangeError(QStringLiteral("本工作站今天的%1编号已经用完（每天最多%2个），"
                                            "无法生成新编号，本次数据没有保存！")
                                 .arg(prefix)
                                 .arg(CodeSerialLimit(width)));
    return stem + serial;
}

} // namespace

// The serial of a document code. Up to 10^width - 1 it is the number written with `width`
// digits, as codes always were ("001".."999"). Beyond, each further stage writes the number with
// one digit more behind the largest text of the stage before: 1000..9999 as "9991000".."9999999",
// 10000..99999 as "999999910000".."999999999999", and so on. Every text of a stage begins with the
// largest text of the one before and is longer, so plain text order is still the order in which
// the codes were given (the code columns' index finds the last one), and codes of the same width
// stay unique. CodeSerialStages stages fit the code columns (VARCHAR(30)); beyond them the day's
// codes are used up.
QString CodeSerialText(qint64 n, int width)
{
    if (n < 1 || n > CodeSerialLimit(width))
        return {};
    QString lead;
    int digits = width;
    qint64 limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    while (n >= limit) { // a later stage: behind the largest text of this one
        lead += QString(digits, u'9');
        ++digits;
        limit *= 10;
    }
    return lead + QString::number(n).rightJustified(digits, u'0');
}

qint64 CodeSerialNumber(const QString &serial, int width)
{
    QString rest = serial;
    int digits = width;
    for (int stage = 0; stage < CodeSerialStages && rest.size() > digits; ++stage) {
        if (rest.left(digits) != QString(digits, u'9'))
            return -1;
        rest = rest.mid(digits);
        ++digits;
    }
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok);
    return ok && rest.size() == digits && n > 0 ? n : -1;
}

qint64 CodeSerialLimit(int width)
{
    qint64 limit = 1;
    for (int i = 0; i < width + CodeSerialStages - 1; ++i)
        limit *= 10;
    return limit - 1;
}

QString NewTransCode(TDBOperator &db, const QString &prefix, const QDate &date, const QString &localFlag)
{
    return NextCode(db, QStringLiteral("select max(transcode) as ct from transinfo where transcode starting with :tc"),
                    prefix, date, 3, localFlag);
}

QString NewTransCode(TDBOperator &db, const QString &prefix, const QDate &date)
{
    return NewTransCode(db, prefix, date, HostState().CurLocalFlag);
}

QString NewTransCode(const QString &prefix, const QDate &date)
{
    return NewTransCode(DBOperator(), prefix, date);
}

QString NewPayCode(TDBOperator &db, const QString &prefix, const QDate &date, const QString &localFlag)
{
    return NextCode(db, QStringLiteral("select max(paycode) as ct from paymenttransinfo where paycode starting with :tc"),
                    prefix, date, 3, localFlag);
}

QString NewPayCode(TDBOperator &db, const QString &prefix, const QDate &date)
{
    return NewPayCode(db, prefix, date, HostState().CurLocalFlag);
}

QString NewPayCode(const QString &prefix, const QDate &date)
{
    return NewPayCode(DBOperator(), prefix, date);
}

QString NewFillCode(TDBOperator &db, const QString &prefix, const QDate &date, const QString &localFlag)
{
    return NextCode(db, QStringLiteral("select max(FillCode) as ct from FillMoneyLog where FillCode starting with :tc"),
                    prefix, date, 2, localFlag);
}

QString NewFillCode(TDBOperator &db, const QString &prefix, const QDate &date)
{
    return NewFillCode(db, prefix, date, HostState().CurLocalFlag);
}

QString NewFillCode(const QString &prefix, const QDate &date)
{
    return NewFillCode(DBOperator(), prefix, date);
}

// ---- Goods and stock ------------------------------------------------------------------

bool IsStorageGoods(TDBOperator &db, const QString &goodsID)
{
    const RowSet rs = db.Query(QStringLiteral("select isstorage from goodsinfo where goodsid=:gid"), SqlArgs{{"gid", goodsID}});
    return !rs.isEmpty() && rs.value(0, QStringLiteral("isstorage")).toInt() != 0;
}

bool IsStorageGoods(const QString &goodsID)
{
    return IsStorageGoods(DBOperator(), goodsID);
}

void UpdateStockCount(TDBOperator &db, const QString &storageID, const QString &goodsID, double change)
{
    if (!IsStorageGoods(db, goodsID))
        return;
    const RowSet rs = db.Query(QStringLiteral("select * from GoodsStorageInfo where storageid=:p1 and goodsid=:p2"),
                               SqlArgs{{"p1", storageID}, {"p2", goodsID}});
    if (!rs.isEmpty())
        db.Exec(QStringLiteral("update GoodsStorageInfo set StorageCount=StorageCount+:sc where storageid=:sid and goodsid=:gid"),
                SqlArgs{{"sc", change}, {"sid", storageID}, {"gid", goodsID}});
    else
        db.Exec(QStringLiteral("insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values(:sid,:gid,:sc)"),
                SqlArgs{{"sid", storageID}, {"gid", goodsID}, {"sc", change}});
}

void UpdateStockCount(const QString &storageID, const QString &goodsID, double change)
{
    UpdateStockCount(DBOperator(), storageID, goodsID, change);
}

void SetLastSaleDate(TDBOperator &db, const QString &goodsID, const QString &dateText)
{
    db.Exec(QStringLiteral("update goodsinfo set lastsale=:p1 where goodsid=:p2"), SqlArgs{{"p1", dateText}, {"p2", goodsID}});
}

void SetLastSaleDate(const QString &goodsID, const QString &dateText)
{
    SetLastSaleDate(DBOperator(), goodsID, dateText);
}

double RoundDecimals(int decimals, double x)
{
    if (x == 0 || decimals < 0)
        return x;
    if (!std::isfinite(x))
        return 0;
    bool ok = false;
    const double v = QString::number(x, 'f', decimals).toDouble(&ok);
    return ok ? v : 0;
}

Money RoundDecimals(int decimals, Money x)
{
    if (x.isZero() || decimals < 0 || decimals >= Money::Decimals)
        return x;
    return x.rounded(decimals);
}

Money NewAverageCost(TDBOperator &db, const QString &goodsID, Money money, double quantity)
{
    // Money already holds four places, as costprice does, so the result is exact to what is stored.
    const Money r = money.dividedBy(quantity);
    const RowSet rs = db.Query(
        QStringLiteral("select sc,costprice from goodsinfo T1,(select sum(storagecount) as sc,goodsid from goodsstorageinfo "
                       "where goodsid=:p1 group by goodsid) as T2 where T1.goodsid=T2.goodsid"),
        SqlArgs{{"p1", goodsID}});
    if (rs.isEmpty())
        return r;
    // Stock counts are sums of doubles: compare them at six places so that a return of the
    // whole stock of weighed goods (0.1 + 0.2 - 0.3) counts as leaving none.
    const double s = RoundDecimals(6, rs.value(0, QStringLiteral("sc")).toDouble());
    const Money c = Money::fromVariant(rs.value(0, QStringLiteral("costprice")));
    const double after = RoundDecimals(6, s + quantity);
    if (s == 0)
        return r;
    if (after <= 0)
        return c;
    if (s > 0) {
        // The stock on hand keeps its value and the receipt adds its own, also when the receipt
        // is free or a return at no price: the average is diluted or raised, never reset to 0.
        const long double total = static_cast<long double>(c.raw()) * s + static_cast<long double>(money.raw());
        return Money::fromRaw(static_cast<qint64>(std::llround(total / after)));
    }
    // Stock was below zero: what is on hand now all comes from this receipt.
    return r;
}

Money NewAverageCost(const QString &goodsID, Money money, double quantity)
{
    return NewAverageCost(DBOperator(), goodsID, money, quantity);
}

// ---- Defaults for new documents -------------------------------------------------------

namespace {

// The first value of a query of the row marked as the default (its flag column is 1).
QString FirstText(TDBOperator &db, const QString &sql)
{
    const RowSet rs = db.Query(sql, {{"def", 1}});
    return rs.isEmpty() ? QString() : rs.value(0, 0).toString();
}

} // namespace

QString DefaultCheckoutID(TDBOperator &db)
{
    const QString id = FirstText(db, QStringLiteral("select checkoutid from CheckOutModeInfo where isdefpay=:def"));
    return id.isEmpty() ? QStringLiteral("01") : id;
}

QString DefaultCheckoutID()
{
    return DefaultCheckoutID(DBOperator());
}

QString DefaultSupplierID(TDBOperator &db)
{
    return FirstText(db, QStringLiteral("select supplierid from supplierinfo where isdef=:def"));
}

QString DefaultSupplierID()
{
    return DefaultSupplierID(DBOperator());
}

QString DefaultStaffID(TDBOperator &db)
{
    return FirstText(db, QStringLiteral("select staffid from staffinfo where isdef=:def"));
}

QString DefaultStaffID()
{
    return DefaultStaffID(DBOperator());
}

// ---- Balances and members -------------------------------------------------------------

namespace {

Money Arrears(TDBOperator &db, const QString &csid, const QString &family)
{
    return Money::fromVariant(db.Scalar(
        QStringLiteral("Select sum(TransMoney)-Sum(OffersMoney) - Sum(PaidMoney) from TransInfo where csid=:csid and transtype like '")
            + family + u'\'',
        SqlArgs{{"csid", csid}}));
}

} // namespace

Money SupplierArrears(TDBOperator &db, const QString &supplierID)
{
    return Arrears(db, supplierID, QStringLiteral("采购%"));
}

Money SupplierArrears(const QString &supplierID)
{
    return SupplierArrears(DBOperator(), supplierID);
}

Money CustomerArrears(TDBOperator &db, const QString &customerID)
{
    return Arrears(db, customerID, QStringLiteral("销售%"));
}

Money CustomerArrears(const QString &customerID)
{
    return CustomerArrears(DBOperator(), customerID);
}

void UpgradeMemberLevel(TDBOperator &db, const QString &memID)
{
    const RowSet mem = db.Query(QStringLiteral("select memLevelID,totalintegral,AutoUpgrade from memberinfo where memid=:cid"),
                                SqlArgs{{"cid", memID}});
    if (mem.isEmpty() || mem.value(0, QStringLiteral("AutoUpgrade")).toInt() == 0)
        return;
    const qint64 points = mem.value(0, QStringLiteral("totalintegral")).toLongLong();
    const RowSet levels = db.Query(QStringLiteral("select * from memLevel order by updatepoint desc"));
    for (int i = 0; i < levels.count(); ++i) {
        if (levels.value(i, QStringLiteral("updatepoint")).toLongLong() <= points) {
            db.Exec(QStringLiteral("update memberinfo set MemLevelID=:lid where Memid=:cid"),
                    SqlArgs{{"lid", levels.text(i, QStringLiteral("LevelID"))}, {"cid", memID}});
            return;
        }
    }
}

void UpgradeMemberLevel(const QString &memID)
{
    UpgradeMemberLevel(DBOperator(), memID);
}

// ---- Category rows --------------------------------------------------------------------

TCategoryRows &CategoryRows()
{
    static TCategoryRows rows;
    return rows;
}

void LoadCategoryRows(TDBOperator &db, TCategoryKind kind)
{
    const bool goods = kind == TCategoryKind::Goods;
    const RowSet rs = db.Query(goods ? QStringLiteral("select * from goodscategory order by dspidx desc,categoryid,parentid")
                                     : QStringLiteral("select * from memcategory order by dspidx desc,mcategoryid,parentid"));
    const int idCol = rs.col(goods ? QStringLiteral("categoryid") : QStringLiteral("mcategoryid"));
    const int nameCol = rs.col(goods ? QStringLiteral("category") : QStringLiteral("mcategory"));
    const int parentCol = rs.col(QStringLiteral("parentid"));
    TCategoryRows rows;
    rows.reserve(rs.count());
    for (int i = 0; i < rs.count(); ++i)
        rows.append({rs.value(i, idCol).toString(), rs.value(i, nameCol).toString(), rs.value(i, parentCol).toString()});
    CategoryRows() = std::move(rows);
}

void LoadCategoryRows(TCategoryKind kind)
{
    LoadCategoryRows(DBOperator(), kind);
}

void BumpCategoryOrder(TDBOperator &db, const QString &categoryID, int step)
{
    const RowSet rs = db.Query(QStringLiteral("select dspidx from goodscategory where categoryid=:cid"), SqlArgs{{"cid", categoryID}});
    if (rs.isEmpty() || step == 0)
        return;
    int idx = step;
    if (step < 0) {
        const int current = rs.value(0, QStringLiteral("dspidx")).toInt();
        if (current <= 0)
            return;
        idx = std::max(step, -current);
    }
    db.Exec(QStringLiteral("update goodscategory set dspidx=dspidx+:idx where categoryid=:cgid"), SqlArgs{{"idx", idx}, {"cgid", categoryID}});
}

void BumpCategoryOrder(const QString &categoryID, int step)
{
    BumpCategoryOrder(DBOperator(), categoryID, step);
}

RowSet CompanyInfoRows(TDBOperator &db)
{
    return db.Query(QStringLiteral("select * from companyinfo order by ID"));
}

QString CompanyName(TDBOperator &db)
{
    return db.Scalar(QStringLiteral("select companyname from companyinfo where id=:id"), SqlArgs{{"id", 1}})
        .toString()
        .trimmed();
}

bool IsDigitsOnly(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool FlagOf(const QVariant &value)
{
    return value.toInt() != 0;
}

bool FlagOf(const RowSet &rows, const char *column, int row)
{
    return FlagOf(rows.value(row, QLatin1StringView(column)));
}

bool RowExists(TDBOperator &db, const QString &sql, const SqlArgs &args)
{
    return !db.Query(sql, args).isEmpty();
}
