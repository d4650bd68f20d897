/*
 * Reads and changes the goods category tree in goodscategory and keeps the goods in goodsinfo in
 * step with it. IsTopLevel treats an empty parent and "0" as top level, and every write stores "0"
 * for that case. ChildrenByParent takes one snapshot of the parent-to-children links. IsDescendant
 * uses it to refuse a parent that sits inside the edited branch, and RenumberBranch uses it to
 * walk a branch that UpdateCategory is renumbering. ProposeCategoryID derives new numbers from the
 * parent's number. MoveCategory rewrites display indexes so they match the order shown.
 */
#include "CategoryRules.h"

#include "pCommon.h"
#include "pDBOperator.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

namespace {

bool IsTopLevel(const QString &parentID)
{
    return parentID.isEmpty() || parentID == QLatin1String("0");
}

TCategoryRecord RecordOf(const RowSet &rs, int row)
{
    TCategoryRecord r;
    r.ID = rs.text(row, QStringLiteral("categoryid"));
    r.Name = rs.text(row, QStringLiteral("category"));
    r.Unit = rs.text(row, QStringLiteral("unit"));
    r.MinCount = rs.value(row, QStringLiteral("mincount")).toDouble();
    r.ParentID = rs.text(row, QStringLiteral("parentid"));
    r.DspIdx = rs.value(row, QStringLiteral("dspidx")).toInt();
    return r;
}

// Children by parent number, from one snapshot of the table.
QHash<QString, QStringList> ChildrenByParent(TDBOperator &db)
{
    QHash<QString, QStringList> children;
    const RowSet rs = db.Query(QStringLiteral("select categoryid,parentid from goodscategory"));
    for (int i = 0; i < rs.count(); ++i)
        children[rs.text(i, QStringLiteral("parentid"))].append(rs.text(i, QStringLiteral("categoryid")));
    return children;
}

// Walks the branch breadth-first from the ancestor's children. For example, with children
// {"01":["0101"], "0101":["010101"]}, IsDescendant(children, "01", "010101") finds "0101" first,
// queues "010101", and then returns true. The seen set keeps a loop in the stored links from
// running forever.
bool IsDescendant(const QHash<QString, QStringList> &children, const QString &ancestor, const QString &candidate)
{
    QSet<QString> seen{ancestor};
    QStringList todo = children.value(ancestor);
    while (!todo.isEmpty()) {
        const QString id = todo.takeFirst();
        if (id == candidate)
            return true;
        // The candidate test comes before the seen test, so a node that is reached again can still
        // be the one looked for.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        todo += children.value(id);
    }
    return false;
}

// Gives `oldID`'s children numbers under `newID` (its own row is renumbered by the caller),
// then theirs, and moves the goods of each renumbered category along.
void RenumberBranch(TDBOperator &db, const QHash<QString, QStringList> &children, const QString &oldID,
                    const QString &newID, QSet<QString> &seen)
{
    // seen stops the recursion if the stored links loop back to a category already renumbered.
    if (seen.contains(oldID))
        return;
    seen.insert(oldID);
    for (const QString &child : children.value(oldID)) {
        // A child numbered outside its parent's prefix keeps its number; it still hangs here.
        const QString newChild = child.startsWith(oldID) ? newID + child.mid(oldID.size()) : child;
        // The child is matched by its old number. The snapshot was taken before any renumbering,
        // so children.value(child) in the recursive call still finds that child's own children.
        db.Exec(QStringLiteral("update goodscategory set categoryid=:nid,parentid=:pid where categoryid=:oid"),
                SqlArgs{{"nid", newChild}, {"pid", newID}, {"oid", child}});
        // Goods move only when the number actually changed; a child that keeps its number keeps
        // its goods.
        if (newChild != child)
            db.Exec(QStringLiteral("update goodsinfo set CategoryID=:P1 where CategoryID=:P2"), SqlArgs{{"p1", newChild}, {"p2", child}});
        RenumberBranch(db, children, child, newChild, seen);
    }
}

} // namespace

QList<TCategoryRecord> LoadCategoryTable(TDBOperator &db)
{
    const RowSet rs = db.Query(QStringLiteral("select * from goodscategory order by dspidx desc,categoryid,parentid"));
    QList<TCategoryRecord> rows;
    rows.reserve(rs.count());
    for (int i = 0; i < rs.count(); ++i)
        rows.append(RecordOf(rs, i));
    return rows;
}

TCategoryRecord LoadCategory(TDBOperator &db, const QString &categoryID)
{
    const RowSet rs = db.Query(QStringLiteral("select * from goodscategory where categoryid=:cid"), SqlArgs{{"cid", categoryID}});
    return rs.isEmpty() ? TCategoryRecord() : RecordOf(rs, 0);
}

QString ProposeCategoryID(TDBOperator &db, const QString &parentID)
{
    const bool top = IsTopLevel(parentID);
    // The stored parent of a top-level category is "0", but the prefix is empty, so top-level
    // numbers are bare two-digit serials.
    const QString prefix = top ? QString() : parentID;
    const RowSet rs = db.Query(QStringLiteral("select categoryid from goodscategory where parentid=:pid"),
                               SqlArgs{{"pid", top ? QStringLiteral("0") : parentID}});
    if (rs.isEmpty())
        return prefix + QStringLiteral("01");
    // The largest serial as a number: compared as text, "99" would stay above "100" for ever.
    qint64 largest = -1;
    for (int i = 0; i < rs.count(); ++i) {
        // The stored number is trimmed before the prefix test, so trailing blanks do not end up in
        // the serial.
        const QString id = rs.value(i, 0).toString().trimmed();
        // Children numbered outside the parent's prefix cannot give a serial and are skipped.
        if (!id.startsWith(prefix))
            continue;
        const QString serial = id.mid(prefix.size());
        bool ok = false;
        const qint64 n = serial.toLongLong(&ok);
        // IsDigitsOnly rejects serials that toLongLong would still read as numbers, such as a
        // signed one.
        if (ok && IsDigitsOnly(serial) && n > largest)
            largest = n;
    }
    if (largest < 0) {
        QElapsedTimer ticks;
        ticks.start();
        largest = ticks.msecsSinceReference();
    }
    // The width of 2 only pads, so it never cuts digits: with prefix "03" and a largest serial of
    // 99, the result is "03100".
    return prefix + QStringLiteral("%1").arg(largest + 1, 2, 10, QLatin1Char('0'));
}

bool CategoryNumberExists(TDBOperator &db, const QString &categoryID)
{
    return !db.Query(QStringLiteral("select category from goodscategory where categoryid=:cg"), SqlArgs{{"cg", categoryID}}).isEmpty();
}

bool CategoryNameExists(TDBOperator &db, const QString &name)
{
    return !db.Query(QStringLiteral("select category from goodscategory where category=:cg"), SqlArgs{{"cg", name}}).isEmpty();
}

// Checks run in a fixed order, and the first failure is returned with the field to focus: name,
// parent equal to self, parent inside the edited branch, empty number, non-digit number, and
// number already taken.
std::optional<TRefusal> CheckCategoryInput(TDBOperator &db, const TCategoryInput &input, const QString &editedID)
{
    if (input.Name.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请填写类别名称！"), CategoryNameField};
    const bool edit = !editedID.isEmpty();
    const QString self = edit ? editedID : input.ID.trimmed();
    // The top-level forms become empty here, so "0" is never compared as if it were a real parent
    // number.
    const QString parent = IsTopLevel(input.ParentID) ? QString() : input.ParentID;
    if (!parent.isEmpty() && parent == self)
        return TRefusal{QStringLiteral("所属类别不能与当前类别相同！"), CategoryParentField};
    // Only an edited category can have children, so the branch check is skipped when adding. The
    // check reads a fresh snapshot of the whole table.
    if (edit && !parent.isEmpty() && IsDescendant(ChildrenByParent(db), editedID, parent))
        return TRefusal{QStringLiteral("所属类别不能是当前类别的下级类别！"), CategoryParentField};
    const QString id = input.ID.trimmed();
    if (id.isEmpty())
        return TRefusal{QStringLiteral("请选择所属类别，生成类别编号！"), CategoryNameField};
    if (!IsDigitsOnly(id))
        return TRefusal{QStringLiteral("类别编号只能由数字组成！"), CategoryNameField};
    // When editing, an unchanged number is the category's own and is not looked up.
    if ((!edit || id != editedID) && CategoryNumberExists(db, id))
        return TRefusal{QStringLiteral("该类别编号已经存在，请更换类别编号！"), CategoryNameField};
    return std::nullopt;
}

void InsertCategory(TDBOperator &db, const TCategoryInput &input)
{
    db.Exec(QStringLiteral("insert into GoodsCategory(categoryid,category,unit,mincount,parentid,dspidx) "
                           "values(:cid,:cg,:ut,:mic,:pid,0)"),
            SqlArgs{{"cid", input.ID.trimmed()}, {"cg", input.Name.trimmed()}, {"ut", input.Unit.trimmed()}, {"mic", input.MinCount}, {"pid", IsTopLevel(input.ParentID) ? QStringLiteral("0") : input.ParentID}});
}

// The fields are updated under the old number first; only then does the number change, which takes
// the row, its goods and its whole branch along with it.
void UpdateCategory(TDBOperator &db, const QString &editedID, const TCategoryInput &input)
{
    const QString parent = IsTopLevel(input.ParentID) ? QStringLiteral("0") : input.ParentID;
    const QString newID = input.ID.trimmed();
    TransGuard tg(db);
    db.Exec(QStringLiteral("update goodscategory set category=:cg,unit=:ut,mincount=:mic,parentid=:pic where categoryid=:cid"),
            SqlArgs{{"cg", input.Name.trimmed()}, {"ut", input.Unit.trimmed()}, {"mic", input.MinCount}, {"pic", parent}, {"cid", editedID}});
    if (!newID.isEmpty() && newID != editedID) {
        // The snapshot is taken before the row is renumbered, so it still lists the children under
        // editedID, the key RenumberBranch starts from.
        const QHash<QString, QStringList> children = ChildrenByParent(db);
        db.Exec(QStringLiteral("update goodscategory set categoryid=:cid where categoryid=:cgid"), SqlArgs{{"cid", newID}, {"cgid", editedID}});
        db.Exec(QStringLiteral("update goodsinfo set CategoryID=:P1 where CategoryID=:P2"), SqlArgs{{"p1", newID}, {"p2", editedID}});
        QSet<QString> seen;
        RenumberBranch(db, children, editedID, newID, seen);
    }
    // An Exec that throws before this point leaves the guard uncommitted, so none of the updates
    // above are kept.
    tg.commit();
}

// Sub-categories are checked before goods. The field of each refusal is empty, so no input gets
// focus.
std::optional<TRefusal> CheckCategoryDelete(TDBOperator &db, const QString &categoryID)
{
    if (!db.Query(QStringLiteral("select first 1 categoryid from goodscategory where parentid=:cid"), SqlArgs{{"cid", categoryID}}).isEmpty())
        return TRefusal{CategoryHasChildrenText, {}};
    if (!db.Query(QStringLiteral("select first 1 categoryid from GoodsInfo where categoryid=:cid"), SqlArgs{{"cid", categoryID}}).isEmpty())
        return TRefusal{QStringLiteral("此类别已经使用，不能删除！"), {}};
    return std::nullopt;
}

void DeleteCategory(TDBOperator &db, const QString &categoryID)
{
    db.Exec(QStringLiteral("delete from goodscategory where categoryid=:cid"), SqlArgs{{"cid", categoryID}});
}

bool MoveCategory(TDBOperator &db, const QStringList &siblings, int index, int step)
{
    // A step of zero or an index outside the list is refused before the transaction starts.
    if (step == 0 || index < 0 || index >= siblings.size())
        return false;
    // Moving up (step > 0) trades places with the entry shown before it, and moving down with the
    // entry after it. With siblings [A, B, C], index 1 and step 1, other is 0.
    const int other = step > 0 ? index - 1 : index + 1;
    if (other < 0 || other >= siblings.size())
        return false;
    TransGuard tg(db);
    const int n = int(siblings.size());
    // In the example, the loop stores A=2, B=1 and C=0. The calls below then give B +1 and A -1,
    // so B is listed first under the descending display-index order of LoadCategoryTable.
    for (int i = 0; i < n; ++i) {
        const int want = n - 1 - i;
        const QVariant now = db.Scalar(QStringLiteral("select dspidx from goodscategory where categoryid=:cid"),
                                       SqlArgs{{"cid", siblings.at(i)}});
        // A sibling whose row is not found gives an invalid value and is skipped. Rows already
        // holding the wanted index are not rewritten.
        if (now.isValid() && now.toInt() != want)
            db.Exec(QStringLiteral("update goodscategory set dspidx=:idx where categoryid=:cid"), SqlArgs{{"idx", want}, {"cid", siblings.at(i)}});
    }
    if (step > 0) {
        BumpCategoryOrder(db, siblings.at(index), 1);
        BumpCategoryOrder(db, siblings.at(other), -1);
    } else {
        BumpCategoryOrder(db, siblings.at(index), -1);
        BumpCategoryOrder(db, siblings.at(other), 1);
    }
    tg.commit();
    return true;
}
