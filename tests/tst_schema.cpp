// A database made by the schema: every table and column the system reads and writes, the
// initial rows, and the administrator.
#include "TestDb.h"
#include "pCommandCatalog.h"
#include "pCommon.h"
#include "pPassword.h"
#include "pSchema.h"

#include <QtTest>

// Checks the database the schema builds: the table and column list, the rows it starts with, the
// administrator, and how UpgradeDatabase brings older files level with the current schema. Most
// slots share one TestDb made in initTestCase. The upgrade slots build their own TestDb, so the
// objects they drop or reword never reach the shared file.
class TestSchema : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;

private slots:
    // A single database serves every slot that uses `t`, so their writes add up in order.
    // identityColumnsNeedNoValue leaves two unit rows and one promotion behind, and
    // createRefusesAnExistingFile reuses the same file path.
    void initTestCase() { t = std::make_unique<TestDb>(); }

    // Each row pairs a table with the columns the program reads or writes. The test checks only
    // that these names are present, so extra columns in the database do not fail it.
    void everyTableAndColumn_data()
    {
        // The table name is given in any letter case; the check below upper-cases both sides
        // before comparing.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("goodsinfo") << QStringLiteral("goodsinfo") << QStringList{QStringLiteral("goodsid"), QStringLiteral("goodsname"), QStringLiteral("simplecode"), QStringLiteral("categoryid"), QStringLiteral("integral"), QStringLiteral("costprice"), QStringLiteral("mincount"), QStringLiteral("isstop"), QStringLiteral("norebate"), QStringLiteral("nomprice"), QStringLiteral("isstorage"), QStringLiteral("remark"), QStringLiteral("placeoforigin"), QStringLiteral("supplierid"), QStringLiteral("suptc"), QStringLiteral("tctype"), QStringLiteral("TiCheng"), QStringLiteral("issplit"), QStringLiteral("ishandsel"), QStringLiteral("ischange"), QStringLiteral("ichange"), QStringLiteral("lastsale")};
        QTest::newRow("goodsunitdetail") << QStringLiteral("goodsunitdetail") << QStringList{QStringLiteral("ID"), QStringLiteral("guincode"), QStringLiteral("goodsid"), QStringLiteral("unit"), QStringLiteral("BarCode"), QStringLiteral("spec"), QStringLiteral("CRates"), QStringLiteral("inprice"), QStringLiteral("saleprice1"), QStringLiteral("saleprice2"), QStringLiteral("saleprice3"), QStringLiteral("saleprice4"), QStringLiteral("lowestprice"), QStringLiteral("isbase")};
        QTest::newRow("goodscategory") << QStringLiteral("goodscategory") << QStringList{QStringLiteral("categoryid"), QStringLiteral("category"), QStringLiteral("unit"), QStringLiteral("mincount"), QStringLiteral("parentid"), QStringLiteral("dspidx")};
        QTest::newRow("GoodsStorageInfo") << QStringLiteral("GoodsStorageInfo") << QStringList{QStringLiteral("storageid"), QStringLiteral("goodsid"), QStringLiteral("StorageCount")};
        QTest::newRow("supplierinfo") << QStringLiteral("supplierinfo") << QStringList{QStringLiteral("supplierID"), QStringLiteral("supplier"), QStringLiteral("simplecode"), QStringLiteral("linker"), QStringLiteral("tel"), QStringLiteral("fax"), QStringLiteral("address"), QStringLiteral("email"), QStringLiteral("bankname"), QStringLiteral("bankcode"), QStringLiteral("taxcode"), QStringLiteral("remark"), QStringLiteral("balance"), QStringLiteral("isdef"), QStringLiteral("isstop")};
        QTest::newRow("staffinfo") << QStringLiteral("staffinfo") << QStringList{QStringLiteral("staffid"), QStringLiteral("staffname"), QStringLiteral("IDNumber"), QStringLiteral("tel"), QStringLiteral("address"), QStringLiteral("remark"), QStringLiteral("ticheng"), QStringLiteral("isdef"), QStringLiteral("isstop")};
        QTest::newRow("storageinfo") << QStringLiteral("storageinfo") << QStringList{QStringLiteral("StorageID"), QStringLiteral("Storage"), QStringLiteral("Linker"), QStringLiteral("Tel"), QStringLiteral("Address"), QStringLiteral("Remark"), QStringLiteral("isdef")};
        QTest::newRow("CheckOutModeInfo") << QStringLiteral("CheckOutModeInfo") << QStringList{QStringLiteral("CheckOutID"), QStringLiteral("CheckOutName"), QStringLiteral("remark"), QStringLiteral("isdef"), QStringLiteral("issale"), QStringLiteral("isstock"), QStringLiteral("isio"), QStringLiteral("isfill"), QStringLiteral("isstop"), QStringLiteral("ISDISPLAY"), QStringLiteral("isdefpay")};
        QTest::newRow("CostTypeInfo") << QStringLiteral("CostTypeInfo") << QStringList{QStringLiteral("ID"), QStringLiteral("InOutType"), QStringLiteral("inout"), QStringLiteral("remark")};
        QTest::newRow("StorageChangeType") << QStringLiteral("StorageChangeType") << QStringList{QStringLiteral("SChangeID"), QStringLiteral("SChange"), QStringLiteral("SCInOut")};
        QTest::newRow("operinfo") << QStringLiteral("operinfo") << QStringList{QStringLiteral("operid"), QStringLiteral("opername"), QStringLiteral("psw"), QStringLiteral("rights"), QStringLiteral("isdef")};
        QTest::newRow("syslog") << QStringLiteral("syslog") << QStringList{QStringLiteral("eventdate"), QStringLiteral("operid"), QStringLiteral("context")};
        QTest::newRow("sysiteminfo") << QStringLiteral("sysiteminfo") << QStringList{QStringLiteral("itemid"), QStringLiteral("itemname"), QStringLiteral("itemflag")};
        QTest::newRow("transinfo") << QStringLiteral("transinfo") << QStringList{QStringLiteral("transcode"), QStringLiteral("transtype"), QStringLiteral("transdate"), QStringLiteral("storageid"), QStringLiteral("istorageid"), QStringLiteral("csid"), QStringLiteral("staffid"), QStringLiteral("transmoney"), QStringLiteral("paidmoney"), QStringLiteral("offersmoney"), QStringLiteral("remark"), QStringLiteral("ioflag"), QStringLiteral("fromflag"), QStringLiteral("sourcecode"), QStringLiteral("operid"), QStringLiteral("IsVerify"), QStringLiteral("PDGoodsCount"), QStringLiteral("PDGoodsRecordCount"), QStringLiteral("PDMoney")};
        QTest::newRow("transdetail") << QStringLiteral("transdetail") << QStringList{QStringLiteral("transcode"), QStringLiteral("goodsid"), QStringLiteral("guincode"), QStringLiteral("goodscost"), QStringLiteral("goodsprice"), QStringLiteral("rebate"), QStringLiteral("reprice"), QStringLiteral("num"), QStringLiteral("factnum"), QStringLiteral("nmoney"), QStringLiteral("gremark"), QStringLiteral("iszs"), QStringLiteral("serialno"), QStringLiteral("batchno"), QStringLiteral("scdate"), QStringLiteral("StorageCount"), QStringLiteral("PDCount"), QStringLiteral("CYCount"), QStringLiteral("CYMoney")};
        QTest::newRow("TransMoneyList") << QStringLiteral("TransMoneyList") << QStringList{QStringLiteral("transcode"), QStringLiteral("checkoutID"), QStringLiteral("CheckOutMoney"), QStringLiteral("factmoney"), QStringLiteral("paycode"), QStringLiteral("eventdate"), QStringLiteral("tmlRemark")};
        QTest::newRow("paymenttransinfo") << QStringLiteral("paymenttransinfo") << QStringList{QStringLiteral("paycode"), QStringLiteral("paydate"), QStringLiteral("csid"), QStringLiteral("paymoney"), QStringLiteral("PrepaidMoney"), QStringLiteral("staffid"), QStringLiteral("remark"), QStringLiteral("operid"), QStringLiteral("objectflag")};
        QTest::newRow("opershiftlog") << QStringLiteral("opershiftlog") << QStringList{QStringLiteral("operid"), QStringLiteral("starttime"), QStringLiteral("endtime"), QStringLiteral("shifttime"), QStringLiteral("SHIFTMONEY"), QStringLiteral("WITHDRAWAL"), QStringLiteral("nextoperid"), QStringLiteral("remark")};
        QTest::newRow("tmptranslist") << QStringLiteral("tmptranslist") << QStringList{QStringLiteral("memid")};
        QTest::newRow("memberinfo") << QStringLiteral("memberinfo") << QStringList{QStringLiteral("MemID"), QStringLiteral("MemName"), QStringLiteral("SimpleCode"), QStringLiteral("MemLevelID"), QStringLiteral("psw"), QStringLiteral("Sex"), QStringLiteral("BirthdayType"), QStringLiteral("Birthday"), QStringLiteral("tel"), QStringLiteral("Address"), QStringLiteral("EMail"), QStringLiteral("CardType"), QStringLiteral("CardID"), QStringLiteral("State"), QStringLiteral("TotalIntegral"), QStringLiteral("Integral"), QStringLiteral("balance"), QStringLiteral("mcategoryid"), QStringLiteral("TotalBuy"), QStringLiteral("InDate"), QStringLiteral("exprisedate"), QStringLiteral("LastDate"), QStringLiteral("AutoUpgrade"), QStringLiteral("Remark"), QStringLiteral("IsDef"), QStringLiteral("MemRebate"), QStringLiteral("IMCode"), QStringLiteral("PostCode"), QStringLiteral("MemPhoto"), QStringLiteral("IntroMemID"), QStringLiteral("useprice")};
        QTest::newRow("memlevel") << QStringLiteral("memlevel") << QStringList{QStringLiteral("levelid"), QStringLiteral("levelname"), QStringLiteral("mrebate"), QStringLiteral("updatepoint"), QStringLiteral("deflevel")};
        QTest::newRow("memcategory") << QStringLiteral("memcategory") << QStringList{QStringLiteral("mcategoryid"), QStringLiteral("mcategory"), QStringLiteral("parentid"), QStringLiteral("dspidx"), QStringLiteral("isdef")};
        QTest::newRow("memyh") << QStringLiteral("memyh") << QStringList{QStringLiteral("yhid"), QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("yhremark"), QStringLiteral("startmoney"), QStringLiteral("factmoney"), QStringLiteral("maxmoney"), QStringLiteral("remark"), QStringLiteral("eventdate"), QStringLiteral("operid")};
        QTest::newRow("mintegralchangelog") << QStringLiteral("mintegralchangelog") << QStringList{QStringLiteral("memid"), QStringLiteral("changetype"), QStringLiteral("mcintegral"), QStringLiteral("mctranscode"), QStringLiteral("mcdate"), QStringLiteral("remark")};
        QTest::newRow("fillmoneylog") << QStringLiteral("fillmoneylog") << QStringList{QStringLiteral("FillCode"), QStringLiteral("filldate"), QStringLiteral("MemID"), QStringLiteral("FillMoney"), QStringLiteral("AddMoney"), QStringLiteral("remark"), QStringLiteral("operid"), QStringLiteral("flag"), QStringLiteral("storageid")};
        QTest::newRow("promotionsinfo") << QStringLiteral("promotionsinfo") << QStringList{QStringLiteral("transtype"), QStringLiteral("transdate"), QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("begintime"), QStringLiteral("endtime"), QStringLiteral("goodsid"), QStringLiteral("guincode"), QStringLiteral("sprice"), QStringLiteral("nprice"), QStringLiteral("beijian"), QStringLiteral("remark"), QStringLiteral("operid"), QStringLiteral("iflag"), QStringLiteral("ismem"), QStringLiteral("ID"), QStringLiteral("week_1"), QStringLiteral("week_2"), QStringLiteral("week_3"), QStringLiteral("week_4"), QStringLiteral("week_5"), QStringLiteral("week_6"), QStringLiteral("week_7")};
        QTest::newRow("clientgoodsinfo") << QStringLiteral("clientgoodsinfo") << QStringList{QStringLiteral("memid"), QStringLiteral("goodsid"), QStringLiteral("cgoodsid")};
        QTest::newRow("companyinfo") << QStringLiteral("companyinfo") << QStringList{QStringLiteral("companyname"), QStringLiteral("address"), QStringLiteral("tel")};
    }
    void everyTableAndColumn()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // Reads the engine's own column catalog. Unquoted names are stored upper-case, so the
        // parameter goes through upper(). Stored names are space-padded, so trim() strips them. A
        // table that does not exist has no rows here.
        const RowSet rs = t->db().Query(
            QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name=upper(:t)"), {{"t", table}});
        // An empty result can only mean the table is absent, because every table has at least one
        // column.
        QVERIFY2(!rs.isEmpty(), qPrintable(table + QStringLiteral(" is missing")));
        QStringList have;
        // Upper-casing lets listed names such as "TiCheng" or "ISDISPLAY" match however they were
        // declared.
        for (const QVariantList &r : rs.rows)
            have << r[0].toString().toUpper();
        // Each expected column is reported on its own as "table.column is missing", so one failure
        // shows which name to add.
        for (const QString &c : columns)
            QVERIFY2(have.contains(c.toUpper()), qPrintable(table + u'.' + c + QStringLiteral(" is missing")));
    }

    // The schema script must seed these rows, because the program looks them up by their fixed
    // codes.
    void initialRows()
    {
        auto &db = t->db();
        // Sorting by id pins the two default payment modes to positions 0 and 1, so the checks
        // below can expect "01" and then "02".
        const RowSet modes = db.Query(QStringLiteral("select checkoutid from checkoutmodeinfo where isdef=1 order by checkoutid"));
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes.value(0, 0).toString(), QStringLiteral("01"));
        QCOMPARE(modes.value(1, 0).toString(), QStringLiteral("02"));
        // Exactly one warehouse "001"; other tests in the suite pass this code as the storage.
        QCOMPARE(db.Scalar(QStringLiteral("select count(*) from storageinfo where storageid='001'")).toInt(), 1);
        // Only a lower bound, so the seed may hold more system items with flag 0.
        QVERIFY(db.Scalar(QStringLiteral("select count(*) from sysiteminfo where itemflag=0")).toInt() >= 1);
        // Each of these defaults must be unique: one walk-in member, one default level, one
        // default member category.
        QCOMPARE(db.Scalar(QStringLiteral("select count(*) from memberinfo where isdef=1")).toInt(), 1);
        QCOMPARE(db.Scalar(QStringLiteral("select count(*) from memlevel where deflevel=1")).toInt(), 1);
        QCOMPARE(db.Scalar(QStringLiteral("select count(*) from memcategory where isdef=1")).toInt(), 1);
        // the walk-in member's level and category exist, so it is listed
        QCOMPARE(db.Scalar(QStringLiteral("select count(*) from memberinfo m join memlevel l on l.levelid=m.memlevelid where m.isdef=1")).toInt(), 1);
    }

    // The administrator is the only operator after creation. The password is stored as a hash and
    // checked case-sensitively. The administrator holds every command code.
    void administratorHoldsEveryCommandAndAHash()
    {
        auto &db = t->db();
        const RowSet rs = db.Query(QStringLiteral("select operid, psw, isdef from operinfo"));
        // Exactly one row, so row 0 below is the administrator.
        QCOMPARE(rs.count(), 1);
        const QString psw = rs.text(0, QStringLiteral("psw"));
        // The stored value must have the hash form, not the plain text.
        QVERIFY(IsPasswordHash(psw));
        // Guards against the plain password being embedded inside the stored value.
        QVERIFY(!psw.contains(QStringLiteral("admin")));
        QVERIFY(VerifyPassword(psw, QStringLiteral("admin")));
        // "Admin" must fail, so verification tells letter case apart.
        QVERIFY(!VerifyPassword(psw, QStringLiteral("Admin")));
        // value() assumes the operator exists; rights come back as a list of decimal code strings.
        const QStringList rights = LoadOperRights(db, rs.text(0, QStringLiteral("operid"))).value();
        // Every code in the command catalog must be granted. The failure message names the missing
        // code.
        for (int code : AllCommandCodes())
            QVERIFY2(rights.contains(QString::number(code)), qPrintable(QString::number(code)));
        // An unknown operator gives no value at all, not an empty list, so callers can tell "no
        // such operator" from "no rights".
        QVERIFY(!LoadOperRights(db, QStringLiteral("999")).has_value());
    }

    // Identity columns are filled by the database when an insert leaves them out, and unit codes
    // are kept unique.
    void identityColumnsNeedNoValue()
    {
        auto &db = t->db();
        // The base unit (rate 1) and a case of 24 share goods 0001. Only their ids may differ, and
        // the database assigns those.
        db.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,crates,isbase) values('000101','0001','瓶',1,1)"));
        db.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit,crates,isbase) values('000102','0001','箱',24,0)"));
        const RowSet rs = db.Query(QStringLiteral("select id from goodsunitdetail order by id"));
        QCOMPARE(rs.count(), 2);
        // Ids rise in insert order, so the second row's id is the larger one.
        QVERIFY(rs.value(1, 0).toLongLong() > rs.value(0, 0).toLongLong());
        // unit codes are unique
        QVERIFY_THROWS_EXCEPTION(DbError, db.Exec(QStringLiteral("insert into goodsunitdetail(guincode,goodsid,unit) values('000101','0001','x')")));
        // count(id) counts only non-null values, so a result of 1 proves the promotion row
        // received an id.
        db.Exec(QStringLiteral("insert into promotionsinfo(transtype,iflag) values('商品促销',1)"));
        QCOMPARE(db.Scalar(QStringLiteral("select count(id) from promotionsinfo")).toInt(), 1);
    }

    // Creating a database over an existing file must throw DbError rather than overwrite it.
    void createRefusesAnExistingFile()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, CreateDatabase(t->path(), QStringLiteral("x")));
        // the existing database is untouched
        QCOMPARE(t->db().Scalar(QStringLiteral("select count(*) from operinfo")).toInt(), 1);
    }

    // A database made before the documents kept their cost, the months their summaries and the
    // search its change marks: the start adds what is missing, works out the cost of the
    // documents already there and marks their months, and then finds nothing more to do.
    void olderDatabaseIsBroughtUpToDate()
    {
        // A separate database, because this slot drops tables, triggers and a column.
        TestDb old;
        TDBOperator &db = old.db();
        const auto shape = [&] {
            return db.Query(QStringLiteral(
                       "select 'T ' || trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag,0)=0 union all "
                       "select 'C ' || trim(rdb$relation_name) || '.' || trim(rdb$field_name) from rdb$relation_fields "
                       "where coalesce(rdb$system_flag,0)=0 union all "
                       "select 'I ' || trim(rdb$index_name) from rdb$indices where coalesce(rdb$system_flag,0)=0 "
                       "and rdb$index_name not starting with 'RDB$' union all "
                       "select 'G ' || trim(rdb$trigger_name) from rdb$triggers where coalesce(rdb$system_flag,0)=0 order by 1"))
                .rows;
        };
        // The shape of a current database, which the upgrade must reproduce exactly.
        const auto made = shape();
        // Strips what later versions added. The triggers go before the tables and the column they
        // use, because the engine refuses to drop an object a trigger still depends on. Dropping
        // schemainfo also removes the stored digest and command record.
        for (const char *sql : {"drop trigger transdetail_costmoney", "drop trigger transinfo_costmoney",
                                "drop trigger transinfo_statstamp", "drop table statstamp", "drop table statmonth",
                                "drop table statmonthsig", "drop index idx_transinfo_newest", "alter table transinfo drop costmoney",
                                "drop trigger goodsinfo_searchstamp", "drop trigger goodsunitdetail_searchstamp",
                                "drop trigger goodscategory_searchstamp", "drop trigger memberinfo_searchstamp",
                                "drop trigger goodsinfo_counterstamp", "drop trigger goodsunitdetail_counterstamp",
                                "drop trigger goodscategory_counterstamp", "drop trigger memberinfo_counterstamp",
                                "drop table searchstamp", "drop table schemainfo"})
            db.Exec(QString::fromLatin1(sql));
        // documents of two months written the old way
        for (const char *sql : {"insert into transinfo(transcode,transtype,transdate) values('XS1','销售出库','2020-01-05 10:00:00')",
                                "insert into transinfo(transcode,transtype,transdate) values('XS2','销售出库','2020-02-05 10:00:00')",
                                "insert into transdetail(transcode,goodsid,goodscost,factnum) values('XS1','0001',0.3333,3.5)",
                                "insert into transdetail(transcode,goodsid,goodscost,factnum) values('XS1','0001',2,1)",
                                "insert into transdetail(transcode,goodsid,goodscost,factnum) values('XS2','0001',1.5,-2)"})
            db.Exec(QString::fromUtf8(sql));
        // Confirms the stripping took effect, so the upgrade really has work to do.
        QVERIFY(shape() != made);

        // The upgrade returns one text per object it made, with upper-cased names such as "column
        // TRANSINFO.COSTMONEY".
        const QStringList added = UpgradeDatabase(db);
        QVERIFY2(added.contains(QStringLiteral("column TRANSINFO.COSTMONEY")), qPrintable(added.join(u',')));
        QVERIFY(added.contains(QStringLiteral("table STATSTAMP")));
        QVERIFY(added.contains(QStringLiteral("index IDX_TRANSINFO_NEWEST")));
        // After the upgrade, every table, column, index and trigger matches the freshly made
        // database, name for name.
        QCOMPARE(shape(), made);
        // The cost is the sum of goodscost times factnum over the detail lines. For XS1:
        // 0.3333×3.5 = 1.16655, plus 2×1 = 2, gives 3.16655, which is kept to four places as
        // 3.1666.
        QCOMPARE(db.Scalar(QStringLiteral("select costmoney from transinfo where transcode='XS1'")).toString(), QStringLiteral("3.1666"));
        // XS2 has one returned line: 1.5 × −2 = −3.
        QCOMPARE(db.Scalar(QStringLiteral("select costmoney from transinfo where transcode='XS2'")).toString(), QStringLiteral("-3"));
        // Each existing document marks its month: January and February 2020. list(distinct …)
        // joins them with commas.
        QCOMPARE(db.Scalar(QStringLiteral("select list(distinct period) from statstamp")).toString(), QStringLiteral("2020-01,2020-02"));
        // from now on the triggers keep the cost
        db.Exec(QStringLiteral("insert into transdetail(transcode,goodsid,goodscost,factnum) values('XS2','0001',1,1)"));
        // The new line adds 1×1 to XS2's −3, giving −2, so the restored triggers update the header
        // on insert.
        QCOMPARE(db.Scalar(QStringLiteral("select costmoney from transinfo where transcode='XS2'")).toString(), QStringLiteral("-2"));
        // The digest stored in the file now equals the digest of the built-in schema.
        QCOMPARE(StoredSchemaDigest(db), SchemaDigest());
        // A second upgrade finds nothing to do. Neither does the shared, freshly made database.
        QCOMPARE(UpgradeDatabase(db), QStringList());
        QCOMPARE(UpgradeDatabase(t->db()), QStringList());
    }

    // A trigger whose wording changed in this version is rewritten on the upgrade, and only that
    // one. The older goods trigger marked a change for the counters whenever the kept stock
    // total moved, so every sale made every counter compare its goods; the new one does not.
    void upgradeRewordsChangedTriggers()
    {
        // Own database, because the goods trigger is replaced with the earlier wording.
        TestDb old;
        TDBOperator &db = old.db();
        // Counts the kind-3 marks that the counter triggers write for each transaction.
        const auto counterMarks = [&] {
            return db.Scalar(QStringLiteral("select count(*) from searchstamp where kind=3")).toInt();
        };
        // The earlier wording marks on insert, on delete, and on any update that leaves both
        // costprice and lastsale unchanged. So an update touching only stocktotal still marks.
        db.Exec(QStringLiteral(
            "CREATE OR ALTER TRIGGER goodsinfo_counterstamp FOR goodsinfo AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS\n"
            "BEGIN IF (INSERTING OR DELETING OR (new.costprice IS NOT DISTINCT FROM old.costprice AND new.lastsale IS NOT "
            "DISTINCT FROM old.lastsale)) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (3, CURRENT_TRANSACTION) "
            "MATCHING (kind, txid); END"));
        // With a stored digest that differs from SchemaDigest(), the upgrade is expected to
        // rewrite the digest as well, as the list checked below shows.
        db.Exec(QStringLiteral("update schemainfo set digest='older' where id=1"));
        db.Exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname) values('0001','水')"));
        const int before = counterMarks();
        // Changes only stocktotal, which the earlier wording counts as a change.
        db.Exec(QStringLiteral("update goodsinfo set stocktotal=null where goodsid='0001'"));
        QCOMPARE(counterMarks(), before + 1); // the older wording

        // Exactly two entries: the reworded trigger, and the new schema digest reported by its
        // first 12 characters. No other trigger is rewritten.
        QCOMPARE(UpgradeDatabase(db), QStringList({QStringLiteral("trigger body GOODSINFO_COUNTERSTAMP"),
                                                   QStringLiteral("schema ") + SchemaDigest().left(12)}));
        const int after = counterMarks();
        // Changing stocktotal, lastsale and costprice together writes no mark under the new
        // wording.
        db.Exec(QStringLiteral("update goodsinfo set stocktotal=null, lastsale='2026-01-01 10:00:00', costprice=1.5 "
                               "where goodsid='0001'"));
        QCOMPARE(counterMarks(), after);
        // A name change still marks, so the counters still see real edits to the goods.
        db.Exec(QStringLiteral("update goodsinfo set goodsname='改名' where goodsid='0001'"));
        QCOMPARE(counterMarks(), after + 1);
        // Once reworded and with the digest stored, the next upgrade returns an empty list.
        QCOMPARE(UpgradeDatabase(db), QStringList());
    }

    // A version that brings new commands gives them to the administrator on the upgrade, once:
    // the other operators keep their rights, and a right the owner took from the administrator
    // on purpose under the earlier version is not given back. A file that never recorded what
    // its version knew gets every code the administrator lacks.
    void upgradeGrantsNewCommandsToTheAdministrator_data()
    {
        // Whether schemainfo.commands holds the codes the earlier version knew, or is null.
        QTest::addColumn<bool>("recorded");
        QTest::newRow("file recording its commands") << true;
        QTest::newRow("file from before that record") << false;
    }
    void upgradeGrantsNewCommandsToTheAdministrator()
    {
        QFETCH(bool, recorded);
        TestDb fresh;
        TDBOperator &db = fresh.db();
        // More than four codes are needed so that positions 1, 2 and the last are three distinct
        // codes.
        const QList<int> all = AllCommandCodes();
        QVERIFY(all.size() > 4);
        // Example: with codes a,b,c,d,e, newer is {b,e} and takenAway is c. known becomes a,c,d
        // and had becomes a,d.
        const QList<int> newer{all[1], all[all.size() - 1]}; // what the later version added
        const int takenAway = all[2];                        // removed from 001 by the owner
        QStringList had, known;
        for (int code : all) {
            if (!newer.contains(code))
                known << QString::number(code);
            if (!newer.contains(code) && code != takenAway)
                had << QString::number(code);
        }
        // Rights are stored one code per line.
        db.Exec(QStringLiteral("update operinfo set rights=:r where operid='001'"), {{"r", had.join(u'\n')}});
        // A second operator with a single right. The upgrade must leave it exactly as it is.
        db.Exec(QStringLiteral("insert into operinfo(operid,opername,psw,rights,isdef) values('002','收银员','',:r,0)"),
                {{"r", QStringLiteral("206")}});
        // The known codes are stored comma-separated. A null value stands for a file made before
        // this record existed.
        db.Exec(QStringLiteral("update schemainfo set commands=:c where id=1"),
                {{"c", recorded ? QVariant(known.join(u',')) : QVariant()}});

        const QStringList added = UpgradeDatabase(db);
        // At least the new codes are granted, so the upgrade reports something.
        QVERIFY2(!added.isEmpty(), "the upgrade gave nothing");
        const QStringList rights = LoadOperRights(db, QStringLiteral("001")).value();
        for (int code : newer)
            QVERIFY2(rights.contains(QString::number(code)), qPrintable(QString::number(code)));
        // With a record, c was known and missing, so it was taken away on purpose and stays away.
        // Without one, every missing code is granted, so c comes back.
        QCOMPARE(rights.contains(QString::number(takenAway)), !recorded);
        // Granting must not append a code the administrator already has.
        QCOMPARE(rights.size(), QSet<QString>(rights.cbegin(), rights.cend()).size()); // no code twice
        // The cashier's rights are unchanged.
        QCOMPARE(LoadOperRights(db, QStringLiteral("002")).value(), QStringList{QStringLiteral("206")});
        // once given, the codes count as known: the next start changes nothing
        QCOMPARE(UpgradeDatabase(db), QStringList());
    }

    // The script splitter drops "--" comment lines, even ones holding ';'. It ignores ';' inside
    // quotes, and it cuts off the closing ';' and blank lines. Line breaks inside a statement are
    // kept.
    void scriptSplitting()
    {
        const QStringList s = SplitSqlScript(QStringLiteral("-- a comment;\ncreate table a(\n  x integer\n);\n\ninsert into a values(';');\n"));
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0], QStringLiteral("create table a(\n  x integer\n)"));
        QCOMPARE(s[1], QStringLiteral("insert into a values(';')"));
    }
};

// Runs the slots without a GUI application object; the tests need only the database.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
