#pragma once
// The member module's reference lists: the category tree, the levels with their discount and
// the lifetime points that reach them, and the recharge discount schemes with their gift.
#include "Money.h"
#include "RowSet.h"
#include "pRefusal.h"
#include "pWorkContext.h"

#include <QDateTime>
#include <QString>
#include <optional>

class TDBOperator;

// ---- Categories -------------------------------------------------------------------------

// The next free id under `parentID` ("0" or empty: top level): "01", "02", ... at the top,
// the parent's id followed by two digits below it.
QString ProposeMemCategoryID(TDBOperator &db, const QString &parentID);
bool MemCategoryIDExists(TDBOperator &db, const QString &id);
bool MemCategoryNameExists(TDBOperator &db, const QString &name);
// Adds a category under `parentID` (empty: top level). Refuses an empty name or a taken id.
void AddMemCategory(TDBOperator &db, const QString &id, const QString &name, const QString &parentID);
// Renames and moves a category, and gives it `newID` when that differs from `oldID`, in one
// transaction. Sub-categories and members keep the ids they have.
void UpdateMemCategory(TDBOperator &db, const QString &oldID, const QString &newID, const QString &name,
                       const QString &parentID);
std::optional<TRefusal> MemCategoryDeleteRefusal(TDBOperator &db, const QString &id);
void DeleteMemCategory(TDBOperator &db, const QString &id);

// ---- Levels -----------------------------------------------------------------------------

struct TMemLevelRow {
    QString levelid;
    QString levelname;
    double mrebate = 1;
    int updatepoint = 0;
    bool deflevel = false;
};
RowSet LoadMemLevels(TDBOperator &db);
std::optional<TMemLevelRow> LoadMemLevel(TDBOperator &db, const QString &levelID);
// Adds (levelid empty) or updates a level; returns its id. Refuses an empty name and a
// discount outside 0..1.
QString SaveMemLevel(TDBOperator &db, const TMemLevelRow &row);
std::optional<TRefusal> MemLevelDeleteRefusal(TDBOperator &db, const QString &levelID);
void DeleteMemLevel(TDBOperator &db, const QString &levelID);

// ---- Recharge discount schemes ----------------------------------------------------------

struct TSchemeRow {
    QString yhid;
    QString begindate; // "yyyy-MM-dd"
    QString enddate;
    QString yhremark;
    Money startmoney;
    double factmoney = 0;
    Money maxmoney;    // 0: no cap
    QString remark;
};
enum class SchemeFilter { Current = 0, Expired = 1, All = 2 };
RowSet LoadSchemes(TDBOperator &db, SchemeFilter filter, const QDate &today);
std::optional<TSchemeRow> LoadScheme(TDBOperator &db, const QString &yhid);
// "LUM" + yyMMdd of `now` + the workstation flag + a three-digit serial.
QString ProposeSchemeID(TDBOperator &db, const QDate &day, const QString &localFlag);
// "实际充值金额=充值金额 + 充值金额 X 0.200000"
QString SchemeDescription(double factor);
// Adds (editMode false) or updates a scheme; the description is made from the factor.
void SaveScheme(TDBOperator &db, const TWorkContext &ctx, const TSchemeRow &row, bool editMode);
void DeleteScheme(TDBOperator &db, const QString &yhid);

// The scheme a recharge on `today` gets: among those whose dates hold `today`, the one with the
// smallest code; nullopt when none does.
std::optional<TSchemeRow> ActiveScheme(TDBOperator &db, const QDate &today);
// The gift on a recharge of `amount`: amount x factor from the start amount on, at most the
// cap when there is one; 0 without a scheme.
Money RechargeGift(Money amount, const std::optional<TSchemeRow> &scheme);
