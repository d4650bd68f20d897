// Goods categories: numbering, saving and re-parenting, delete checks, reordering, and the
// manager and dialog on the offscreen platform.
#include "CategoryRules.h"
#include "FbConnection.h"
#include "FormTest.h"
#include "TestDb.h"
#include "pCommonUI.h"
#include "pDbConfig.h"
#include "pSchema.h"
#include "pGoodsCatagoryMng.h"
#include "pGoodsCategoryEdit.h"
#include "pKernel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test suite for goods-category numbering, input and delete checks, reordering, and the
// category manager and editor windows, all run against one TestDb database. initTestCase creates
// that database once, points the global DBOperator at its connection and grants the three operator
// rights; init then empties the goods and category tables before every test, so each test seeds
// exactly the rows it needs through addCategory and addGoods. Rule tests call the CategoryRules
// functions directly and read results back with LoadCategory, childrenInOrder and dspidx. Window
// tests drive TGoodsCatagoryMngFrm and TGoodsCategoryEditFrm through their named child widgets,
// with BoxAnswerer recording each message box text shown while it lives. Tests that change the
// rights or the DBOperator connection put them back before returning.
class TstCategories : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void proposeNumber_data();
    void proposeNumber();
    void saveChecks_data();
    void saveChecks();
    void categoryRecordsAndNames();
    void reparentMovesBranchAndGoods();
    void deleteChecks();
    void moveEnds();
    void moveZeroDown();
    void moveSequenceKeepsShownOrder();

    void dialogAdds();
    void dialogEditsAndReparents();
    void dialogSaveMeetsLock();
    void managerLoadsMovesAndDeletes();

private:
    // Rows inserted without an index all get dspidx 0, so their order falls back to the category
    // id.
    void addCategory(const QString &id, const QString &name, const QString &parent, int dspidx = 0);
    void addGoods(const QString &goodsID, const QString &categoryID);
    // Sibling ids under one parent, in the order LoadCategoryTable returns them, which is the
    // order the tree shows.
    QStringList childrenInOrder(const QString &parent);
    int dspidx(const QString &id);

    // Owns the test database for the whole run; its rows outlive each test unless init deletes
    // them.
    std::unique_ptr<TestDb> m_t;
};

void TstCategories::initTestCase()
{
    m_t = std::make_unique<TestDb>();
    // Code under test that uses the global operator reaches the same database as m_t->db().
    DBOperator().setConnectionName(m_t->connectionName());
    // Rights 110 to 112 enable every manager command; managerLoadsMovesAndDeletes narrows them and
    // restores this list at its end.
    HostState().RightsLoaded = true;
    HostState().OperRights = {QStringLiteral("110"), QStringLiteral("111"), QStringLiteral("112")};
}

void TstCategories::init()
{
    // Goods go first, then categories, so no goods row is left naming a category that has already
    // been removed. The syslog table is not cleared, so log checks count relative to an earlier
    // value.
    m_t->db().Exec(QStringLiteral("delete from goodsinfo"));
    m_t->db().Exec(QStringLiteral("delete from goodscategory"));
}

void TstCategories::addCategory(const QString &id, const QString &name, const QString &parent, int idx)
{
    // Unit is blank and mincount 0 for every seeded row; the parent is stored as given, "0"
    // meaning top level.
    m_t->db().Exec(QStringLiteral("insert into goodscategory(categoryid,category,unit,mincount,parentid,dspidx) "
                                  "values(:id,:nm,'',0,:pid,:idx)"),
                   {{"id", id}, {"nm", name}, {"pid", parent}, {"idx", idx}});
}

void TstCategories::addGoods(const QString &goodsID, const QString &categoryID)
{
    // The goods name simply repeats its id; only goodsid and categoryid matter to these tests.
    m_t->db().Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,categoryid) values(:g,:n,:c)"),
                   {{"g", goodsID}, {"n", goodsID}, {"c", categoryID}});
}

QStringList TstCategories::childrenInOrder(const QString &parent)
{
    QStringList ids;
    // Filtering keeps the loaded order, so the result lists siblings exactly as they are
    // displayed.
    for (const TCategoryRecord &r : LoadCategoryTable(m_t->db()))
        if (r.ParentID == parent)
            ids << r.ID;
    return ids;
}

int TstCategories::dspidx(const QString &id)
{
    return m_t->db().Scalar(QStringLiteral("select dspidx from goodscategory where categoryid=:c"), {{"c", id}}).toInt();
}

void TstCategories::proposeNumber_data()
{
    // Each row string holds the category id and its parent, split at the slash.
    QTest::addColumn<QStringList>("rows"); // "id/parent"
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("expected");

    // An empty parent means top level, like "0" in the next row; with no rows the first number is
    // "01".
    QTest::newRow("first top level") << QStringList{} << QString() << u"01"_s;
    QTest::newRow("top level after 02") << QStringList{u"01/0"_s, u"02/0"_s} << u"0"_s << u"03"_s;
    QTest::newRow("first child") << QStringList{u"03/0"_s} << u"03"_s << u"0301"_s;
    // The two-digit serial after the parent's prefix is incremented numerically: 09 + 1 gives
    // "10", not a wrap.
    QTest::newRow("0110 after 0109") << QStringList{u"01/0"_s, u"0101/01"_s, u"0109/01"_s} << u"01"_s
                                     << u"0110"_s;
    // A top-level serial past 99 grows to three digits instead of wrapping.
    QTest::newRow("100 follows 99") << QStringList{u"99/0"_s} << QString() << u"100"_s;
    // Compared as text "99" stays above "100"; the proposal must not stick at a taken number.
    QTest::newRow("101 follows 100") << QStringList{u"99/0"_s, u"100/0"_s} << QString() << u"101"_s;
    // The serial is whatever follows the parent prefix "01": "0199" gives 99 and "01100" gives
    // 100, so the next number is "01101".
    QTest::newRow("child serial past 99") << QStringList{u"01/0"_s, u"0199/01"_s, u"01100/01"_s} << u"01"_s
                                          << u"01101"_s;
    // Children of 01 are ignored when numbering under 02, so 02's first child is "0201".
    QTest::newRow("other parents do not count") << QStringList{u"01/0"_s, u"0105/01"_s, u"02/0"_s} << u"02"_s
                                                << u"0201"_s;
}

void TstCategories::proposeNumber()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, parent);
    QFETCH(QString, expected);
    for (const QString &r : rows)
        addCategory(r.section(u'/', 0, 0), r, r.section(u'/', 1, 1));
    QCOMPARE(ProposeCategoryID(m_t->db(), parent), expected);
}

void TstCategories::saveChecks_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    const QString name = CategoryNameField;
    const QString parent = CategoryParentField;
    QTest::newRow("blank name") << "02" << "  " << "" << "" << "请填写类别名称！" << name;
    // Number refusals focus the name field too, not a number field.
    QTest::newRow("number taken") << "01" << "日化" << "" << "" << "该类别编号已经存在，请更换类别编号！" << name;
    QTest::newRow("number not digits") << "0x" << "日化" << "" << "" << "类别编号只能由数字组成！" << name;
    // An id of spaces only counts as no number at all.
    QTest::newRow("no number") << " " << "日化" << "" << "" << "请选择所属类别，生成类别编号！" << name;
    // Empty message and field columns stand for no refusal.
    QTest::newRow("free number") << "02" << "日化" << "" << "" << "" << "";
    // Edit mode: a category can be neither its own parent nor hang below its own branch.
    QTest::newRow("own parent") << "0101" << "饼干" << "0101" << "0101" << "所属类别不能与当前类别相同！" << parent;
    // Editing 01 with parent 010101 is refused because 010101 lies inside 01's own branch.
    QTest::newRow("below its branch") << "01010101" << "食品" << "010101" << "01" << "所属类别不能是当前类别的下级类别！"
                                      << parent;
    // In edit mode the category's own existing number is not refused as taken.
    QTest::newRow("edit keeps its number") << "0101" << "饼干" << "01" << "0101" << "" << "";
}

// Each refusal names its text and the input that gets the focus.
void TstCategories::saveChecks()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, edited);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TDBOperator &db = m_t->db();
    // A fixed three-level branch, 01 > 0101 > 010101, that every data row is checked against.
    addCategory(u"01"_s, u"食品"_s, u"0"_s);
    addCategory(u"0101"_s, u"饼干"_s, u"01"_s);
    addCategory(u"010101"_s, u"夹心饼干"_s, u"0101"_s);
    // Record fields run id, name, unit, min count, parent; unit and count are irrelevant to these
    // checks.
    const std::optional<TRefusal> refused = CheckCategoryInput(db, {id, name, {}, 0, parent}, edited);
    // A missing refusal compares as empty strings, matching the empty data columns.
    QCOMPARE(refused ? refused->message : QString(), message);
    QCOMPARE(refused ? refused->field : QString(), field);
}

void TstCategories::categoryRecordsAndNames()
{
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"食品"_s, u"0"_s);
    addCategory(u"0101"_s, u"饼干"_s, u"01"_s);

    // Names may repeat (after the operator confirms); the dialog asks on this.
    QVERIFY(CategoryNameExists(db, u"饼干"_s));
    QVERIFY(!CategoryNameExists(db, u"日化"_s));

    // Insert trims name and unit, stores an empty parent as "0" and starts dspidx at 0.
    InsertCategory(db, {u"02"_s, u" 日化 "_s, u" 瓶 "_s, 2.5, {}});
    const TCategoryRecord r = LoadCategory(db, u"02"_s);
    QCOMPARE(r.Name, u"日化"_s);
    QCOMPARE(r.Unit, u"瓶"_s);
    QCOMPARE(r.ParentID, u"0"_s);
    QCOMPARE(r.DspIdx, 0);
    QCOMPARE(r.MinCount, 2.5);
}

void TstCategories::reparentMovesBranchAndGoods()
{
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"食品"_s, u"0"_s);
    addCategory(u"02"_s, u"饮料"_s, u"0"_s);
    addCategory(u"0201"_s, u"果汁"_s, u"02"_s);
    addCategory(u"020101"_s, u"橙汁"_s, u"0201"_s);
    addGoods(u"G1"_s, u"02"_s);
    addGoods(u"G2"_s, u"020101"_s);
    addGoods(u"G3"_s, u"01"_s);

    // 01 has no children yet, so the proposal under it is "0101".
    const QString newID = ProposeCategoryID(db, u"01"_s);
    QCOMPARE(newID, u"0101"_s);
    // UpdateCategory takes the old id and the new record; renumbering 02 to 0101 swaps the prefix
    // "02" for "0101" across the branch, so 0201 becomes 010101 and 020101 becomes 01010101.
    UpdateCategory(db, u"02"_s, {newID, u"饮料类"_s, u"箱"_s, 3, u"01"_s});

    const TCategoryRecord moved = LoadCategory(db, u"0101"_s);
    QCOMPARE(moved.Name, u"饮料类"_s);
    QCOMPARE(moved.ParentID, u"01"_s);
    // A missing category loads as a record with an empty ID.
    QVERIFY(LoadCategory(db, u"02"_s).ID.isEmpty());
    // The branch below keeps hanging under it, renumbered under the new prefix.
    QCOMPARE(LoadCategory(db, u"010101"_s).ParentID, u"0101"_s);
    QCOMPARE(LoadCategory(db, u"01010101"_s).ParentID, u"010101"_s);
    auto goodsCategory = [&](const QString &g) {
        return db.Scalar(QStringLiteral("select categoryid from goodsinfo where goodsid=:g"), {{"g", g}}).toString();
    };
    // Goods follow the renumbering: G1 from 02 and G2 from 020101 move, while G3 under 01 keeps
    // its id.
    QCOMPARE(goodsCategory(u"G1"_s), u"0101"_s);
    QCOMPARE(goodsCategory(u"G2"_s), u"01010101"_s);
    QCOMPARE(goodsCategory(u"G3"_s), u"01"_s);
    // Every goods item of the branch is found by the branch's prefix.
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from goodsinfo where categoryid like :p"), {{"p", u"0101%"_s}}).toInt(),
             2);

    // A save that fails half-way leaves nothing changed.
    addCategory(u"03"_s, u"日化"_s, u"0"_s);
    addCategory(u"0301"_s, u"洗发"_s, u"03"_s);
    addCategory(u"0401"_s, u"占用"_s, u"0"_s); // the number the child would get
    // Renumbering 03 to 04 would turn child 0301 into 0401, which is already taken, so the update
    // throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, UpdateCategory(db, u"03"_s, {u"04"_s, u"日化"_s, {}, 0, {}}));
    // The old name, the child's parent and the absence of 04 together show the whole update rolled
    // back.
    QCOMPARE(LoadCategory(db, u"03"_s).Name, u"日化"_s);
    QCOMPARE(LoadCategory(db, u"0301"_s).ParentID, u"03"_s);
    QVERIFY(LoadCategory(db, u"04"_s).ID.isEmpty());
}

void TstCategories::deleteChecks()
{
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"食品"_s, u"0"_s);
    addCategory(u"0101"_s, u"饼干"_s, u"01"_s);
    addCategory(u"02"_s, u"日化"_s, u"0"_s);
    addCategory(u"03"_s, u"空类"_s, u"0"_s);
    addGoods(u"G1"_s, u"02"_s);

    // Children are checked before goods use; the arrow requires that a refusal was returned.
    QCOMPARE(CheckCategoryDelete(db, u"01"_s)->message, u"此类别下有子类，请先删除子类别！"_s);
    QCOMPARE(CheckCategoryDelete(db, u"02"_s)->message, u"此类别已经使用，不能删除！"_s);
    QVERIFY(!CheckCategoryDelete(db, u"0101"_s));
    QVERIFY(!CheckCategoryDelete(db, u"03"_s));
    // Once its only child is gone, 01 becomes deletable.
    DeleteCategory(db, u"0101"_s);
    QVERIFY(!CheckCategoryDelete(db, u"01"_s));
}

void TstCategories::moveEnds()
{
    TDBOperator &db = m_t->db();
    // The higher index shows first, so 01 (3) comes before 02 (0).
    addCategory(u"01"_s, u"A"_s, u"0"_s, 3);
    addCategory(u"02"_s, u"B"_s, u"0"_s, 0);
    const QStringList shown = childrenInOrder(u"0"_s);
    QCOMPARE(shown, (QStringList{u"01"_s, u"02"_s}));
    // A positive step moves toward the front of the list; with no neighbour that way the call
    // returns false and writes nothing.
    QVERIFY(!MoveCategory(db, shown, 0, 1));  // the first one up
    QVERIFY(!MoveCategory(db, shown, 1, -1)); // the last one down
    QCOMPARE(dspidx(u"01"_s), 3);
    QCOMPARE(dspidx(u"02"_s), 0);
}

void TstCategories::moveZeroDown()
{
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"A"_s, u"0"_s);
    addCategory(u"02"_s, u"B"_s, u"0"_s);
    // Both sit at 0, so 01 shows first by id; moving it down raises 02 to 1 instead of lowering 01
    // below 0.
    QVERIFY(MoveCategory(db, childrenInOrder(u"0"_s), 0, -1));
    QCOMPARE(dspidx(u"01"_s), 0); // never below 0
    QCOMPARE(dspidx(u"02"_s), 1);
    QCOMPARE(childrenInOrder(u"0"_s), (QStringList{u"02"_s, u"01"_s}));

    // The shared step alone never goes below 0 either.
    BumpCategoryOrder(db, u"01"_s, -1);
    QCOMPARE(dspidx(u"01"_s), 0);
}

void TstCategories::moveSequenceKeepsShownOrder()
{
    // After every move the stored order is the order the tree shows, whatever the indexes
    // were before; one step moves exactly one place.
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"A"_s, u"0"_s, 0);
    addCategory(u"02"_s, u"B"_s, u"0"_s, 5);
    addCategory(u"03"_s, u"C"_s, u"0"_s, 0);
    addCategory(u"04"_s, u"D"_s, u"0"_s, 5);
    addCategory(u"05"_s, u"E"_s, u"0"_s, 0);
    addCategory(u"0101"_s, u"child"_s, u"01"_s, 0);
    QStringList shown = childrenInOrder(u"0"_s);
    // Higher dspidx first, ties by id: 02 and 04 (5) come before 01, 03 and 05 (0).
    QCOMPARE(shown, (QStringList{u"02"_s, u"04"_s, u"01"_s, u"03"_s, u"05"_s}));

    // Id and step pairs; 04 up from the front and 03 down from the end are refused, and the rest
    // end in 04, 05, 02, 01, 03.
    const QList<QPair<QString, int>> moves{{u"05"_s, 1}, {u"05"_s, 1}, {u"02"_s, -1}, {u"04"_s, 1},
                                           {u"03"_s, -1}, {u"01"_s, 1}, {u"05"_s, 1}, {u"05"_s, 1}};
    for (const auto &[id, step] : moves) {
        const int index = int(shown.indexOf(id));
        // Up targets the previous place and down the next, mirroring what MoveCategory does with
        // the list.
        const int target = step > 0 ? index - 1 : index + 1;
        const bool moves = target >= 0 && target < shown.size();
        // MoveCategory receives the current shown order so it can rewrite indexes to match it; its
        // result says whether anything moved.
        QCOMPARE(MoveCategory(db, shown, index, step), moves);
        if (moves)
            shown.move(index, target);
        // Stored order must equal the expected list after every step, refused steps included.
        QCOMPARE(childrenInOrder(u"0"_s), shown);
        for (const QString &s : shown)
            QVERIFY(dspidx(s) >= 0);
    }
    QCOMPARE(shown, (QStringList{u"04"_s, u"05"_s, u"02"_s, u"01"_s, u"03"_s}));
    // Reordering top-level rows leaves 01's child list as it was.
    QCOMPARE(childrenInOrder(u"01"_s), QStringList{u"0101"_s}); // other parents untouched
}

void TstCategories::dialogAdds()
{
    TDBOperator &db = m_t->db();
    // The manager is shown first; the editor reports its saves to it, and the count label follows
    // those reloads.
    TGoodsCatagoryMngFrm mng;
    mng.show();
    QCOMPARE(mng.countText(), u"共有记录：0条"_s);

    TGoodsCategoryEditFrm dlg;
    // Tag 0 opens the editor for adding; the tests use tag 1 for editing the manager's selected
    // category.
    dlg.setTag(0);
    dlg.setParentFrm(&mng);
    dlg.show();
    auto *id = child<QLineEdit>(dlg, "edtID");
    auto *name = child<QLineEdit>(dlg, "edtName");
    auto *unit = child<QLineEdit>(dlg, "edtUnit");
    auto *save = child<QPushButton>(dlg, "btnSave");
    // With no parent chosen, the first top-level number is proposed; it is read-only, so only the
    // parent choice changes it.
    QCOMPARE(id->text(), u"01"_s);
    QVERIFY(id->isReadOnly());

    {
        BoxAnswerer boxes;
        save->click(); // no name
        QCOMPARE(boxes.seen, QStringList{u"请填写类别名称！"_s});
    }
    // The refused save wrote nothing.
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from goodscategory")).toInt(), 0);

    name->setText(u" 食品 "_s);
    unit->setText(u"袋"_s);
    save->click();
    // The typed name is saved trimmed.
    TCategoryRecord r = LoadCategory(db, u"01"_s);
    QCOMPARE(r.Name, u"食品"_s);
    QCOMPARE(r.Unit, u"袋"_s);
    QCOMPARE(r.ParentID, u"0"_s);
    QCOMPARE(r.DspIdx, 0);
    // After an add the editor stays open, clears the name and proposes the next number.
    QVERIFY(dlg.isVisible()); // stays open for the next one
    QCOMPARE(name->text(), QString());
    QCOMPARE(id->text(), u"02"_s);
    QCOMPARE(mng.countText(), u"共有记录：1条"_s);

    // The new category can be chosen as a parent at once; the number follows the choice.
    QVERIFY(dlg.ChooseParent(u"01"_s));
    QCOMPARE(id->text(), u"0101"_s);
    name->setText(u"饼干"_s);
    save->click();
    QCOMPARE(LoadCategory(db, u"0101"_s).ParentID, u"01"_s);
    QCOMPARE(dlg.ChosenParent(), u"01"_s); // the choice stays
    // The parent stays chosen, so the next proposal is "0102".
    QCOMPARE(id->text(), u"0102"_s);

    // A repeated name is asked about; No saves nothing.
    name->setText(u"饼干"_s);
    {
        // Answering No to the repeated-name question saves nothing.
        BoxAnswerer boxes(QMessageBox::No);
        save->click();
        QCOMPARE(boxes.seen, QStringList{u"该类别已经存在，是否添加该类别！"_s});
    }
    QVERIFY(LoadCategory(db, u"0102"_s).ID.isEmpty());
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        save->click();
    }
    QCOMPARE(LoadCategory(db, u"0102"_s).Name, u"饼干"_s);

    // A number taken meanwhile by another workstation is refused, and the next one offered.
    QCOMPARE(id->text(), u"0103"_s);
    addCategory(u"0103"_s, u"别处添加"_s, u"01"_s);
    name->setText(u"糖果"_s);
    {
        BoxAnswerer boxes;
        save->click();
        QCOMPARE(boxes.seen, QStringList{u"该类别编号已经存在，请更换类别编号！"_s});
    }
    QCOMPARE(LoadCategory(db, u"0103"_s).Name, u"别处添加"_s);
    // After the refusal the editor proposes again and skips to "0104".
    QCOMPARE(id->text(), u"0104"_s);

    // A node below the top level picked in the drop-down list itself.
    auto *combo = child<QComboBox>(dlg, "cbParent");
    combo->showPopup();
    // The drop-down holds a tree model, so nested categories are child rows of their parent's row.
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex top = combo->model()->index(0, 0);
    QCOMPARE(top.data().toString(), u"食品"_s);
    const QModelIndex nested = combo->model()->index(0, 0, top);
    // The display text is the name, while CategoryIdRole carries the id.
    QCOMPARE(nested.data(CategoryIdRole).toString(), u"0101"_s);
    list->setCurrentIndex(nested);
    // Return in the list view picks the nested node as the parent.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(dlg.ChosenParent(), u"0101"_s);
    QCOMPARE(combo->currentText(), u"饼干"_s);
    QCOMPARE(id->text(), u"010101"_s);

    // A click on the caption clears the choice: back to a top-level number.
    QTest::mouseClick(child<QLabel>(dlg, "lblParent"), Qt::LeftButton);
    QCOMPARE(dlg.ChosenParent(), QString());
    // Top level again; 01 exists, so the proposal is "02".
    QCOMPARE(id->text(), u"02"_s);
    // Three rows came from the editor's saves (01, 0101, 0102); the row inserted directly was
    // never counted.
    QCOMPARE(mng.countText(), u"共有记录：3条"_s); // as of the last save; the refused one reloads nothing
}

void TstCategories::dialogEditsAndReparents()
{
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"食品"_s, u"0"_s);
    addCategory(u"02"_s, u"饮料"_s, u"0"_s);
    addCategory(u"0201"_s, u"果汁"_s, u"02"_s);
    addGoods(u"G1"_s, u"0201"_s);

    TGoodsCatagoryMngFrm mng;
    mng.show();
    // The editor in edit mode takes its category from the manager's selection.
    QVERIFY(mng.selectCategory(u"0201"_s));

    TGoodsCategoryEditFrm dlg;
    dlg.setTag(1);
    dlg.setParentFrm(&mng);
    dlg.show();
    auto *id = child<QLineEdit>(dlg, "edtID");
    auto *name = child<QLineEdit>(dlg, "edtName");
    // GCID holds the id under edit, and the chosen parent is loaded from the row.
    QCOMPARE(dlg.GCID(), u"0201"_s);
    QCOMPARE(dlg.ChosenParent(), u"02"_s);
    QCOMPARE(id->text(), u"0201"_s);
    QVERIFY(!id->isEnabled());
    QCOMPARE(name->text(), u"果汁"_s);

    // Itself as the parent is refused and the choice undone.
    QVERIFY(dlg.ChooseParent(u"0201"_s));
    {
        BoxAnswerer boxes;
        child<QPushButton>(dlg, "btnSave")->click();
        QCOMPARE(boxes.seen, QStringList{u"所属类别不能与当前类别相同！"_s});
    }
    // After the refusal both the parent and the number are back to their loaded values.
    QCOMPARE(dlg.ChosenParent(), u"02"_s);
    QCOMPARE(id->text(), u"0201"_s);
    QVERIFY(dlg.isVisible());

    QVERIFY(dlg.ChooseParent(u"01"_s));
    // Choosing 01 re-proposes the number under it, as in add mode.
    QCOMPARE(id->text(), u"0101"_s);
    name->setText(u"果汁饮料"_s);
    child<QPushButton>(dlg, "btnSave")->click();
    QVERIFY(!dlg.isVisible()); // edit mode closes
    QCOMPARE(LoadCategory(db, u"0101"_s).Name, u"果汁饮料"_s);
    QVERIFY(LoadCategory(db, u"0201"_s).ID.isEmpty());
    QCOMPARE(db.Scalar(QStringLiteral("select categoryid from goodsinfo where goodsid='G1'")).toString(), u"0101"_s);
    // The manager shows it under its new parent.
    QTreeWidgetItem *node = mng.selectedNode();
    QVERIFY(node);
    QCOMPARE(node->text(1), u"0101"_s);
    QCOMPARE(node->parent()->text(1), u"01"_s);
}

// A save that meets another workstation's lock says BusySaveMessage(), not the engine's text,
// and the editor stays open with what was typed.
void TstCategories::dialogSaveMeetsLock()
{
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"食品"_s, u"0"_s);
    TGoodsCatagoryMngFrm mng;
    mng.show();
    QVERIFY(mng.selectCategory(u"01"_s));
    TGoodsCategoryEditFrm dlg;
    dlg.setTag(1);
    dlg.setParentFrm(&mng);
    dlg.show();
    auto *name = child<QLineEdit>(dlg, "edtName");
    name->setText(u"副食"_s);

    // The editor works on an attachment of its own that waits one second for a held row.
    TFbConnectParams p;
    p.database = m_t->path();
    p.user = DbUser();
    p.password = DbPassword();
    p.lockTimeoutSeconds = 1;
    TFbConnection::open(u"this-workstation"_s, p);
    // The editor now saves through this attachment while db keeps using the test connection.
    DBOperator().setConnectionName(u"this-workstation"_s);
    {
        // db opens a transaction and holds the row lock with its update, so the editor's save
        // waits and times out; the guard ends without keeping the update, as the final name check
        // shows.
        TransGuard other(db);
        db.Exec(u"update goodscategory set category='零食' where categoryid='01'"_s);
        BoxAnswerer boxes;
        child<QPushButton>(dlg, "btnSave")->click();
        QCOMPARE(boxes.seen, QStringList{BusySaveMessage()});
    }
    // The connection is switched back before the second attachment is closed, so later tests use
    // the test database.
    DBOperator().setConnectionName(m_t->connectionName());
    CloseDatabase(u"this-workstation"_s);
    QVERIFY(dlg.isVisible());
    QCOMPARE(name->text(), u"副食"_s);
    QCOMPARE(LoadCategory(db, u"01"_s).Name, u"食品"_s);
}

void TstCategories::managerLoadsMovesAndDeletes()
{
    TDBOperator &db = m_t->db();
    addCategory(u"01"_s, u"食品"_s, u"0"_s);
    addCategory(u"0101"_s, u"饼干"_s, u"01"_s);
    addCategory(u"02"_s, u"日化"_s, u"0"_s);
    addCategory(u"03"_s, u"文具"_s, u"0"_s);
    db.Exec(QStringLiteral("update goodscategory set mincount=2.5,unit='个' where categoryid='03'"));
    addGoods(u"G1"_s, u"02"_s);

    TGoodsCatagoryMngFrm mng;
    // Before it is shown the manager has loaded nothing and uses another count format.
    QCOMPARE(mng.countText(), u"共有0条记录"_s);
    mng.show();
    QCOMPARE(mng.countText(), u"共有记录：4条"_s);
    QTreeWidget *tree = mng.tree();
    // Three top-level rows: 01, 02 and 03.
    QCOMPARE(tree->topLevelItemCount(), 3);
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    // Column 1 holds the id, column 2 the unit and column 3 the min count.
    QCOMPARE(tree->topLevelItem(2)->text(2), u"个"_s);
    QCOMPARE(tree->topLevelItem(2)->text(3), u"2.5"_s);
    QVERIFY(mng.ActAdd->isEnabled());

    // Up: shown and stored in the same order.
    QVERIFY(mng.selectCategory(u"03"_s));
    // Up puts 03 above 02, keeps the selection on the moved node and keeps the expansion.
    mng.ActUp->trigger();
    QCOMPARE(tree->topLevelItem(1)->text(1), u"03"_s);
    QCOMPARE(mng.selectedNode()->text(1), u"03"_s);
    QCOMPARE(childrenInOrder(u"0"_s), (QStringList{u"01"_s, u"03"_s, u"02"_s}));
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    // A reload from the database shows the same order, so the move was stored.
    mng.LoadData();
    QCOMPARE(tree->topLevelItem(1)->text(1), u"03"_s);

    {
        // Each refused delete shows only its refusal, with no confirmation, and nothing is
        // removed.
        BoxAnswerer boxes;
        QVERIFY(mng.selectCategory(u"01"_s));
        mng.ActDelete->trigger();
        QVERIFY(mng.selectCategory(u"02"_s));
        mng.ActDelete->trigger();
        QCOMPARE(boxes.seen, (QStringList{u"此类别下有子类，请先删除子类别！"_s, u"此类别已经使用，不能删除！"_s}));
    }
    QVERIFY(!LoadCategory(db, u"01"_s).ID.isEmpty());
    QVERIFY(!LoadCategory(db, u"02"_s).ID.isEmpty());
    {
        // A delete that passes the checks asks for confirmation; Yes removes the row and reloads.
        BoxAnswerer boxes(QMessageBox::Yes);
        QVERIFY(mng.selectCategory(u"03"_s));
        mng.ActDelete->trigger();
        QCOMPARE(boxes.seen, QStringList{u"确定删除此记录吗？"_s});
    }
    QVERIFY(LoadCategory(db, u"03"_s).ID.isEmpty());
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(mng.countText(), u"共有记录：3条"_s);

    mng.ActCollapse->trigger();
    QVERIFY(!tree->topLevelItem(0)->isExpanded());
    mng.ActExpand->trigger();
    QVERIFY(tree->topLevelItem(0)->isExpanded());

    // Without the right the command is off, the moves too: they rewrite the order like "修改".
    HostState().OperRights = {QStringLiteral("110")};
    TGoodsCatagoryMngFrm limited;
    limited.show();
    QVERIFY(limited.ActAdd->isEnabled());
    QVERIFY(!limited.ActDelete->isEnabled());
    QVERIFY(!limited.ActUp->isEnabled());
    QVERIFY(!limited.ActDown->isEnabled());
    QVERIFY(limited.ActExpand->isEnabled());

    // Triggered all the same (a key, code that enabled it): refused, logged once, nothing moves.
    const QStringList before = childrenInOrder(u"0"_s);
    const QString logged = u"无权使用“商品资料、商品类别窗口：修改”（111），已拒绝！"_s;
    const QString countLog = u"select count(*) from syslog where context=:ct"_s;
    // syslog is never cleared between tests, so the count is taken before the attempt.
    const int logsBefore = db.Scalar(countLog, {{"ct", logged}}).toInt();
    {
        BoxAnswerer boxes(QMessageBox::Ok);
        QVERIFY(limited.selectCategory(before.last()));
        // Forcing the action on shows that the handler checks the right itself, not only the
        // action's enabled state.
        limited.ActUp->setEnabled(true);
        limited.ActUp->trigger();
        QCOMPARE(boxes.seen, QStringList{u"对不起，您没有“修改”的操作权限！"_s});
    }
    QCOMPARE(childrenInOrder(u"0"_s), before);
    // Exactly one log row is added for the refused attempt.
    QCOMPARE(db.Scalar(countLog, {{"ct", logged}}).toInt(), logsBefore + 1);
    // Restores the rights granted in initTestCase.
    HostState().OperRights = {QStringLiteral("110"), QStringLiteral("111"), QStringLiteral("112")};
}

// QTEST_MAIN creates the application and runs the private slots in declaration order; the moc
// include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstCategories)
#include "tst_categories.moc"
