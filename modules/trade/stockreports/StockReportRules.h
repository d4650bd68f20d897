#pragma once
// Rules of the stock report screens: the stock warning, the current stock, the movements of
// one goods item and the goods that do not sell. Nothing here writes to the database.
#include "Money.h"
#include "RowSet.h"

#include <QDate>
#include <QString>

#include <optional>

class TDBOperator;

// Goods of the storage whose stock has fallen to their stock floor or below it (a floor of 0
// means none), among the goods that keep stock and whose number, name, simple code or base
// barcode contains `text` (blank: all). Columns: goodsid, goodsname, costprice,
// placeoforigin, spec, storagecount, summoney, storage, unit, category, barcode, MinCount.
RowSet StockWarning(TDBOperator &db, const QString &text, const QString &storageID);
// The rows of StockWarning that follow the goods item `afterGoodsID` (nullopt: from the
// first), `limit` of them or all the rest (0); a goods item's rows come in one page.
RowSet StockWarningAfter(TDBOperator &db, const QString &text, const QString &storageID,
                         const std::optional<QString> &afterGoodsID, int limit = 0);
// The footer of a list of goods over all its rows: how many and their stock.
struct TStockCountTotals {
    int Count = 0;
    double StorageCount = 0;
};
TStockCountTotals StockWarningTotals(TDBOperator &db, const QString &text, const QString &storageID);

enum class TStockState { Positive = 0, Zero, Negative, All };
// The captions of the stock-state choice, in the order of TStockState.
QStringList StockStateNames();

// What the current-stock report lists: the goods in use that keep stock in the storage, those
// of the category `CategoryID` and every category numbered below it (empty: all), whose
// number, name, simple code or base barcode contains `Text`, in the stock state asked for.
struct TCurrentStockFilter {
    QString StorageID;
    QString CategoryID;
    QString Text;
    TStockState State = TStockState::Positive;
};

// Stock and stock value of the goods the filter lists, in goods order. Columns: goodsid,
// goodsname, saleprice1, nmoney, costprice, placeoforigin, spec, storagecount, summoney,
// storage, unit, category, barcode.
RowSet CurrentStock(TDBOperator &db, const QString &categoryID, const QString &text, const QString &storageID,
                    TStockState state);
RowSet CurrentStock(TDBOperator &db, const TCurrentStockFilter &f);
// The rows of CurrentStock that follow the goods item `afterGoodsID` (nullopt: from the
// first), `limit` of them or all the rest (0). The rows of one goods item always come in the
// same page, so a page may run a row or two over the limit; one of at least `limit` rows
// means more may follow.
RowSet CurrentStockAfter(TDBOperator &db, const TCurrentStockFilter &f, const std::optional<QString> &afterGoodsID,
                         int limit = 0);
struct TCurrentStockTotals {
    int Count = 0;           // rows of CurrentStock
    double StorageCount = 0; // their stock
    Money SumMoney;          // their stock at cost (each row to the ten-thousandth, as the rows show it)
};
// The footer of the current-stock report over all its rows, summed by the database.
TCurrentStockTotals CurrentStockTotals(TDBOperator &db, const TCurrentStockFilter &f);

// Goods that keep stock whose number, name, simple code or base barcode contains `text`, for
// the tracking screen: every goodsinfo column with unit, guincode, spec and barcode.
RowSet TrackGoodsLookup(TDBOperator &db, const QString &text);

// Every stock movement of one goods item in the storage dated from..to (days): sales and
// their returns, purchases and their returns, stocktakings (one row per document), points
// exchanges, other stock changes and splits and assemblies. Columns: transtype, transdate,
// num (signed, base units: what the document did to the stock), transcode.
RowSet GoodsMovements(TDBOperator &db, const QString &goodsID, const QDate &from, const QDate &to,
                      const QString &storageID);

// ---- Goods that do not sell -----------------------------------------------------------

// The menu items of the unsold-goods screen, by their tag 0..7.
QStringList UnsoldChoiceNames();
// The cut-off of a choice counted back from `today`: 1, 2 or 3 weeks, 1, 2 or 3 months,
// half a year or a year (calendar months; a day past the end of a shorter month becomes its
// last day).
QDate UnsoldCutoff(const QDate &today, int tag);
// " 查询条件：<choice>无销售（即：截至<cut-off>后无销售的商品）"
QString UnsoldConditionText(int tag, const QDate &cutoff);

// Goods last sold on or before the cut-off, longest unsold first (then by number), with their
// stock over every storage. Columns: goodsid, goodsname, placeoforigin, unit, barcode, spec,
// guincode, category, storagecount, lastsale (the day), saletime (the stored time of the last
// sale).
RowSet UnsoldGoods(TDBOperator &db, const QDate &cutoff);
// Where a page of unsold goods goes on from: the saletime and goodsid of the last row read.
struct TUnsoldKey {
    QString SaleTime;
    QString GoodsID;
};
// The rows of UnsoldGoods that follow `after` (nullopt: from the first), `limit` of them or all
// the rest (0); as with CurrentStockAfter, a goods item's rows come in one page.
RowSet UnsoldGoodsAfter(TDBOperator &db, const QDate &cutoff, const std::optional<TUnsoldKey> &after, int limit = 0);
// The footer of the unsold goods over all their rows, summed by the database.
TStockCountTotals UnsoldGoodsTotals(TDBOperator &db, const QDate &cutoff);

// The cell of the last sale: the date and how long ago it was.
struct TUnsoldAge {
    enum Tone { Weeks, Months, Years };
    QString text; // "2013-05-01  两周前"
    Tone tone = Weeks;
};
// `lastSale` is read by its first ten characters; text that is not a date counts as today.
TUnsoldAge UnsoldAge(const QString &lastSale, const QDate &today);
