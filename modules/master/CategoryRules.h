#pragma once
// The rules behind the goods category manager and its dialog. A category's number is its
// parent's number followed by a two-digit serial, so every goods filter that matches
// "number%" takes in the whole branch; these functions keep that true when categories are
// added, re-parented and deleted.
#include "pRefusal.h"
#include <QList>
#include <QString>
#include <optional>
#include <QStringList>

class TDBOperator;

// One goodscategory row as the manager shows it.
struct TCategoryRecord {
    QString ID;
    QString Name;
    QString Unit;
    double MinCount = 0;
    QString ParentID; // "0" for a top-level category
    int DspIdx = 0;
};

// Every category in tree order: display index descending, then number, then parent.
QList<TCategoryRecord> LoadCategoryTable(TDBOperator &db);
// One category, or a record with an empty ID when there is none.
TCategoryRecord LoadCategory(TDBOperator &db, const QString &categoryID);

// The number a new category under `parentID` gets ("" or "0": top level): the parent's number
// followed by one more than the largest serial among its children, at least two digits
// ("01", "0301", "0110" after "0109"). Serials are compared as numbers, so "100" follows "99".
// When the parent has children but none with a numeric serial, the serial is the system's
// tick count, which is unlikely to be taken; the save still checks.
QString ProposeCategoryID(TDBOperator &db, const QString &parentID);

// Whether a category number / name is stored already.
bool CategoryNumberExists(TDBOperator &db, const QString &categoryID);
bool CategoryNameExists(TDBOperator &db, const QString &name);

// What the dialog hands over for saving. `ParentID` empty or "0" means top level.
struct TCategoryInput {
    QString ID;
    QString Name;
    QString Unit;
    double MinCount = 0;
    QString ParentID;
};

// The inputs of the category editor a refusal puts the focus on. The number is proposed, not
// typed: a refusal about it goes to the name, and the editor proposes a new number.
inline const QString CategoryNameField = QStringLiteral("edtName");
inline const QString CategoryParentField = QStringLiteral("cbParent");

// The checks before a save. `editedID` is the number of the category being edited, empty
// when adding; in add mode the number must be free as well.
std::optional<TRefusal> CheckCategoryInput(TDBOperator &db, const TCategoryInput &input, const QString &editedID);

// Inserts a new category at display index 0 (checks not repeated).
void InsertCategory(TDBOperator &db, const TCategoryInput &input);

// Saves an edited category in one transaction. When `input.ID` differs from `editedID` (the
// parent changed and a new number was proposed), the category, every category below it and
// the goods of all of them move to the new numbers, so the branch stays one LIKE prefix.
// Throws DbError after rolling back.
void UpdateCategory(TDBOperator &db, const QString &editedID, const TCategoryInput &input);

// Whether a category may be deleted: one with sub-categories or with goods may not.
inline const QString CategoryHasChildrenText = QStringLiteral("此类别下有子类，请先删除子类别！");
std::optional<TRefusal> CheckCategoryDelete(TDBOperator &db, const QString &categoryID);
void DeleteCategory(TDBOperator &db, const QString &categoryID);

// Moves the category at `index` of `siblings` (the numbers of one parent's children in the
// order shown) one place up (step > 0) or down (step < 0). Nothing happens at either end;
// returns whether it moved. Afterwards the stored display indexes give exactly the new order:
// the siblings are first numbered n-1 .. 0 in the order shown (so none is ever below 0),
// then the two neighbours trade places through BumpCategoryOrder.
bool MoveCategory(TDBOperator &db, const QStringList &siblings, int index, int step);
