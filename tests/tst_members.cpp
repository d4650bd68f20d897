// Members: the list query and its ages, number proposals, saves with the introducer's reward,
// delete checks, categories, levels and recharge schemes, recharges, card changes, transfers,
// points and exchanges, batch cards; and the member windows on the offscreen platform.
#include "DataGrid.h"
#include "FormRegistry.h"
#include "FormTest.h"
#include "MemCardRules.h"
#include "MemSetupRules.h"
#include "MemberRules.h"
#include "MoneyEdit.h"
#include "SettleRules.h"
#include "TestDb.h"
#include "pCommon.h"
#include "pKernel.h"
#include "pLedger.h"
#include "pChangeJF.h"
#include "pChangeQuery.h"
#include "pEditLevel.h"
#include "pMemBatchAdd.h"
#include "pMemCategoryEdit.h"
#include "pMemCategoryMng.h"
#include "pMemChangeCard.h"
#include "pMemConsumeList.h"
#include "pMemConsumeRpt.h"
#include "pMemFill.h"
#include "pMemFillRpt.h"
#include "pMemIntegralLog.h"
#include "pMemJFChange.h"
#include "pMemLevelSet.h"
#include "pMemStateMod.h"
#include "pMemTransfer.h"
#include "pMemYHFS.h"
#include "pMemberDesk.h"
#include "pMemberEdit.h"
#include "pSelMem.h"
#include "pYHEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Exercises the member module against a throwaway test database: the rules functions are called
// directly and their effects read back with SQL, and afterwards the member windows are opened and
// driven as a user would drive them. initTestCase creates one TestDb, points the shared DBOperator
// at its connection and grants operator 001 a set of right codes. init empties the business tables
// before every test function and data row, so each starts with only the default rows. The helpers
// db, count, balance, points and addMember wrap that one connection. In the window tests,
// BoxAnswerer objects record the texts of the message boxes, which the tests compare through their
// seen lists.
class TstMembers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void proposals_data();
    void proposals();
    void lastSaleAge_data();
    void lastSaleAge();
    void listFindsEveryCard();
    void saveRefusals_data();
    void saveRefusals();
    void addRewardsIntroducerOnce();
    void deleteChecks_data();
    void deleteChecks();
    void categoriesLevelsSchemes();
    void rechargeGift_data();
    void rechargeGift();
    void recharge();
    void cardChangeMovesAndKeeps();
    void cardChangeRefusedChangesNothing();
    void transfer();
    void transferAndCardChangeKeepLedger();
    void failedSavesLeaveEverything();
    void pointsAndExchange();
    void batchNumbers_data();
    void batchNumbers();
    void batchRepeatCreatesNothing();

    void memberRechargedPaysCounterSale();

    void everyFormOpens();
    void listAndEditor();
    void listReadsPages();
    void rechargeWindow();
    void transferWindowUsesShownCard();
    void cardWindows();
    void setupWindows();
    void categoryEditorSavesFromKeyboard();
    void editorDatesCheckedOnLeave_data();
    void editorDatesCheckedOnLeave();
    void schemeListSaysWhyItIsEmpty();

private:
    // Valid only after initTestCase has created m_t; every helper below goes through this
    // connection.
    TDBOperator &db() { return m_t->db(); }
    // Runs a one-value query and converts it with QVariant::toInt, so a null result, such as a sum
    // over no rows, reads as 0.
    int count(const QString &sql) { return db().Scalar(sql).toInt(); }
    // Reads the stored balance column of one card, binding the id as :m, and returns it as Money
    // for exact comparison.
    Money balance(const QString &id)
    {
        return Money::fromVariant(db().Scalar(u"select balance from memberinfo where memid=:m"_s, {{"m", id}}));
    }
    // Reads integral, the current points, not totalintegral, which the tests treat as lifetime
    // points that decreases and exchanges leave alone.
    int points(const QString &id) { return db().Scalar(u"select integral from memberinfo where memid=:m"_s, {{"m", id}}).toInt(); }
    // The books agree as `vona-admin check` reads them.
    void ledgerClean() { QCOMPARE(LedgerBreachTexts(CheckLedger(db())), QStringList()); }
    // Defaults give a card on level 01 and category 01 with no telephone, no money and no points;
    // an empty name becomes a generated name built from the id.
    void addMember(const QString &id, const QString &name = {}, const QString &level = u"01"_s,
                   const QVariant &category = u"01"_s, const QString &tel = {}, Money bal = {}, int integral = 0);
    // The work context carries only the operator 001, the same operator whose rights initTestCase
    // grants.
    TWorkContext ctx() const
    {
        TWorkContext c;
        c.OperID = u"001"_s;
        return c;
    }

    // Owned for the whole run; schemeListSaysWhyItIsEmpty builds a second, separate TestDb and
    // switches back to this one afterwards.
    std::unique_ptr<TestDb> m_t;
};

void TstMembers::initTestCase()
{
    m_t = std::make_unique<TestDb>();
    // Production code reaches the database through DBOperator(), so this routes it to the test
    // connection; schemeListSaysWhyItIsEmpty redirects it temporarily and restores this name.
    DBOperator().setConnectionName(m_t->connectionName());
    HostState().CurOperID = u"001"_s;
    // The rights are marked loaded and the listed codes granted before any window is built;
    // listAndEditor relies on the list's add action being enabled.
    HostState().RightsLoaded = true;
    for (int code : {508, 509, 510, 511, 512, 513, 514, 517, 518})
        HostState().OperRights << QString::number(code);
}

void TstMembers::init()
{
    // Only non-default members, levels and categories are deleted, so the walk-in card 00000000,
    // level 01 and category 01 survive for every test; tests that remove defaults must put them
    // back themselves.
    for (const char *sql : {"delete from memberinfo where isdef=0", "delete from transinfo", "delete from transdetail",
                            "delete from fillmoneylog", "delete from transmoneylist", "delete from mintegralchangelog",
                            "delete from tmptranslist", "delete from paymenttransinfo", "delete from memyh",
                            "delete from memlevel where deflevel=0", "delete from memcategory where isdef=0",
                            "delete from syslog", "delete from goodsstorageinfo", "delete from goodsunitdetail",
                            "delete from goodsinfo", "delete from ledgeradjust"})
        db().Exec(QString::fromUtf8(sql));
    // The default rows survive the deletes, so their money and points are zeroed here; recharge
    // relies on the walk-in card reading zero.
    db().Exec(u"update memberinfo set balance=0,integral=0,totalintegral=0"_s);
}

void TstMembers::addMember(const QString &id, const QString &name, const QString &level, const QVariant &category,
                           const QString &tel, Money bal, int integral)
{
    // totalintegral starts equal to integral and autoupgrade is 1; simplecode is left empty and
    // the state is the normal state the list filters on.
    db().Exec(u"insert into memberinfo(memid,memname,simplecode,memlevelid,mcategoryid,tel,state,balance,integral,"
              "totalintegral,isdef,autoupgrade) values(:id,:nm,'',:lv,:cat,:tel,'正常',:bal,:ig,:ig,0,1)"_s,
              {{"id", id}, {"nm", name.isEmpty() ? u"会员"_s + id : name}, {"lv", level}, {"cat", category}, {"tel", tel}, {"bal", bal}, {"ig", integral}});
    // A card that starts with money or points carries them as recorded openings, as an import does.
    if (!bal.isZero())
        RecordBalanceChange(db(), TBalanceOwner::Member, id, bal, u"opening"_s, u"001"_s);
    // Opening points get their own record, parallel to the opening balance above, so a card
    // created with points is also accounted for.
    if (integral != 0)
        RecordPointsChange(db(), id, integral, u"opening"_s, u"001"_s);
}

// ---- The list and one member --------------------------------------------------------------

void TstMembers::proposals_data()
{
    // Each row stores some cards, then asks for a proposal for a workstation flag and expects an
    // exact id.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("only the walk-in card") << QStringList{} << u"01"_s << u"10001"_s;
    // A stored 10025 makes flag 01 propose 10026, one past the highest stored number.
    QTest::newRow("after 10025") << QStringList{u"10025"_s} << u"01"_s << u"10026"_s;
    QTest::newRow("after 10999") << QStringList{u"10999"_s} << u"01"_s << u"11000"_s;
    // These rows expect 10001 once 11000 is stored, while a stored 10999 still gives 11000.
    QTest::newRow("after 11000") << QStringList{u"11000"_s} << u"01"_s << u"10001"_s;
    // Workstation 02 leads with 2 yet continues from the stored 10025: 20026.
    QTest::newRow("workstation 02") << QStringList{u"10025"_s} << u"02"_s << u"20026"_s;
}

void TstMembers::proposals()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, flag);
    QFETCH(QString, expected);
    // Cards are inserted by addMember, so they come on top of the walk-in card 00000000, which the
    // first row shows alone.
    for (const QString &id : stored)
        addMember(id);
    QCOMPARE(ProposeMemberID(db(), flag), expected);
}

void TstMembers::lastSaleAge_data()
{
    // Days back from a fixed day, the expected span wording and the expected band as an int so the
    // enum compares in the data table.
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QString>("span");
    QTest::addColumn<int>("band");
    QTest::newRow("today") << 0 << u"今天"_s << int(TAgeBand::Recent);
    QTest::newRow("two days") << 2 << u"两天前"_s << int(TAgeBand::Recent);
    QTest::newRow("ten days") << 10 << u"一周前"_s << int(TAgeBand::Weeks);
    // 34 days still falls in the Weeks band, while 40 days already gives Months.
    QTest::newRow("four weeks") << 34 << u"四周前"_s << int(TAgeBand::Weeks);
    QTest::newRow("forty days") << 40 << u"一个月前"_s << int(TAgeBand::Months);
    QTest::newRow("six months") << 183 << u"六个月前"_s << int(TAgeBand::Months);
    QTest::newRow("three years") << 3 * 365 + 2 << u"三年前"_s << int(TAgeBand::Years);
    QTest::newRow("fifteen years") << 15 * 366 << u"十五年前"_s << int(TAgeBand::Years);
}

void TstMembers::lastSaleAge()
{
    QFETCH(int, daysAgo);
    QFETCH(QString, span);
    QFETCH(int, band);
    // A fixed today keeps every row independent of the day the suite runs.
    const QDate today(2026, 12, 14);
    const QString day = today.addDays(-daysAgo).toString(u"yyyy-MM-dd"_s);
    // The sale time carries a time of day; for ten days back the expected Text is "2026-12-04"
    // followed by two spaces and the span, in band Weeks.
    const TLastSaleAge age = LastSaleAge(day + u" 10:00:00"_s, today);
    QCOMPARE(age.Text, day + u"  "_s + span);
    QCOMPARE(int(age.Band), band);
    // No last sale gives an empty text rather than a span.
    QVERIFY(LastSaleAge(QString(), today).Text.isEmpty());
    // Text that is no date is kept as it stands and followed by the span for today.
    QCOMPARE(LastSaleAge(u"garbage"_s, today).Text, u"garbage  今天"_s);
}

void TstMembers::listFindsEveryCard()
{
    // A subcategory 0101 under the default category 01, to check that filtering by the parent
    // reaches children.
    db().Exec(u"insert into memcategory(mcategoryid,mcategory,parentid) values('0101','子类','01')"_s);
    addMember(u"10001"_s, u"张三"_s, u"01"_s, u"0101"_s, u"13800001111"_s);
    // Level 99 does not exist; the card must still appear in the list.
    addMember(u"10002"_s, u"李四"_s, u"99"_s); // its level was deleted
    // A null category; this card shows up when no category filter is set and is left out under
    // category 01.
    addMember(u"10003"_s, u"王五"_s, u"01"_s, QVariant()); // no category
    // The state is set directly so this card drops out of the normal-state filter.
    db().Exec(u"update memberinfo set state='挂失' where memid='10003'"_s);

    // Collects the memid column in the order the query returns it, so the comparisons also check
    // the order.
    auto ids = [&](const TMemberListQuery &q) {
        const RowSet rs = LoadMemberList(db(), q);
        QStringList out;
        for (int i = 0; i < rs.count(); ++i)
            out << rs.text(i, u"memid"_s);
        return out;
    };
    // The fields are the search text, a flag, the category and the state; with no search and every
    // state, all four cards come back, the walk-in card first.
    QCOMPARE(ids({QString(), false, QString(), u"所有"_s}), (QStringList{u"00000000"_s, u"10001"_s, u"10002"_s, u"10003"_s}));
    QCOMPARE(ids({QString(), false, QString(), u"正常"_s}), (QStringList{u"00000000"_s, u"10001"_s, u"10002"_s}));
    // Category 01 brings its own cards and those in 0101, and leaves out the card with no
    // category.
    QCOMPARE(ids({QString(), false, u"01"_s, u"所有"_s}), (QStringList{u"00000000"_s, u"10001"_s, u"10002"_s}));
    QCOMPARE(ids({QString(), false, u"0101"_s, u"所有"_s}), QStringList{u"10001"_s});
    // A telephone fragment matches without the flag.
    QCOMPARE(ids({u"1111"_s, false, QString(), u"所有"_s}), QStringList{u"10001"_s});
    // With the flag set the fragment no longer matches, while the whole telephone in the next line
    // does.
    QCOMPARE(ids({u"1111"_s, true, QString(), u"所有"_s}), QStringList{});
    QCOMPARE(ids({u"13800001111"_s, true, QString(), u"所有"_s}), QStringList{u"10001"_s});
    QCOMPARE(ids({u"100%"_s, false, QString(), u"所有"_s}), QStringList{}); // '%' is literal
}

void TstMembers::saveRefusals_data()
{
    // Each row breaks one save rule and names the refusal message expected for it.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("level");
    QTest::addColumn<double>("rebate");
    QTest::addColumn<QString>("message");
    // A single space counts as no number.
    QTest::newRow("no number") << u" "_s << u"甲"_s << u"01"_s << 1.0 << u"请填写会员卡号！"_s;
    QTest::newRow("letters") << u"10A"_s << u"甲"_s << u"01"_s << 1.0 << u"会员卡号只能由数字组成！"_s;
    QTest::newRow("no name") << u"10001"_s << u""_s << u"01"_s << 1.0 << u"请填写会员姓名！"_s;
    QTest::newRow("no level") << u"10001"_s << u"甲"_s << u""_s << 1.0 << u"请选择会员级别！"_s;
    QTest::newRow("discount") << u"10001"_s << u"甲"_s << u"01"_s << 1.5 << u"指定折扣必须在0到1之间！"_s;
    // 00000000 is the walk-in card that init keeps, so this number is always taken.
    QTest::newRow("number in use") << u"00000000"_s << u"甲"_s << u"01"_s << 1.0 << u"此会员编号已存在！"_s;
}

void TstMembers::saveRefusals()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, level);
    QFETCH(double, rebate);
    QFETCH(QString, message);
    TMemberRow r;
    r.MemID = id;
    r.MemName = name;
    r.MemLevelID = level;
    r.MemRebate = rebate;
    // The row count before the attempt, to prove that a refused save inserts nothing.
    const int before = count(u"select count(*) from memberinfo"_s);
    try {
        // Add mode (false) with an empty reward; the refusal is expected as a TRefused exception.
        SaveMember(db(), ctx(), r, false, {});
        // Reached only when SaveMember returned without throwing.
        QFAIL("saved");
    } catch (const TRefused &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(count(u"select count(*) from memberinfo"_s), before);
}

void TstMembers::addRewardsIntroducerOnce()
{
    addMember(u"10001"_s, u"介绍人"_s);
    TMemberRow r;
    r.MemID = u"10002"_s;
    r.MemName = u"新会员"_s;
    r.MemLevelID = u"01"_s;
    r.IntroMemID = u"10001"_s;
    r.InDate = u"2026-12-14"_s;
    // A reward of 50 points, which the introducer receives when a card naming it is added.
    const TIntroReward reward{true, 50};
    SaveMember(db(), ctx(), r, false, reward);
    QCOMPARE(points(u"10001"_s), 50);
    // The same card saved again is refused before any reward.
    QVERIFY_THROWS_EXCEPTION(TRefused, SaveMember(db(), ctx(), r, false, reward));
    QCOMPARE(points(u"10001"_s), 50);
    // Exactly one reward entry in the points log, even after the refused repeat above.
    QCOMPARE(count(u"select count(*) from mintegralchangelog where memid='10001' and changetype='积分奖励'"_s), 1);
    // The reward also raises the introducer's lifetime points.
    QCOMPARE(db().Scalar(u"select totalintegral from memberinfo where memid='10001'"_s).toInt(), 50);
    // An introducer that is gone refuses the whole add.
    r.MemID = u"10003"_s;
    r.IntroMemID = u"19999"_s;
    QVERIFY_THROWS_EXCEPTION(TRefused, SaveMember(db(), ctx(), r, false, reward));
    // The refused add leaves no row behind.
    QCOMPARE(count(u"select count(*) from memberinfo where memid='10003'"_s), 0);
    // Editing never touches balance or points.
    db().Exec(u"update memberinfo set balance=12.5 where memid='10002'"_s);
    r.MemID = u"10002"_s;
    r.IntroMemID.clear();
    r.MemName = u"改名"_s;
    // Edit mode (true) with the same reward passed: the name changes, while the balance set
    // directly above and the introducer's points stay.
    SaveMember(db(), ctx(), r, true, reward);
    const std::optional<TMemberRow> back = LoadMember(db(), u"10002"_s);
    QVERIFY(back);
    QCOMPARE(back->MemName, u"改名"_s);
    QCOMPARE(back->balance, Money::fromString(u"12.5"));
    QCOMPARE(points(u"10001"_s), 50);
}

void TstMembers::deleteChecks_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // An empty message means the card may be deleted; the test then deletes it and checks it is
    // gone.
    QTest::newRow("free card") << QString() << QString();
    QTest::newRow("counter document") << u"insert into transinfo(transcode,transtype,csid) values('P1','POS销售','10001')"_s
                                      << u"该会员已经发生业务，不能删除，只能停用！"_s;
    QTest::newRow("sale document") << u"insert into transinfo(transcode,transtype,csid) values('X1','销售出库','10001')"_s
                                   << u"该会员已经发生业务，不能删除，只能停用！"_s;
    // A purchase document whose supplier id equals the card number does not count as the member's
    // business.
    QTest::newRow("supplier with the same number")
        << u"insert into transinfo(transcode,transtype,csid) values('C1','采购进货','10001')"_s << QString();
    QTest::newRow("recharge") << u"insert into fillmoneylog(fillcode,memid,flag) values('CZ1','10001',0)"_s
                              << u"该会员已经发生业务，不能删除，只能停用！"_s;
    // Money left on the card is refused with its own message.
    QTest::newRow("stored value") << u"update memberinfo set balance=1 where memid='10001'"_s
                                  << u"该会员卡内还有余额，不能删除！"_s;
}

void TstMembers::deleteChecks()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    addMember(u"10001"_s);
    if (!setup.isEmpty())
        db().Exec(setup);
    // Asked after the setup statement, so the answer reflects that one row alone.
    const std::optional<TRefusal> r = MemberDeleteRefusal(db(), u"10001"_s);
    QCOMPARE(r ? r->message : QString(), message);
    // Only a card with no refusal is actually deleted.
    if (!r) {
        DeleteMember(db(), u"10001"_s);
        QCOMPARE(count(u"select count(*) from memberinfo where memid='10001'"_s), 0);
    }
    // The walk-in card is refused on every row, whatever the setup.
    QCOMPARE(MemberDeleteRefusal(db(), u"00000000"_s)->message, u"该会员为系统默认，不能删除！"_s);
}

// ---- Reference lists ------------------------------------------------------------------

void TstMembers::categoriesLevelsSchemes()
{
    // All categories, the default too, are removed so proposals start from an empty table.
    db().Exec(u"delete from memcategory"_s);
    QCOMPARE(ProposeMemCategoryID(db(), QString()), u"01"_s);
    AddMemCategory(db(), u"01"_s, u"甲"_s, QString());
    // A child id is the parent id followed by two digits: under 01 the first is 0101, and after
    // 0101 exists, 0102.
    QCOMPARE(ProposeMemCategoryID(db(), u"01"_s), u"0101"_s);
    AddMemCategory(db(), u"0101"_s, u"甲一"_s, u"01"_s);
    QCOMPARE(ProposeMemCategoryID(db(), u"01"_s), u"0102"_s);
    QCOMPARE(ProposeMemCategoryID(db(), QString()), u"02"_s);
    // A category id that already exists is refused.
    QVERIFY_THROWS_EXCEPTION(TRefused, AddMemCategory(db(), u"0101"_s, u"重复"_s, u"01"_s));
    QCOMPARE(MemCategoryDeleteRefusal(db(), u"01"_s)->message, u"此类别下有子类，请先删除子类别！"_s);
    addMember(u"10001"_s, {}, u"01"_s, u"0101"_s);
    // A category that a card uses cannot be deleted.
    QCOMPARE(MemCategoryDeleteRefusal(db(), u"0101"_s)->message, u"此类别已经使用，不能删除！"_s);
    // Moving a category under another parent gives it an id there; members keep the old one.
    AddMemCategory(db(), u"02"_s, u"乙"_s, QString());
    // The old id, the new id proposed under 02, the name and the new parent; the assertions below
    // show the row becomes 0201 under 02.
    UpdateMemCategory(db(), u"0101"_s, ProposeMemCategoryID(db(), u"02"_s), u"甲一"_s, u"02"_s);
    QCOMPARE(db().Scalar(u"select parentid from memcategory where mcategoryid='0201'"_s).toString(), u"02"_s);
    QCOMPARE(db().Scalar(u"select mcategoryid from memberinfo where memid='10001'"_s).toString(), u"0101"_s);
    // init deletes only non-default categories, so the default category 01 is rebuilt here for the
    // tests that follow.
    db().Exec(u"delete from memcategory"_s);
    db().Exec(u"insert into memcategory(mcategoryid,mcategory,parentid,isdef) values('01','默认类别','0',1)"_s);

    TMemLevelRow level;
    level.levelname = u"金卡"_s;
    level.mrebate = 0.9;
    level.updatepoint = 1000;
    // With only the default level 01 present, the first saved level gets 02.
    QCOMPARE(SaveMemLevel(db(), level), u"02"_s);
    QCOMPARE(MemLevelDeleteRefusal(db(), u"01"_s)->message, u"系统默认数据，不能删除！"_s);
    addMember(u"10002"_s, {}, u"02"_s);
    QCOMPARE(MemLevelDeleteRefusal(db(), u"02"_s)->message, u"此级别已使用，不能删除！"_s);
    // A discount above 1 is refused.
    level.mrebate = 1.2;
    QVERIFY_THROWS_EXCEPTION(TRefused, SaveMemLevel(db(), level));

    const QDate today = QDate::currentDate();
    // The proposal is LUM, the day as yyMMdd, the flag and a three-digit sequence; on 2026-12-14
    // with flag 01 the first is LUM26121401001.
    const QString code = ProposeSchemeID(db(), today, u"01"_s);
    QCOMPARE(code, u"LUM"_s + today.toString(u"yyMMdd"_s) + u"01001"_s);
    TSchemeRow s;
    s.yhid = code;
    s.begindate = today.addDays(-5).toString(u"yyyy-MM-dd"_s);
    s.enddate = today.toString(u"yyyy-MM-dd"_s);
    s.factmoney = 0.2;
    SaveScheme(db(), ctx(), s, false);
    // Once one scheme exists for the day and flag, the sequence moves to 002.
    QCOMPARE(ProposeSchemeID(db(), today, u"01"_s).right(3), u"002"_s);
    QCOMPARE(LoadSchemes(db(), SchemeFilter::Current, today).count(), 1); // ends today: still current
    QCOMPARE(LoadSchemes(db(), SchemeFilter::Expired, today).count(), 0);
    // The remark is written from the factor, shown with two decimals: 0.2 becomes 0.20.
    QCOMPARE(ActiveScheme(db(), today)->yhremark, u"实际充值金额=充值金额 + 充值金额 X 0.20"_s);
    // Tomorrow lies past the end date, so no scheme is active.
    QVERIFY(!ActiveScheme(db(), today.addDays(1)));
    s.yhid.clear();
    // A scheme without an id is refused.
    QVERIFY_THROWS_EXCEPTION(TRefused, SaveScheme(db(), ctx(), s, false));
}

// ---- Stored value -----------------------------------------------------------------------

void TstMembers::rechargeGift_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("cap");
    QTest::addColumn<QString>("gift");
    // Gift = amount × 0.2 once the amount reaches the start of 100: 100 gives 20, and 99.99 gives
    // nothing.
    QTest::newRow("at the start") << u"100"_s << u"0"_s << u"20"_s;
    QTest::newRow("below the start") << u"99.99"_s << u"0"_s << u"0"_s;
    // A cap of 15 cuts the 20 down to 15; a cap of 0 leaves it uncut, so 50000 gives 10000.
    QTest::newRow("capped") << u"100"_s << u"15"_s << u"15"_s;
    QTest::newRow("under the cap") << u"50000"_s << u"0"_s << u"10000"_s;
}

void TstMembers::rechargeGift()
{
    QFETCH(QString, amount);
    QFETCH(QString, cap);
    QFETCH(QString, gift);
    TSchemeRow s;
    s.startmoney = Money::fromYuan(100);
    s.factmoney = 0.2;
    s.maxmoney = Money::fromString(cap);
    QCOMPARE(RechargeGift(Money::fromString(amount), s), Money::fromString(gift));
    // With no scheme there is never a gift.
    QCOMPARE(RechargeGift(Money::fromString(amount), std::nullopt), Money());
}

void TstMembers::recharge()
{
    // The card starts with 5 yuan, recorded as an opening.
    addMember(u"10001"_s, u"张三"_s, u"01"_s, u"01"_s, {}, Money::fromYuan(5));
    const QDate today = QDate::currentDate();
    // One scheme valid only today: start 100, factor 0.2, cap 15.
    db().Exec(u"insert into memyh(yhid,begindate,enddate,startmoney,factmoney,maxmoney,operid) "
              "values('LUM1',:b,:e,100,0.2,15,'001')"_s,
              {{"b", today.toString(u"yyyy-MM-dd"_s)}, {"e", today.toString(u"yyyy-MM-dd"_s)}});
    // The input is the card, the workstation flag, the amount and the remark; the remark's spaces
    // are expected to be trimmed.
    const TRechargeResult r = Recharge(db(), ctx(), {u"10001"_s, u"01"_s, Money::fromYuan(100), u" 备注 "_s});
    // 100 × 0.2 = 20, capped to 15; the balance is 5 + 100 + 15 = 120.
    QCOMPARE(r.Gift, Money::fromYuan(15));
    QCOMPARE(r.BalanceAfter, Money::fromYuan(120));
    QCOMPARE(balance(u"10001"_s), Money::fromYuan(120));
    // The recharge code begins with CZ, the day as yyMMdd and the flag.
    QVERIFY(r.FillCode.startsWith(u"CZ"_s + today.toString(u"yyMMdd"_s) + u"01"_s));
    const RowSet log = db().Query(u"select * from fillmoneylog"_s);
    QCOMPARE(log.count(), 1);
    QCOMPARE(Money::fromVariant(log.value(0, u"fillmoney"_s)), Money::fromYuan(100));
    QCOMPARE(Money::fromVariant(log.value(0, u"addmoney"_s)), Money::fromYuan(15));
    QCOMPARE(log.text(0, u"remark"_s), u"备注"_s);
    // The payment line carries the 100 paid, not the gift; count takes no bindings, so the quoted
    // code is spliced into the text in place of :c.
    QCOMPARE(count(u"select count(*) from transmoneylist where transcode=:c and checkoutmoney=100"_s.replace(u":c"_s, u"'"_s + r.FillCode + u"'"_s)), 1);
    QCOMPARE(count(u"select count(*) from syslog where context like '会员充值【10001:张三】%'"_s), 1);
    // The fill report for today, filtered by a fragment of the name, finds this one recharge.
    QCOMPARE(LoadFillReport(db(), today.toString(u"yyyy-MM-dd"_s), today.toString(u"yyyy-MM-dd"_s), u"张"_s).count(), 1);

    // Refused recharges write nothing.
    for (const TRechargeInput &bad : {TRechargeInput{u"10001"_s, u"01"_s, Money(), {}},
                                      TRechargeInput{u"10001"_s, u"01"_s, Money::fromYuan(-5), {}},
                                      TRechargeInput{QString(), u"01"_s, Money::fromYuan(5), {}},
                                      TRechargeInput{u"19999"_s, u"01"_s, Money::fromYuan(5), {}},
                                      TRechargeInput{u"00000000"_s, u"01"_s, Money::fromYuan(5), {}}})
        QVERIFY_THROWS_EXCEPTION(TRefused, Recharge(db(), ctx(), bad));
    // The refused cases, in order a zero amount, a negative amount, no card, an unknown card and
    // the walk-in card, added no log row and no money.
    QCOMPARE(count(u"select count(*) from fillmoneylog"_s), 1);
    QCOMPARE(balance(u"10001"_s), Money::fromYuan(120));
    QCOMPARE(balance(u"00000000"_s), Money());
}

void TstMembers::cardChangeMovesAndKeeps()
{
    addMember(u"10001"_s);
    addMember(u"10002"_s);
    db().Exec(u"update memberinfo set intromemid='10001' where memid='10002'"_s);
    // Documents and logs of several kinds under the old number; the assertions below show which
    // kinds follow the new one.
    for (const char *sql : {"insert into transinfo(transcode,transtype,csid) values('X1','销售出库','10001')",
                            "insert into transinfo(transcode,transtype,csid) values('X2','销售退货','10001')",
                            "insert into transinfo(transcode,transtype,csid) values('P1','POS销售','10001')",
                            "insert into transinfo(transcode,transtype,csid) values('D1','积分兑换','10001')",
                            "insert into fillmoneylog(fillcode,memid,flag) values('CZ1','10001',0)",
                            "insert into fillmoneylog(fillcode,memid,flag) values('YF1','10001',1)",
                            "insert into mintegralchangelog(memid,changetype,mcintegral) values('10001','积分增减',5)",
                            "insert into tmptranslist(memid) values('10001')",
                            "insert into paymenttransinfo(paycode,csid,objectflag) values('FK1','10001',2)"})
        db().Exec(QString::fromUtf8(sql));
    // The new number is given with surrounding spaces and is stored trimmed as 20001; the two
    // equal passwords are stored.
    ChangeCard(db(), ctx(), u"10001"_s, u" 20001 "_s, u"pw"_s, u"pw"_s);
    QCOMPARE(count(u"select count(*) from memberinfo where memid='20001' and psw='pw'"_s), 1);
    QCOMPARE(count(u"select count(*) from memberinfo where memid='10001'"_s), 0);
    // The introducer reference on another card follows the changed number.
    QCOMPARE(db().Scalar(u"select intromemid from memberinfo where memid='10002'"_s).toString(), u"20001"_s);
    QCOMPARE(count(u"select count(*) from transinfo where csid='20001'"_s), 2);
    // The counter sale P1 and the exchange D1 keep the old number, while the two sale documents
    // move.
    QCOMPARE(count(u"select count(*) from transinfo where csid='10001' and transcode in ('P1','D1')"_s), 2);
    QCOMPARE(db().Scalar(u"select memid from fillmoneylog where fillcode='CZ1'"_s).toString(), u"20001"_s);
    // Only flag-0 fill records move; the flag-1 record keeps the old number.
    QCOMPARE(db().Scalar(u"select memid from fillmoneylog where fillcode='YF1'"_s).toString(), u"10001"_s);
    QCOMPARE(count(u"select count(*) from mintegralchangelog where memid='20001'"_s), 1);
    QCOMPARE(count(u"select count(*) from tmptranslist where memid='20001'"_s), 1);
    // The payment document keeps the old number.
    QCOMPARE(count(u"select count(*) from paymenttransinfo where csid='10001'"_s), 1);
    QCOMPARE(count(u"select count(*) from syslog where context='会员更换卡号，原卡号：10001，新卡号：20001'"_s), 1);
}

void TstMembers::cardChangeRefusedChangesNothing()
{
    addMember(u"10001"_s);
    addMember(u"10002"_s);
    db().Exec(u"insert into transinfo(transcode,transtype,csid) values('X1','销售出库','10001')"_s);
    // Each case pairs the inputs of one refused change with the message expected.
    struct Case {
        QString oldID, newID, p1, p2, message;
    };
    // In order: no new number, passwords that differ, a new number already used, no old card, and
    // the walk-in card.
    const QList<Case> cases = {{u"10001"_s, u""_s, {}, {}, u"请填写新会员卡号！"_s},
                               {u"10001"_s, u"20001"_s, u"a"_s, u"b"_s, u"密码不一致！"_s},
                               {u"10001"_s, u"10002"_s, {}, {}, u"新卡号已经被其它会员使用！"_s},
                               {u""_s, u"20001"_s, {}, {}, u"请先查询要换卡的会员！"_s},
                               {u"00000000"_s, u"20001"_s, {}, {}, u"默认会员不能进行此操作！"_s}};
    for (const Case &c : cases) {
        try {
            ChangeCard(db(), ctx(), c.oldID, c.newID, c.p1, c.p2);
            // The expected message names the case that was wrongly accepted.
            QFAIL(qPrintable(c.message));
        } catch (const TRefused &e) {
            QCOMPARE(e.message(), c.message);
        }
    }
    // The sale document is still under 10001 and no log line was written by any of the refusals.
    QCOMPARE(count(u"select count(*) from transinfo where csid='10001'"_s), 1);
    QCOMPARE(count(u"select count(*) from syslog"_s), 0);
}

void TstMembers::transfer()
{
    addMember(u"10001"_s, u"甲"_s, u"01"_s, u"01"_s, u"13900000001"_s, Money::fromYuan(100));
    addMember(u"10002"_s, u"乙"_s, u"01"_s, u"01"_s, u"13900000002"_s);
    // 100 − 30.5 = 69.5 stays on 10001 and 30.5 reaches 10002.
    TransferBalance(db(), ctx(), u"10001"_s, u"10002"_s, Money::fromString(u"30.5"));
    QCOMPARE(balance(u"10001"_s), Money::fromString(u"69.5"));
    QCOMPARE(balance(u"10002"_s), Money::fromString(u"30.5"));
    // The log line shows the amount with two decimals.
    QCOMPARE(count(u"select count(*) from syslog where context='会员10001转账30.50元到会员10002'"_s), 1);
    // More than the out card holds, the same card, nothing, an unknown card: nothing moves.
    QVERIFY_THROWS_EXCEPTION(TRefused, TransferBalance(db(), ctx(), u"10001"_s, u"10002"_s, Money::fromYuan(70)));
    QVERIFY_THROWS_EXCEPTION(TRefused, TransferBalance(db(), ctx(), u"10001"_s, u"10001"_s, Money::fromYuan(1)));
    QVERIFY_THROWS_EXCEPTION(TRefused, TransferBalance(db(), ctx(), u"10001"_s, u"10002"_s, Money()));
    QVERIFY_THROWS_EXCEPTION(TRefused, TransferBalance(db(), ctx(), u"10001"_s, u"19999"_s, Money::fromYuan(1)));
    QCOMPARE(balance(u"10001"_s), Money::fromString(u"69.5"));
    QCOMPARE(balance(u"10002"_s), Money::fromString(u"30.5"));
    // A telephone names its card, or is refused when several cards share it.
    QCOMPARE(LookupCardMember(db(), u"13900000002"_s)->MemID, u"10002"_s);
    db().Exec(u"update memberinfo set tel='13900000002' where memid='10001'"_s);
    // With the telephone on two cards the lookup yields no member.
    QVERIFY(!LookupCardMember(db(), u"13900000002"_s));
    // The walk-in card is refused with a message rather than found.
    QCOMPARE(LookupCardMember(db(), u"00000000"_s).refusal().message, u"默认会员不能进行此操作！"_s);
    // A text longer than any number or telephone is simply no card.
    QCOMPARE(LookupCardMember(db(), u"1"_s.repeated(200)).refusal().message, u"查无此会员信息！"_s);
    // After a transfer and the refused attempts, the ledger check still finds every balance
    // justified.
    ledgerClean();
}

// Stored value that moves between cards, or with a card to its new number, is recorded so the
// ledger check still finds each balance justified: by its recharges, its stored-value payments
// (the front-counter ones stay with the old number) and its recorded openings.
void TstMembers::transferAndCardChangeKeepLedger()
{
    // Opening balance 5 and opening points 7, both recorded.
    addMember(u"10001"_s, u"甲"_s, u"01"_s, u"01"_s, {}, Money::fromYuan(5), 7);
    addMember(u"10002"_s, u"乙"_s);
    // init removed every scheme, so this recharge adds exactly 100.
    Recharge(db(), ctx(), {u"10001"_s, u"01"_s, Money::fromYuan(100), {}});
    const QList<std::pair<QString, QString>> paid{{u"P1"_s, u"POS销售"_s}, {u"X1"_s, u"销售出库"_s}};
    // Each sale is paid 10 from the card: the document, a payment line with mode 02 and the
    // balance lowered by hand, which the ledger must accept as stored-value payments.
    for (const auto &[code, type] : paid) {
        db().Exec(u"insert into transinfo(transcode,transtype,csid,paidmoney) values(:c,:t,'10001',10)"_s,
                  SqlArgs{{u"c"_s, code}, {u"t"_s, type}});
        db().Exec(u"insert into transmoneylist(transcode,checkoutid,checkoutmoney) values(:c,'02',10)"_s,
                  SqlArgs{{u"c"_s, code}});
        db().Exec(u"update memberinfo set balance=balance-10 where memid='10001'"_s);
    }
    // Checked before and after each move, so a failure points to the step that broke the books.
    ledgerClean();
    TransferBalance(db(), ctx(), u"10001"_s, u"10002"_s, Money::fromYuan(30));
    ledgerClean();
    ChangeCard(db(), ctx(), u"10001"_s, u"20001"_s, {}, {});
    QCOMPARE(balance(u"20001"_s), Money::fromYuan(55)); // 5 + 100 - 10 - 10 - 30
    // The points travel with the card to its new number.
    QCOMPARE(points(u"20001"_s), 7);
    ledgerClean();
}

// The log line is written last: when it fails, the balances, codes and histories written
// before it in the same save must all be undone.
void TstMembers::failedSavesLeaveEverything()
{
    addMember(u"10001"_s, u"甲"_s, u"01"_s, u"01"_s, {}, Money::fromYuan(50), 10);
    addMember(u"10002"_s, u"乙"_s);
    db().Exec(u"insert into transinfo(transcode,transtype,csid) values('X1','销售出库','10001')"_s);
    // The exception and trigger make every insert into syslog fail inside the database.
    db().Exec(u"create exception log_down 'the event log is unavailable'"_s);
    db().Exec(u"create trigger syslog_down for syslog before insert as begin exception log_down; end"_s);
    // Balances, points and row counts as text, so one comparison covers everything the four
    // operations could write.
    auto snapshot = [&] {
        return QStringList{balance(u"10001"_s).toString(), balance(u"10002"_s).toString(),
                           QString::number(points(u"10001"_s)),
                           QString::number(count(u"select count(*) from memberinfo where memid in ('10001','10002')"_s)),
                           QString::number(count(u"select count(*) from transinfo where csid='10001'"_s)),
                           QString::number(count(u"select count(*) from fillmoneylog"_s)),
                           QString::number(count(u"select count(*) from transmoneylist"_s)),
                           QString::number(count(u"select count(*) from mintegralchangelog"_s))};
    };
    const QStringList before = snapshot();
    // Each operation must end with the database error, not a refusal, so its checks passed and
    // only the final log write failed.
    QVERIFY_THROWS_EXCEPTION(DbError, Recharge(db(), ctx(), {u"10001"_s, u"01"_s, Money::fromYuan(20), {}}));
    QVERIFY_THROWS_EXCEPTION(DbError, TransferBalance(db(), ctx(), u"10001"_s, u"10002"_s, Money::fromYuan(20)));
    QVERIFY_THROWS_EXCEPTION(DbError, ChangeCard(db(), ctx(), u"10001"_s, u"20001"_s, {}, {}));
    QVERIFY_THROWS_EXCEPTION(DbError, AdjustPoints(db(), ctx(), u"10001"_s, 5, {}));
    // Nothing written before the failed log line survived.
    QCOMPARE(snapshot(), before);
    // init drops neither the trigger nor the exception, so they are removed here for the tests
    // that follow.
    db().Exec(u"drop trigger syslog_down"_s);
    db().Exec(u"drop exception log_down"_s);
}

// ---- Points -----------------------------------------------------------------------------

void TstMembers::pointsAndExchange()
{
    addMember(u"10001"_s, u"甲"_s, u"01"_s, u"01"_s, {}, {}, 100);
    // 100 − 130 = −30; a decrease is allowed to go below zero.
    AdjustPoints(db(), ctx(), u"10001"_s, -130, u"扣减"_s);
    QCOMPARE(points(u"10001"_s), -30); // a decrease may go below zero
    // A decrease leaves the lifetime points at 100.
    QCOMPARE(db().Scalar(u"select totalintegral from memberinfo where memid='10001'"_s).toInt(), 100);
    // Brings the card back to 100 for the exchange below.
    AdjustPoints(db(), ctx(), u"10001"_s, 130, {});
    // A zero adjustment is refused.
    QVERIFY_THROWS_EXCEPTION(TRefused, AdjustPoints(db(), ctx(), u"10001"_s, 0, {}));
    QCOMPARE(LoadPointsLog(db(), u"10001"_s).count(), 2);

    // The arguments read as the card's points, points already taken by listed lines, and points of
    // the new line: 0 + 60 fits in 100.
    QCOMPARE(ExchangeAddRefusal(100, 0, 60), std::nullopt);
    // 60 listed + 60 more = 120 > 100, stopped with one message; a single 120-point line in the
    // next call gets the other.
    QCOMPARE(ExchangeAddRefusal(100, 60, 60)->message, u"对不起，积分不足停止兑换！"_s);
    QCOMPARE(ExchangeAddRefusal(100, 0, 120)->message, u"对不起，积分不足不能兑换！"_s);

    // An exchangeable item costing 60 points, kept in stock, with no stock row yet.
    db().Exec(u"insert into goodsinfo(goodsid,goodsname,simplecode,isstorage,ischange,ichange,costprice) "
              "values('G1','毛巾','MJ',1,1,60,3)"_s);
    db().Exec(u"insert into goodsunitdetail(guincode,goodsid,unit,barcode,crates,isbase) values('G101','G1','条','6901234',1,1)"_s);
    // A fragment of the barcode finds the item.
    QCOMPARE(FindExchangeGoods(db(), u"1234"_s).count(), 1);
    // One line of 60 points; the returned code starts with DH.
    const QString code = SaveExchange(db(), ctx(), u"10001"_s, {{u"G1"_s, u"G101"_s, Money::fromYuan(3), 1, 1, 60}});
    QVERIFY(code.startsWith(u"DH"_s));
    // 100 − 60 = 40, while the lifetime points stay 100.
    QCOMPARE(points(u"10001"_s), 40);
    QCOMPARE(db().Scalar(u"select totalintegral from memberinfo where memid='10001'"_s).toInt(), 100);
    // The exchange takes one unit from stock that held none, leaving −1.
    QCOMPARE(db().Scalar(u"select storagecount from goodsstorageinfo where goodsid='G1'"_s).toDouble(), -1.0);
    // The points log entry is tied to the exchange code and records −60.
    QCOMPARE(db().Scalar(u"select mcintegral from mintegralchangelog where mctranscode=:c"_s, {{"c", code}}).toInt(), -60);
    QCOMPARE(db().Scalar(u"select transtype from transinfo where transcode=:c"_s, {{"c", code}}).toString(), u"积分兑换"_s);
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    QCOMPARE(LoadExchangeReport(db(), today, today, u"甲"_s, false).count(), 1);
    // The points are checked again at the save: the card has 40 now.
    QVERIFY_THROWS_EXCEPTION(TRefused, SaveExchange(db(), ctx(), u"10001"_s, {{u"G1"_s, u"G101"_s, Money(), 1, 1, 60}}));
    // The refused exchange wrote no document and took no points.
    QCOMPARE(count(u"select count(*) from transinfo"_s), 1);
    QCOMPARE(points(u"10001"_s), 40);

    // Clears every card's points and the whole points log.
    ResetAllPoints(db(), ctx());
    QCOMPARE(points(u"10001"_s), 0);
    QCOMPARE(count(u"select count(*) from mintegralchangelog"_s), 0);
}

// ---- Batch cards ------------------------------------------------------------------------

void TstMembers::batchNumbers_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("quantity");
    // A list with two entries holds the first and last numbers; a list with one entry holds the
    // expected refusal message.
    QTest::addColumn<QStringList>("expected"); // first and last, or the refusal
    // A number is the prefix followed by the counter padded to the width: 8 with width 3 and start
    // 1 gives 8001 to 8003.
    QTest::newRow("three cards") << u"8"_s << u"3"_s << u"1"_s << u"3"_s << QStringList{u"8001"_s, u"8003"_s};
    QTest::newRow("50 to 149") << u"8"_s << u"3"_s << u"50"_s << u"100"_s << QStringList{u"8050"_s, u"8149"_s};
    // 998, 999 and 1000 give 8998, 8999 and 81000: the counter widens past the width and is not
    // cut.
    QTest::newRow("past the width") << u"8"_s << u"3"_s << u"998"_s << u"3"_s << QStringList{u"8998"_s, u"81000"_s};
    QTest::newRow("no prefix") << u""_s << u"3"_s << u"1"_s << u"3"_s << QStringList{u"请设置卡号前缀！"_s};
    QTest::newRow("no width") << u"8"_s << u""_s << u"1"_s << u"3"_s << QStringList{u"请设置卡号长度！"_s};
    // A width below 3 is refused.
    QTest::newRow("narrow") << u"8"_s << u"2"_s << u"1"_s << u"3"_s << QStringList{u"请设置卡号最低为3！"_s};
    QTest::newRow("no start") << u"8"_s << u"3"_s << u""_s << u"3"_s << QStringList{u"请设置起始值！"_s};
    QTest::newRow("no quantity") << u"8"_s << u"3"_s << u"1"_s << u""_s << QStringList{u"请设置制作数量！"_s};
}

void TstMembers::batchNumbers()
{
    QFETCH(QString, prefix);
    QFETCH(QString, width);
    QFETCH(QString, start);
    QFETCH(QString, quantity);
    QFETCH(QStringList, expected);
    // The fields are strings, as typed into the batch window.
    TBatchCards b;
    b.Prefix = prefix;
    b.Width = width;
    b.Start = start;
    b.Quantity = quantity;
    b.LevelID = u"01"_s;
    const TOutcome<QStringList> out = BatchCardNumbers(b);
    // One expected entry means the outcome must be a refusal carrying that message.
    if (expected.size() == 1) {
        QVERIFY(!out);
        QCOMPARE(out.refusal().message, expected.first());
        return;
    }
    QVERIFY(out);
    QCOMPARE(out->first(), expected.first());
    QCOMPARE(out->last(), expected.last());
    // The list holds as many numbers as the quantity asks for.
    QCOMPARE(out->size(), quantity.toInt());
}

void TstMembers::batchRepeatCreatesNothing()
{
    TBatchCards b;
    b.Prefix = u"8"_s;
    b.Width = u"3"_s;
    b.Start = u"1"_s;
    b.Quantity = u"3"_s;
    b.LevelID = u"01"_s;
    b.CategoryID = u"01"_s;
    b.InDate = u"2026-12-14"_s;
    // Returns the number of cards created: 8001, 8002 and 8003.
    QCOMPARE(CreateBatchCards(db(), b), 3);
    // New cards get useprice 1 and the normal state.
    QCOMPARE(count(u"select count(*) from memberinfo where memid starting with '800' and useprice=1 and state='正常'"_s), 3);
    b.Start = u"3"_s; // 8003 exists
    // The range 8003 to 8005 overlaps one existing card, and the whole batch is refused.
    QVERIFY_THROWS_EXCEPTION(TRefused, CreateBatchCards(db(), b));
    // Not even 8004 or 8005 was created.
    QCOMPARE(count(u"select count(*) from memberinfo where memid starting with '800'"_s), 3);
}

// ---- From the card to the counter -------------------------------------------------------

// A member is created, recharged with a gift and pays a counter sale partly from the card:
// balance, points, level and the histories behind them agree afterwards.
void TstMembers::memberRechargedPaysCounterSale()
{
    TMemberRow m;
    // Only the walk-in card exists, so flag 01 proposes 10001.
    m.MemID = ProposeMemberID(db(), u"01"_s);
    m.MemName = u"钱七"_s;
    m.MemLevelID = u"01"_s;
    m.mcategoryid = u"01"_s;
    m.InDate = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    SaveMember(db(), ctx(), m, false, {});
    TMemLevelRow gold;
    gold.levelname = u"金卡"_s;
    // Gold is reached at 50 lifetime points; SaveMemLevel returns the id it assigns.
    gold.updatepoint = 50;
    const QString goldID = SaveMemLevel(db(), gold);
    const QDate today = QDate::currentDate();
    TSchemeRow scheme;
    scheme.yhid = ProposeSchemeID(db(), today, u"01"_s);
    scheme.begindate = scheme.enddate = today.toString(u"yyyy-MM-dd"_s);
    scheme.startmoney = Money::fromYuan(100);
    // Factor 0.1 with a start of 100 and no cap: 100 gives a 10 gift, a balance of 110.
    scheme.factmoney = 0.1;
    SaveScheme(db(), ctx(), scheme, false);
    QCOMPARE(Recharge(db(), ctx(), {m.MemID, u"01"_s, Money::fromYuan(100), {}}).BalanceAfter, Money::fromYuan(110));

    // An item with no points of its own, sold at 10 a bag.
    db().Exec(u"insert into goodsinfo(goodsid,goodsname,simplecode,isstorage,integral,costprice) values('G1','大米','DM',1,0,6)"_s);
    db().Exec(u"insert into goodsunitdetail(guincode,goodsid,unit,crates,isbase,saleprice1) values('G101','G1','袋',1,1,10)"_s);
    TSettleInput in;
    in.ReckonType = SettleKind::PosSale;
    in.Sign = 1;
    in.StorageID = u"001"_s;
    in.CSID = m.MemID;
    // The card's balance as it stands after the recharge, 110.
    in.Balance = Money::fromYuan(110);
    // Five bags at 10 make a bill of 50.
    in.BillMoney = Money::fromYuan(50);
    in.TransDate = NowText();
    in.OperID = u"001"_s;
    in.LocalFlag = u"01"_s;
    // With these settings the 50 sale earns 50 points, which the assertions below expect.
    in.Settings.SaleIntegral = true;
    in.Settings.NMoneyToOne = 1;
    in.Settings.MemBirthdayDbl = false;
    TSettleLine line;
    line.GoodsID = u"G1"_s;
    line.GUinCode = u"G101"_s;
    line.CostPrice = Money::fromYuan(6);
    line.GoodsPrice = line.RePrice = Money::fromYuan(10);
    line.Num = 5;
    line.NMoney = Money::fromYuan(50);
    line.Integral = 0;
    in.Lines = {line};
    // 30 paid from the card and 20 in cash; 30 + 20 = 50, the whole bill.
    in.Payments = {{StoredValueModeID, u"储值卡"_s, Money::fromYuan(30), {}}, {u"01"_s, u"现金"_s, Money::fromYuan(20), {}}};
    const TSettleResult sale = SaveSettlement(db(), in);

    // 110 − 30 = 80 left on the card.
    QCOMPARE(balance(m.MemID), Money::fromYuan(80));
    QCOMPARE(points(m.MemID), 50);
    const std::optional<TMemberRow> after = LoadMember(db(), m.MemID);
    QCOMPARE(after->MemLevelID, goldID); // the lifetime points reached the gold level
    // What was paid in less what the card paid equals the balance; the points log sums to the points.
    const Money paidIn = Money::fromVariant(
        db().Scalar(u"select sum(fillmoney+addmoney) from fillmoneylog where flag=0 and memid=:m"_s, {{"m", m.MemID}}));
    const Money paidOut = Money::fromVariant(db().Scalar(
        u"select sum(l.checkoutmoney) from transmoneylist l join transinfo t on t.transcode=l.transcode "
        "where l.checkoutid='02' and t.csid=:m"_s,
        {{"m", m.MemID}}));
    // 110 paid in (100 + 10 gift) less 30 paid by the card equals the balance of 80.
    QCOMPARE(paidIn - paidOut, balance(m.MemID));
    // The points log sums to the 50 earned.
    QCOMPARE(db().Scalar(u"select sum(mcintegral) from mintegralchangelog where memid=:m"_s, {{"m", m.MemID}}).toInt(), 50);
    // The consume statistics for today, filtered by a fragment of the name, show this member.
    QCOMPARE(LoadConsumeStats(db(), today.toString(u"yyyy-MM-dd"_s), today.toString(u"yyyy-MM-dd"_s), u"钱"_s).count(), 1);
    QVERIFY(!sale.BillNo.isEmpty());
    // The card changes hands with its history: the sale and the recharge follow the new number.
    ChangeCard(db(), ctx(), m.MemID, u"30001"_s, {}, {});
    QCOMPARE(count(u"select count(*) from transinfo where csid='30001'"_s), 1);
    QCOMPARE(count(u"select count(*) from fillmoneylog where memid='30001'"_s), 1);
    // The balance moves with the card to 30001.
    QCOMPARE(balance(u"30001"_s), Money::fromYuan(80));
}

// ---- Windows ----------------------------------------------------------------------------

void TstMembers::everyFormOpens()
{
    // Every member window type, created through the form registry from its meta object.
    for (const QMetaObject *mo :
         {&TMemberDeskFrm::staticMetaObject, &TMemberEditFrm::staticMetaObject, &TMemCategoryMngFrm::staticMetaObject,
          &TMemCategoryEditFrm::staticMetaObject, &TMemLevelSetFrm::staticMetaObject, &TEditLevelFrm::staticMetaObject,
          &TMemYHFSFrm::staticMetaObject, &TYHEditFrm::staticMetaObject, &TMemFillFrm::staticMetaObject,
          &TMemFillRptFrm::staticMetaObject, &TMemConsumeRptFrm::staticMetaObject, &TMemConsumeListFrm::staticMetaObject,
          &TMemJFChangeFrm::staticMetaObject, &TChangeJFFrm::staticMetaObject, &TChangeQueryFrm::staticMetaObject,
          &TMemIntegralLogFrm::staticMetaObject, &TMemChangeCardFrm::staticMetaObject, &TMemTransferFrm::staticMetaObject,
          &TMemStateModFrm::staticMetaObject, &TSelMemFrm::staticMetaObject, &TMemBatchAddFrm::staticMetaObject}) {
        const char *name = mo->className();
        std::unique_ptr<QDialog> f(CreateForm(mo));
        QVERIFY2(f, name);
        // A fresh BoxAnswerer per form, so any box seen belongs to the form being opened.
        BoxAnswerer boxes;
        f->show();
        QVERIFY2(QTest::qWaitForWindowExposed(f.get()), name);
        QVERIFY2(f->isVisible(), name); // opened without a load failure closing it
        // Any message box while opening fails the test and shows the texts joined by "|".
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join(u'|')));
        f->close();
    }
}

void TstMembers::listAndEditor()
{
    TMemberDeskFrm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.ActAdd->isEnabled());
    QCOMPARE(list.grid()->shownRowCount(), 1); // the walk-in card

    TMemberEditFrm edit(&list);
    // With tag 0 the editor opens for a new card and proposes 10001.
    edit.setTag(0);
    edit.setParentFrm(&list);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(child<QLineEdit>(edit, "edtMemID")->text(), u"10001"_s);
    // Typed keys followed by a new text; the simple code follows the final name, ZS for the two
    // characters of the name.
    QTest::keyClicks(child<QLineEdit>(edit, "edtMemName"), u"ab"_s);
    child<QLineEdit>(edit, "edtMemName")->setText(u"张三"_s);
    QCOMPARE(child<QLineEdit>(edit, "edtSimpleCode")->text(), u"ZS"_s);
    // The telephone is entered with spaces and stored trimmed.
    child<QLineEdit>(edit, "edtTel")->setText(u" 13812345678 "_s);
    child<QPushButton>(edit, "btnSave")->click();
    QCOMPARE(db().Scalar(u"select tel from memberinfo where memid='10001'"_s).toString(), u"13812345678"_s);
    QCOMPARE(child<QLineEdit>(edit, "edtMemID")->text(), u"10002"_s); // the next number, for the next card
    QVERIFY(child<QLineEdit>(edit, "edtMemName")->text().isEmpty());
    // The list refreshed after the save: the walk-in card and 10001.
    QCOMPARE(list.grid()->shownRowCount(), 2);
    edit.close();

    // An invalid birthday is refused with its message and nothing is saved.
    BoxAnswerer boxes;
    edit.show();
    child<QLineEdit>(edit, "edtMemName")->setText(u"李四"_s);
    // Month 13 is no date, so the save is refused with the date message.
    child<QLineEdit>(edit, "edtBirthday")->setText(u"1340"_s);
    child<QPushButton>(edit, "btnSave")->click();
    QTRY_COMPARE(boxes.seen, QStringList{u"您输入的日期是非法日期！"_s});
    // Still only the walk-in card and 10001.
    QCOMPARE(count(u"select count(*) from memberinfo"_s), 2);

    // A telephone fragment finds 10001 alone and makes it the current card.
    child<QLineEdit>(list, "edtSearch")->setText(u"5678"_s);
    list.QueryClick();
    QCOMPARE(list.grid()->shownRowCount(), 1);
    QCOMPARE(list.currentMemID(), u"10001"_s);
}

// A long list shows its first page at once, tells the whole list in its footer and reads on as
// it scrolls; the export reads every page.
void TstMembers::listReadsPages()
{
    {
        // The 450 inserts run in one transaction and commit together.
        TransGuard t(db());
        for (int i = 0; i < 450; ++i)
            db().Exec(u"insert into memberinfo(memid,memname,state,balance) values(:m,:n,'正常',1.5)"_s,
                      SqlArgs{{"m", u"P%1"_s.arg(i, 4, 10, QChar(u'0'))}, {"n", u"页%1"_s.arg(i)}});
        t.commit();
    }
    TMemberDeskFrm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    TDataGrid *grid = list.grid();
    // Only the first page of 200 rows is read on opening.
    QCOMPARE(grid->model()->recordCount(), 200);
    const int all = count(u"select count(*) from memberinfo where state='正常'"_s);
    // The footer counts the whole list, not just the rows read.
    QCOMPARE(grid->footerText(grid->model()->columnOf(u"memid"_s)), u"共：%1个记录"_s.arg(all));
    const int balance = grid->model()->columnOf(u"balance"_s);
    // The balance footer is kept while only one page has been read, to compare after every row is
    // in.
    const QString wholeBalance = grid->footerText(balance);
    QScrollBar *bar = grid->view()->verticalScrollBar();
    // Scrolling to the bottom reads the next page: 200 more.
    bar->setValue(bar->maximum());
    QTRY_COMPARE(grid->model()->recordCount(), 400);
    list.readAll(); // what print and export do first
    QCOMPARE(grid->model()->recordCount(), all);
    bar->setValue(bar->maximum());
    // Once every row is read, scrolling adds nothing.
    QCOMPARE(grid->model()->recordCount(), all);
    // with every row read, the rows' own sum is the one the first page showed
    grid->model()->setResultCount(-1);
    QCOMPARE(grid->footerText(balance), wholeBalance);
    // Removes the 450 cards so later tests see the usual short list.
    db().Exec(u"delete from memberinfo where memid starting with 'P'"_s);
}

void TstMembers::rechargeWindow()
{
    addMember(u"10001"_s, u"张三"_s, u"01"_s, u"01"_s, u"13811112222"_s);
    TMemFillFrm f;
    BoxAnswerer boxes;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // A telephone fragment finds the card.
    child<QLineEdit>(f, "edtSearch")->setText(u"1111"_s);
    f.SearchEnter();
    QCOMPARE(f.memID(), u"10001"_s);
    child<TMoneyEdit>(f, "edtMoney")->setValue(Money::fromYuan(50));
    // No scheme exists after init, so the gift is 0 and the balance is 0 + 50.
    f.OkClick();
    QTRY_VERIFY(!boxes.seen.isEmpty());
    QCOMPARE(boxes.seen.first(), u"充值完成，本次充值金额：50.00元,赠送金额：0.00元,当前余额：50.00元！"_s);
    QCOMPARE(balance(u"10001"_s), Money::fromYuan(50));
    QVERIFY(f.memID().isEmpty()); // the next recharge starts with a search
    // The window books the recharge payment under mode 01, the mode the counter-sale test labels
    // as cash.
    QCOMPARE(count(u"select count(*) from transmoneylist where checkoutid='01'"_s), 1);
}

void TstMembers::transferWindowUsesShownCard()
{
    addMember(u"10001"_s, u"甲"_s, u"01"_s, u"01"_s, u"13900000001"_s, Money::fromYuan(20));
    addMember(u"10002"_s, u"乙"_s, u"01"_s, u"01"_s, u"13900000002"_s);
    TMemTransferFrm f;
    BoxAnswerer boxes;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    child<QLineEdit>(f, "edtOut")->setText(u"13900000001"_s);
    child<QLineEdit>(f, "edtIn")->setText(u"13900000002"_s); // looked up at the confirm
    // Resolves the out card from its telephone; the in card is left for the confirm.
    QVERIFY(f.LookupOut());
    child<TMoneyEdit>(f, "edtMoney")->setValue(Money::fromYuan(8));
    // 20 − 8 leaves 12 on 10001 and brings 10002 to 8.
    f.OkClick();
    QTRY_COMPARE(boxes.seen, QStringList{u"操作完成！"_s});
    QCOMPARE(balance(u"10001"_s), Money::fromYuan(12));
    QCOMPARE(balance(u"10002"_s), Money::fromYuan(8));
    // 13 exceeds the 12 left, so the second confirm is refused and moves nothing.
    child<TMoneyEdit>(f, "edtMoney")->setValue(Money::fromYuan(13));
    f.OkClick();
    // Waits for the second box, the refusal.
    QTRY_COMPARE(boxes.seen.size(), 2);
    QVERIFY(boxes.seen.last().startsWith(u"转账金额不能大于转出会员的卡内余额"_s));
    QCOMPARE(balance(u"10001"_s), Money::fromYuan(12));
}

// Card change, state change, points adjustment, exchange and batch cards driven through their windows.
void TstMembers::cardWindows()
{
    addMember(u"10001"_s, u"孙八"_s, u"01"_s, u"01"_s, u"13600000001"_s, {}, 100);
    BoxAnswerer boxes;
    {
        TMemChangeCardFrm f;
        f.show();
        // A name finds the card to change.
        child<QLineEdit>(f, "edtSearch")->setText(u"孙八"_s);
        f.SearchEnter();
        QCOMPARE(f.memID(), u"10001"_s);
        child<QLineEdit>(f, "edtNewID")->setText(u"10009"_s);
        f.OkClick();
        QTRY_COMPARE(boxes.seen.last(), u"会员换卡完成！"_s);
        // The window clears the card after the change.
        QVERIFY(f.memID().isEmpty());
    }
    {
        TMemStateModFrm f;
        f.show();
        // The card is looked up under its new number 10009.
        child<QLineEdit>(f, "edtSearch")->setText(u"10009"_s);
        f.SearchEnter();
        QCOMPARE(f.memID(), u"10009"_s);
        // Confirming before choosing a state is refused.
        f.OkClick();
        QTRY_COMPARE(boxes.seen.last(), u"请选择会员状态！"_s);
        child<QComboBox>(f, "cbState")->setCurrentText(u"挂失"_s);
        f.OkClick();
        QTRY_COMPARE(boxes.seen.last(), u"更换完成！"_s);
        QCOMPARE(db().Scalar(u"select state from memberinfo where memid='10009'"_s).toString(), u"挂失"_s);
        // The state change is logged.
        QCOMPARE(count(u"select count(*) from syslog where context='更改会员状态为挂失'"_s), 1);
    }
    {
        TMemJFChangeFrm f;
        f.show();
        child<QLineEdit>(f, "edtSearch")->setText(u"孙"_s);
        f.SearchEnter();
        child<QLineEdit>(f, "edtPoints")->setText(u"30"_s);
        // Subtract mode: 100 − 30 = 70.
        child<QRadioButton>(f, "rbSub")->setChecked(true);
        f.OkClick();
        QTRY_COMPARE(boxes.seen.last(), u"积分增减操作完成！"_s);
        QCOMPARE(points(u"10009"_s), 70);
    }
    {
        // An exchange item worth 40 points, found by the lower-case simple code below.
        db().Exec(u"insert into goodsinfo(goodsid,goodsname,simplecode,isstorage,ischange,ichange,costprice) "
                  "values('G2','水杯','SB',1,1,40,3)"_s);
        db().Exec(u"insert into goodsunitdetail(guincode,goodsid,unit,crates,isbase) values('G201','G2','个',1,1)"_s);
        TChangeJFFrm f;
        f.show();
        child<QLineEdit>(f, "edtMember")->setText(u"10009"_s);
        f.MemberEnter();
        child<QLineEdit>(f, "edtGoods")->setText(u"sb"_s);
        f.GoodsEnter();
        QCOMPARE(f.goodsGrid()->shownRowCount(), 1);
        f.AddLine(0);
        // A second 40-point line would take 80 of the 70 points, so it is stopped and the list
        // keeps one line.
        f.AddLine(0);
        QTRY_COMPARE(boxes.seen.last(), u"对不起，积分不足停止兑换！"_s);
        QCOMPARE(f.listGrid()->model()->recordCount(), 1);
        f.SaveClick();
        QTRY_COMPARE(boxes.seen.last(), u"积分兑换完成！"_s);
        // 70 − 40 = 30, and the list is emptied after the save.
        QCOMPARE(points(u"10009"_s), 30);
        QCOMPARE(f.listGrid()->model()->recordCount(), 0);
    }
    {
        TMemBatchAddFrm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        child<QLineEdit>(f, "edtPrefix")->setText(u"9"_s);
        child<QLineEdit>(f, "edtWidth")->setText(u"3"_s);
        // Start 998 with width 3 and prefix 9 gives 9998, 9999 and 91000.
        child<QLineEdit>(f, "edtStart")->setText(u"998"_s);
        child<QLineEdit>(f, "edtCount")->setText(u"3"_s);
        f.SaveClick();
        QTRY_COMPARE(boxes.seen.last(), u"批量制卡完成！"_s);
        QCOMPARE(count(u"select count(*) from memberinfo where memid in ('9998','9999','91000')"_s), 3);
        // The window clears its fields after the batch.
        QVERIFY(child<QLineEdit>(f, "edtPrefix")->text().isEmpty());
    }
}

// Levels, categories and recharge schemes edited through their lists and dialogs.
void TstMembers::setupWindows()
{
    BoxAnswerer boxes;
    TMemLevelSetFrm levels;
    levels.show();
    {
        TEditLevelFrm e(&levels);
        e.setParentFrm(&levels);
        e.show();
        child<QLineEdit>(e, "edtName")->setText(u"银卡"_s);
        child<QLineEdit>(e, "edtPoint")->setText(u"500"_s);
        e.SaveClick();
        QTRY_COMPARE(boxes.seen.last(), u"操作完成！"_s);
        QVERIFY(child<QLineEdit>(e, "edtName")->text().isEmpty()); // add mode stays open for the next
    }
    // The default level and the new silver level.
    QCOMPARE(levels.grid()->shownRowCount(), 2);

    TMemCategoryMngFrm cats;
    cats.show();
    {
        TMemCategoryEditFrm e(&cats);
        e.setParentFrm(&cats);
        // Under parent 01 the editor proposes 0101, and after the save it proposes 0102 for the
        // next one.
        e.setParentID(u"01"_s);
        e.show();
        QCOMPARE(child<QLineEdit>(e, "edtID")->text(), u"0101"_s);
        child<QLineEdit>(e, "edtName")->setText(u"学生"_s);
        e.SaveClick();
        QCOMPARE(child<QLineEdit>(e, "edtID")->text(), u"0102"_s);
    }
    // The saved category sits under parent 01.
    QCOMPARE(count(u"select count(*) from memcategory where mcategoryid='0101' and parentid='01'"_s), 1);

    TMemYHFSFrm schemes;
    schemes.show();
    {
        TYHEditFrm e(&schemes);
        e.setParentFrm(&schemes);
        e.show();
        // A new scheme starts with a proposed LUM code.
        QVERIFY(child<QLineEdit>(e, "edtID")->text().startsWith(u"LUM"_s));
        child<QLineEdit>(e, "edtFactor")->setText(u"0.1"_s);
        e.SaveClick();
        // After the save the fields are empty for the next scheme.
        QVERIFY(child<QLineEdit>(e, "edtID")->text().isEmpty());
        e.SaveClick(); // the same opening again: refused, not a second scheme
        QTRY_COMPARE(boxes.seen.last(), u"请填写名称！"_s);
    }
    // The repeated save added no second scheme.
    QCOMPARE(schemes.grid()->shownRowCount(), 1);
}

// Enter on "保存" saves the category, as in the other editors.
void TstMembers::categoryEditorSavesFromKeyboard()
{
    TMemCategoryMngFrm cats;
    cats.show();
    TMemCategoryEditFrm e(&cats);
    e.setParentFrm(&cats);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    child<QLineEdit>(e, "edtName")->setText(u"学生"_s);
    // Return on the focused save button saves, with no click.
    QTest::keyClick(child<QPushButton>(e, "btnSave"), Qt::Key_Return);
    QCOMPARE(count(u"select count(*) from memcategory where mcategory='学生'"_s), 1);
}

// A date or birthday that is no day says so when the field is left, before any save.
void TstMembers::editorDatesCheckedOnLeave_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("birthday 13-40") << u"edtBirthday"_s << u"1340"_s << true;
    // 29 February is accepted as a birthday, with no year to test it against.
    QTest::newRow("birthday 02-29") << u"edtBirthday"_s << u"0229"_s << false;
    QTest::newRow("join date 2024-02-30") << u"edtInDate"_s << u"20240230"_s << true;
    // An empty join date is allowed.
    QTest::newRow("join date empty") << u"edtInDate"_s << QString() << false;
    QTest::newRow("expiry 9999-12-31") << u"edtExpireDate"_s << u"99991231"_s << false;
    // A half-typed date is refused.
    QTest::newRow("expiry half typed") << u"edtExpireDate"_s << u"2030"_s << true;
}

void TstMembers::editorDatesCheckedOnLeave()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    TMemberEditFrm edit;
    edit.setTag(0);
    BoxAnswerer boxes;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    auto *date = edit.findChild<QLineEdit *>(field);
    QVERIFY(date);
    date->setText(text);
    // A synthetic focus-out triggers the check without moving real focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(date, &leave);
    if (refused)
        QTRY_COMPARE(boxes.seen, QStringList{u"您输入的日期是非法日期！"_s});
    else {
        QCoreApplication::processEvents(); // the check runs once the focus has moved
        QCOMPARE(boxes.seen, QStringList());
    }
    // A date check alone never saves a card.
    QCOMPARE(count(u"select count(*) from memberinfo where isdef=0"_s), 0);
}

// The discount schemes that cannot be read say why instead of showing an empty list.
void TstMembers::schemeListSaysWhyItIsEmpty()
{
    // A separate database whose scheme table has been dropped, so reading the schemes fails.
    TestDb broken;
    broken.db().Exec(u"drop table memyh"_s);
    // Windows built now read the broken database.
    DBOperator().setConnectionName(broken.connectionName());
    // Boxes are answered with Ok and recorded as title and text joined by "|".
    BoxAnswerer boxes(QMessageBox::Ok, BoxAnswerer::TitleText);
    {
        TMemYHFSFrm schemes;
        schemes.show();
        // Leaving this block destroys the window before the connection is switched back.
        QTRY_COMPARE(boxes.seen.size(), 1);
    }
    // Restores the main connection for anything that runs after.
    DBOperator().setConnectionName(m_t->connectionName());
    // The box carries the system prompt title, followed by the text explaining the failed read.
    QVERIFY(boxes.seen.first().startsWith(u"系统提示|"_s));
}

// Builds the application object the windows need and runs every private slot in order, each
// preceded by init.
QTEST_MAIN(TstMembers)
#include "tst_members.moc"
