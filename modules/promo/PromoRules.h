#pragma once
// Rules and statements of the promotion manager: the lists of each family (current or expired
// rows), loading, checking, saving and deleting one rule, and the goods units a goods rule can
// be set on. The counter reads the same rows through pPromotion.h.
#include "Money.h"
#include "pDBOperator.h"
#include "pPromotion.h"
#include "pRefusal.h"
#include "pWorkContext.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

// One row of promotionsinfo as the editors show it.
struct TPromotionRow {
    int ID = 0;                    // 0: not stored yet
    QString transtype;
    QDate begindate;
    QDate enddate;
    QTime begintime;               // category and whole-store rules
    QTime endtime;
    QString goodsid;               // the goods item, or the category of a category rule
    QString guincode;              // the goods unit of a goods rule
    std::array<bool, 7> week{true, true, true, true, true, true, true}; // Monday .. Sunday
    Money sprice;                  // retail price (goods), rate (category, whole store), threshold (spend-over)
    Money nprice;                  // special price (goods), reduction (spend-over)
    bool beijian = false;          // spend-over: once per whole multiple of the threshold
    QString remark;
    bool ismem = false;
};

// A new rule of a family as its editor proposes it: from today for a month, every weekday,
// all day, full price; a spend-over rule per multiple.
TPromotionRow NewPromotion(const QString &family, const QDate &today);

// ---- Lists ----------------------------------------------------------------------------
// Current rows are those still in force from `now` on; the others are expired. A category or
// whole-store rule ending today stays current until its end time has passed; one ending on a
// later day is current all day long.
RowSet LoadGoodsPromotions(TDBOperator &db, bool expired, const QDateTime &now);
RowSet LoadCategoryPromotions(TDBOperator &db, bool expired, const QDateTime &now);
RowSet LoadWholePromotions(TDBOperator &db, bool expired, const QDateTime &now);
RowSet LoadSpendOverPromotions(TDBOperator &db, bool expired, const QDateTime &now);

std::optional<TPromotionRow> LoadPromotion(TDBOperator &db, int id);

// ---- Saving ---------------------------------------------------------------------------
// What may not be stored: each refusal names the editor field to focus.
std::optional<TRefusal> CheckPromotion(TDBOperator &db, const TPromotionRow &row);
// Checks, then inserts (ID 0) or updates the rule in one transaction; returns its id. A goods
// rule keeps the unit's retail price of the moment in sprice. Throws TRefused.
int SavePromotion(TDBOperator &db, const TPromotionRow &row, const TWorkContext &ctx);
void DeletePromotion(TDBOperator &db, int id);

// ---- Goods units ----------------------------------------------------------------------
struct TPromoUnit {
    QString goodsid;
    QString guincode;
    QString goodsname;
    QString barcode;
    QString spec;
    QString unit;
    Money saleprice1; // retail
    Money saleprice2; // member
};
// Units whose goods number, name, simple code or barcode contains the text, each unit a row
// (goodsid, goodsname, barcode, unit, spec, SalePrice1, SalePrice2, guincode), at most 200.
RowSet SearchPromoUnits(TDBOperator &db, const QString &text);
std::optional<TPromoUnit> LoadPromoUnit(TDBOperator &db, const QString &goodsid, const QString &guincode);
TPromoUnit PromoUnitOf(const RowSet &units, int row);

// The goods categories for the category rule's drop-down: categoryid, category.
RowSet LoadPromoCategories(TDBOperator &db);

// ---- Refusal texts --------------------------------------------------------------------
inline const QString PromoNoGoodsText = QStringLiteral("请选择商品！");
inline const QString PromoNoCategoryText = QStringLiteral("请选择商品类别！");
inline const QString PromoNoRateText = QStringLiteral("请填写促销折扣！");
inline const QString PromoRateRangeText = QStringLiteral("促销折扣必须在0到1之间！");
inline const QString PromoPriceNegativeText = QStringLiteral("促销价格不能小于0！");
inline const QString PromoPriceAboveRetailText = QStringLiteral("促销价格不能高于零售价格%1！");
inline const QString PromoDatesText = QStringLiteral("结束日期不能早于开始日期！");
inline const QString PromoTimesText = QStringLiteral("结束时间不能早于开始时间！");
inline const QString PromoNoWeekdayText = QStringLiteral("请至少选择一个星期！");
inline const QString PromoNoThresholdText = QStringLiteral("请填写单据金额！");
inline const QString PromoNoReductionText = QStringLiteral("请填写直减金额！");
inline const QString PromoReductionTooBigText = QStringLiteral("直减金额必须小于购物满额！");
inline const QString PromoGoneText = QStringLiteral("该促销记录已被删除！");
