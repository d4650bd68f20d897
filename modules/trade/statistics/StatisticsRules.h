#pragma once
// Rules of the statistics screens: business figures per day or month, goods and partner
// statistics, staff and payment-mode statistics. Every figure is summed by the database in
// one aggregate statement over the stored documents; nothing here writes.
#include "Money.h"
#include "RowSet.h"
#include "pRefusal.h"
#include "pRowPage.h"

#include <QDate>
#include <QString>
#include <optional>

class TDBOperator;

// A period of the statistics screens. A period whose end precedes its start is refused with a
// message rather than silently answered with nothing.
std::optional<TRefusal> CheckStatPeriod(const QDate &from, const QDate &to);
// "YYYY-MM-DD": the text the first ten characters of stored dates are compared with.
QString StatDayText(const QDate &d);

// ---- Business statistics ------------------------------------------------------------

enum class TStatGrain { Day, Month };

// One row per day ("YYYY-MM-DD") or month ("YYYY-MM") that has any purchase, sale, other
// income or expense or stored-value deposit, newest first. By month the bounds are whole
// months: 15 March to 2 April covers March and April. Columns: transdate, cg, ct, cfm, cpm,
// cqk, xs, xt, yh, xfm, xpm, xqk, cb, ml, sr, zc, mfill, sfill, xsk, cfk (every one exact
// money; return amounts made positive in ct and xt; the cost cb of a line is its stored cost
// times its base quantity, rounded to the ten-thousandth). Throws TRefused on a reversed period.
// By month, the closed months (before the running one) come from month summaries that are
// made again whenever a header of that month changed since (see 08_monthsum.sql), in a short
// transaction of their own; the running month and days come from the headers. Outside a
// transaction only: inside the caller's one every figure is summed from the headers.
RowSet BusinessStatistics(TDBOperator &db, TStatGrain grain, const QDate &from, const QDate &to);
// The same figures summed from the headers alone: the reference the summaries must equal.
RowSet BusinessStatisticsByStatement(TDBOperator &db, TStatGrain grain, const QDate &from, const QDate &to);

// ---- Goods and partner statistics -----------------------------------------------------

// The filter of the goods line list and the goods statistics.
struct TGoodsStatFilter {
    bool Purchase = false;  // purchases ("采购进货"/"采购退货"), else sales
    QDate From;
    QDate To;
    QString Text;           // goods number, name, barcode or simple code; blank: all
    bool Exact = false;     // the text must equal one of them (letter case aside)
    QString CategoryID;     // the category and those numbered below it; blank: all
    QString PartnerID;      // member or supplier; blank: all
    QString OperID;         // operator; blank: all ("所有")
    QString ShopID;         // the storage counted
};

// Every line of the purchase or sales documents in the period, returns with their stored
// negative quantity and amount, oldest first, one page at a time. Columns: transcode,
// transdate, transtype, goodsid, goodscost, goodsprice, rebate, reprice, num, nmoney,
// goodsname, unit, spec, barcode, storage, csname.
RowSet GoodsLines(TDBOperator &db, const TGoodsStatFilter &f, const TRowPage &page);
struct TGoodsLineTotals {
    int Count = 0;
    double Num = 0;
    Money NMoney;
};
// The footer of the line list over all its lines, summed by the database.
TGoodsLineTotals GoodsLineTotals(TDBOperator &db, const TGoodsStatFilter &f);

// One row per goods unit and storage with lines in the period, in goods and unit order, one
// page at a time (all by default): forward quantity and amount, returns made positive, net,
// and the gross profit (net amount less the cost of forward and return lines). Columns:
// goodsid, guincode, storageid, snum, tnum, fnum, smoney, tmoney, fmoney, cb, mlmoney,
// goodsname, unit, spec, barcode, storage (names are blank for a goods unit no longer in the
// catalogue: its figures still count).
RowSet GoodsStatistics(TDBOperator &db, const TGoodsStatFilter &f, const TRowPage &page = {});
struct TGoodsStatTotals {
    int Count = 0; // rows of GoodsStatistics
    double SNum = 0;
    double TNum = 0;
    Money SMoney;
    Money TMoney;
    Money Cost;
    double FNum() const { return SNum - TNum; }
    Money FMoney() const { return SMoney - TMoney; }
    Money Profit() const { return SMoney - TMoney - Cost; }
};
// The footer of the goods statistics over all their rows, summed by the database.
TGoodsStatTotals GoodsStatisticsTotals(TDBOperator &db, const TGoodsStatFilter &f);
// A page of GoodsStatistics and the footer over all rows from one statement, so the period's
// lines are grouped once for both (the first page of the screen).
RowSet GoodsStatisticsWithTotals(TDBOperator &db, const TGoodsStatFilter &f, const TRowPage &page, TGoodsStatTotals &totals);

// One row per member (sales) or supplier (purchases) with documents in the period whose
// number, name or simple code contains `text`: smoney (forward), tmoney (returns, positive),
// fmoney (net). Members also give memid, memname, sex, levelname, cardtype, cardid (members
// without a valid level are not listed); suppliers supplierid, supplier, linker, tel.
RowSet PartnerSummary(TDBOperator &db, bool purchase, const QDate &from, const QDate &to, const QString &text);

// Partners for the partner box: csid, csname, cstel of the members (sales) or suppliers
// (purchases) whose number or name contains `text`.
RowSet StatPartners(TDBOperator &db, bool purchase, const QString &text);
// Every operator: operid, opername.
RowSet StatOperators(TDBOperator &db);

// ---- Staff and payment modes ------------------------------------------------------------

// Sales (net of returns) per staff member known to the staff list: staffid, staffname,
// totalmoney.
RowSet StaffSales(TDBOperator &db, const QDate &from, const QDate &to);
// The sales and return lines of one staff member: transdate (day), transcode, transtype,
// goodsid, goodsname, barcode, unit, spec, goodsprice, rebate, reprice, num, nmoney.
RowSet StaffSaleLines(TDBOperator &db, const QString &staffID, const QDate &from, const QDate &to);
// Per staff member: transmoney, paidmoney, wsmoney (amount less paid; the discount stays
// in it), offersmoney, TiCheng and tcmoney = TiCheng x (amount - discount).
RowSet StaffCommission(TDBOperator &db, const QDate &from, const QDate &to);
// Money taken per payment mode by the sales documents of the period (later payments against
// them included, deposits of change not): checkoutid, checkoutname, totalmoney.
RowSet PayModeStatistics(TDBOperator &db, const QDate &from, const QDate &to);

// ---- Shift log --------------------------------------------------------------------------

// Handovers made in the period, newest first, with the names of both operators (a
// handover whose operator no longer exists is not listed): every opershiftlog column,
// curoper, nextoper.
RowSet ShiftLog(TDBOperator &db, const QDate &from, const QDate &to);
