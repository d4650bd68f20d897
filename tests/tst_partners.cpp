// Suppliers, staff and storages: number proposals, saves and their refusals, default marks,
// use checks before deleting, list queries, and the lists and dialogs on the offscreen platform.
#include "DataGrid.h"
#include "PartnerRules.h"
#include "FormTest.h"
#include "TestDb.h"
#include "pKernel.h"
#include "pStaffEdit.h"
#include "pStaffMng.h"
#include "pStorageEdit.h"
#include "pStorageMng.h"
#include "pSupplierEdit.h"
#include "pSupplierMng.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Turns one named column of a RowSet into a list in row order, so a query result can be compared
// with an expected list of numbers in a single QCOMPARE. An empty RowSet gives an empty list.
QStringList column(const RowSet &rs, const QString &name)
{
    QStringList values;
    for (int i = 0; i < rs.count(); ++i)
        values << rs.text(i, name);
    return values;
}

} // namespace

// Each slot runs against one TestDb that lives for the whole run. init empties the five tables
// before every slot, so no slot sees rows that another slot left behind.
class TstPartners : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Each _data slot fills a table, and QtTest runs the slot of the same name once per row of
    // that table.
    void proposals_data();
    void proposals();
    void refusals_data();
    void refusals();
    void defaultMarkMoves_data();
    void defaultMarkMoves();
    void staffNeverAddedStopped();
    void useChecks();
    void supplierSearch();

    // These four slots show the real dialogs and lists, so a platform plugin such as offscreen
    // must be available.
    void supplierDialog();
    void supplierList();
    void staffDialogAndList();
    void storageDialogAndList();

private:
    // This forwards to the TestDb, so it is only usable after initTestCase has created m_t.
    TDBOperator &db() { return m_t->db(); }
    // The table name is concatenated into the SQL, so callers pass only fixed table names.
    int count(const QString &table) { return db().Scalar(u"select count(*) from "_s + table).toInt(); }
    // Returns the sorted numbers of rows whose isdef is 1. Tests use it to assert that exactly one
    // row, or none, holds the default mark after a save.
    QStringList defaults(const QString &table, const QString &idColumn)
    {
        return column(db().Query(u"select %1 from %2 where isdef=1 order by %1"_s.arg(idColumn, table)), idColumn);
    }
    // Inserts through plain SQL rather than SaveSupplier, so the save rules are bypassed. The
    // simple code, phone and linker stay empty and the balance is zero, which is why
    // supplierSearch fills them with its own update.
    void addSupplier(const QString &id, const QString &name, bool def = false, bool stop = false);

    // Created once in initTestCase and kept for as long as the test object exists.
    std::unique_ptr<TestDb> m_t;
};

void TstPartners::initTestCase()
{
    m_t = std::make_unique<TestDb>();
    // Points the default DBOperator at the test database's connection, so code that works through
    // DBOperator() uses the same rows that the tests write.
    DBOperator().setConnectionName(m_t->connectionName());
    // Rights are marked as loaded and set to the codes 110 to 114, which lets the list forms
    // enable their commands. supplierList narrows this set for a while and then restores it.
    HostState().RightsLoaded = true;
    HostState().OperRights = {u"110"_s, u"111"_s, u"112"_s, u"113"_s, u"114"_s};
}

void TstPartners::init()
{
    // Runs before every slot. Documents and top-up rows are removed together with the partners, so
    // the use checks always start from nothing.
    for (const char *table : {"transinfo", "fillmoneylog", "supplierinfo", "staffinfo", "storageinfo"})
        db().Exec(u"delete from "_s + QLatin1StringView(table));
}

void TstPartners::addSupplier(const QString &id, const QString &name, bool def, bool stop)
{
    db().Exec(u"insert into supplierinfo(supplierid,supplier,simplecode,tel,linker,balance,isdef,isstop) "
              "values(:id,:nm,'','','',0,:d,:s)"_s,
              {{"id", id}, {"nm", name}, {"d", def ? 1 : 0}, {"s", stop ? 1 : 0}});
}

void TstPartners::proposals_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("supplier first") << u"supplierinfo"_s << QStringList{} << u"001"_s;
    QTest::newRow("supplier next") << u"supplierinfo"_s << QStringList{u"001"_s, u"002"_s} << u"003"_s;
    // The proposal is the highest stored number plus one, left-padded with zeros to three digits
    // for suppliers and storages: 009 gives 010.
    QTest::newRow("supplier 010") << u"supplierinfo"_s << QStringList{u"009"_s} << u"010"_s;
    // Padding only widens a number and never cuts it: 999 plus one gives 1000.
    QTest::newRow("supplier past width") << u"supplierinfo"_s << QStringList{u"999"_s} << u"1000"_s;
    // As text "999" stays above "1000": the proposal would stick at a taken number.
    QTest::newRow("supplier as numbers") << u"supplierinfo"_s << QStringList{u"999"_s, u"1000"_s} << u"1001"_s;
    // The stored width does not matter: 7 plus one is padded to 008.
    QTest::newRow("supplier short number") << u"supplierinfo"_s << QStringList{u"7"_s} << u"008"_s;
    // A000 like A09 is not all digits, so it is passed over. The maximum is taken over 004 alone,
    // which gives 005.
    QTest::newRow("supplier letters passed over") << u"supplierinfo"_s << QStringList{u"A09"_s, u"004"_s} << u"005"_s;
    // Staff numbers are padded to two digits instead: 01 first, 09 gives 10, and 99 gives 100.
    QTest::newRow("staff first") << u"staffinfo"_s << QStringList{} << u"01"_s;
    QTest::newRow("staff next") << u"staffinfo"_s << QStringList{u"01"_s, u"09"_s} << u"10"_s;
    QTest::newRow("staff past width") << u"staffinfo"_s << QStringList{u"99"_s} << u"100"_s;
    QTest::newRow("storage first") << u"storageinfo"_s << QStringList{} << u"001"_s;
    QTest::newRow("storage next") << u"storageinfo"_s << QStringList{u"001"_s} << u"002"_s;
}

void TstPartners::proposals()
{
    QFETCH(QString, table);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    // Inserts the stored numbers into the table under test. Staff and storage rows use the number
    // as their name as well, since only the number affects the proposal.
    for (const QString &id : stored) {
        if (table == u"supplierinfo"_s)
            addSupplier(id, id);
        else if (table == u"staffinfo"_s)
            db().Exec(u"insert into staffinfo(staffid,staffname) values(:id,:id)"_s, {{"id", id}});
        else
            db().Exec(u"insert into storageinfo(storageid,storage) values(:id,:id)"_s, {{"id", id}});
    }
    // Any table other than supplierinfo and staffinfo falls through to storage, which matches the
    // insert branches above.
    const QString proposed = table == u"supplierinfo"_s ? ProposeSupplierID(db())
                             : table == u"staffinfo"_s  ? ProposeStaffID(db())
                                                        : ProposeStorageID(db());
    QCOMPARE(proposed, expected);
}

void TstPartners::refusals_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    // A name that is only a space counts as missing, so the check trims the text before testing
    // it. The number at 147 is treated the same way.
    QTest::newRow("supplier without name") << u"supplier"_s << u"005"_s << u" "_s << u"请填写供货商名称！"_s;
    QTest::newRow("supplier without number") << u"supplier"_s << u" "_s << u"甲"_s << u"请填写供货商编号！"_s;
    // Together with 1.5 and -1 further down, this shows that letters, a decimal point and a minus
    // sign all count as not digits.
    QTest::newRow("supplier number not digits") << u"supplier"_s << u"0A1"_s << u"甲"_s << u"供货商编号只能由数字组成！"_s;
    // 001 collides with the supplier row that refusals() inserts before saving.
    QTest::newRow("supplier number taken") << u"supplier"_s << u"001"_s << u"甲"_s << u"该编号已经存在，请更换编号！"_s;
    QTest::newRow("staff without number") << u"staff"_s << QString() << u"张三"_s << u"请填写员工编号！"_s;
    QTest::newRow("staff number not digits") << u"staff"_s << u"1.5"_s << u"张三"_s << u"员工编号只能由数字组成！"_s;
    QTest::newRow("staff number taken") << u"staff"_s << u"01"_s << u"张三"_s << u"该编号已经存在，请更换编号！"_s;
    QTest::newRow("storage without number") << u"storage"_s << QString() << u"二库"_s << u"请填写仓库编号！"_s;
    QTest::newRow("storage without name") << u"storage"_s << u"005"_s << QString() << u"请填写仓库名称！"_s;
    QTest::newRow("storage number not digits") << u"storage"_s << u"-1"_s << u"二库"_s << u"仓库编号只能由数字组成！"_s;
    // The storage message for a taken number is worded differently from the other two, so each
    // family's text is compared exactly.
    QTest::newRow("storage number taken") << u"storage"_s << u"001"_s << u"二库"_s << u"该编号已存在，请更换编号！"_s;
}

void TstPartners::refusals()
{
    QFETCH(QString, family);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // The stored row is the default; a refused save, default box ticked, must leave it so.
    addSupplier(u"001"_s, u"老供货商"_s, true);
    db().Exec(u"insert into staffinfo(staffid,staffname,isdef) values('01','老员工',1)"_s);
    db().Exec(u"insert into storageinfo(storageid,storage,isdef) values('001','总店',1)"_s);

    // Holds a TRefusal when the save is refused. An empty optional means the row was saved.
    std::optional<TRefusal> result;
    QString table, idColumn;
    if (family == u"supplier"_s) {
        TSupplierRow row;
        row.SupplierID = number;
        row.Supplier = name;
        row.IsDef = true;
        // The last argument is the edit flag, so false saves a new row.
        result = SaveSupplier(db(), row, false);
        table = u"supplierinfo"_s;
        idColumn = u"supplierid"_s;
    } else if (family == u"staff"_s) {
        TStaffRow row;
        row.StaffID = number;
        row.StaffName = name;
        row.IsDef = true;
        result = SaveStaff(db(), row, false);
        table = u"staffinfo"_s;
        idColumn = u"staffid"_s;
    } else {
        TStorageRow row;
        row.StorageID = number;
        row.Storage = name;
        row.IsDef = true;
        result = SaveStorage(db(), row, false);
        table = u"storageinfo"_s;
        idColumn = u"storageid"_s;
    }
    // The save is refused with the expected text. The table still holds only the seeded row, and
    // exactly one row is still marked default, so the ticked box on the refused row moved nothing.
    QVERIFY(result);
    QCOMPARE(result->message, message);
    QCOMPARE(count(table), 1);
    QCOMPARE(defaults(table, idColumn).size(), 1);
}

void TstPartners::defaultMarkMoves_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("suppliers") << u"supplier"_s;
    QTest::newRow("staff") << u"staff"_s;
    QTest::newRow("storages") << u"storage"_s;
}

void TstPartners::defaultMarkMoves()
{
    QFETCH(QString, family);
    // The names are built from the family, so staff gives staffinfo and staffid. The family
    // strings must therefore match the table names.
    const QString table = family + u"info"_s;
    const QString idColumn = family + u"id"_s;
    // Builds a row for the family, named with a fixed prefix plus the number, and asserts that the
    // save is accepted. On failure it prints the refusal text.
    auto save = [&](const QString &id, bool def, bool edit) {
        std::optional<TRefusal> r;
        if (family == u"supplier"_s) {
            TSupplierRow row;
            row.SupplierID = id;
            row.Supplier = u"名称"_s + id;
            row.IsDef = def;
            r = SaveSupplier(db(), row, edit);
        } else if (family == u"staff"_s) {
            TStaffRow row;
            row.StaffID = id;
            row.StaffName = u"名称"_s + id;
            row.IsDef = def;
            r = SaveStaff(db(), row, edit);
        } else {
            TStorageRow row;
            row.StorageID = id;
            row.Storage = u"名称"_s + id;
            row.IsDef = def;
            r = SaveStorage(db(), row, edit);
        }
        QVERIFY2(!r, qPrintable(r ? r->message : QString()));
    };
    // Two-digit numbers are accepted for suppliers and storages too, so the save checks digits
    // only and not width. Trace: after 01 with the box and 02 without it, only 01 is marked.
    save(u"01"_s, true, false);
    save(u"02"_s, false, false);
    QCOMPARE(defaults(table, idColumn), QStringList{u"01"_s});
    save(u"03"_s, true, false); // a new default takes the mark
    QCOMPARE(defaults(table, idColumn), QStringList{u"03"_s});
    save(u"02"_s, true, true); // so does an edited one
    QCOMPARE(defaults(table, idColumn), QStringList{u"02"_s});
    // Saving another row without the box leaves the default where it is.
    save(u"01"_s, false, true);
    QCOMPARE(defaults(table, idColumn), QStringList{u"02"_s});
    // Unticking the box on the default leaves none.
    save(u"02"_s, false, true);
    QCOMPARE(defaults(table, idColumn), QStringList{});
}

void TstPartners::staffNeverAddedStopped()
{
    // The row is built by position. The final true is IsStop, as the reads after each save show.
    TStaffRow row{u"07"_s, u"李四"_s, u"110101"_s, u"139"_s, u"北京"_s, u"备注"_s, 0.05, false, true};
    // Adding with IsStop set still stores the row as not stopped, while the other fields, such as
    // TiCheng and IDNumber, are kept as given.
    QVERIFY(!SaveStaff(db(), row, false));
    const std::optional<TStaffRow> stored = LoadStaff(db(), u"07"_s);
    QVERIFY(stored);
    QVERIFY(!stored->IsStop);
    QCOMPARE(stored->TiCheng, 0.05);
    QCOMPARE(stored->IDNumber, u"110101"_s);
    // Stopping is an edit.
    QVERIFY(!SaveStaff(db(), row, true));
    QVERIFY(LoadStaff(db(), u"07"_s)->IsStop);
    // Normal leaves stopped staff out, Stopped lists only them, and All lists both.
    QCOMPARE(column(LoadStaffList(db(), StaffFilter::Normal), u"staffid"_s), QStringList{});
    QCOMPARE(column(LoadStaffList(db(), StaffFilter::Stopped), u"staffid"_s), QStringList{u"07"_s});
    QCOMPARE(column(LoadStaffList(db(), StaffFilter::All), u"staffid"_s), QStringList{u"07"_s});
}

void TstPartners::useChecks()
{
    // Supplier 001 is used by a purchase document and 002 only by a top-up row with flag 1. 003
    // appears only as csid on a sale and on a top-up row with flag 0, and neither of those counts.
    addSupplier(u"001"_s, u"采购过"_s);
    addSupplier(u"002"_s, u"预付过"_s);
    addSupplier(u"003"_s, u"没用过"_s);
    for (const char *s : {"01", "02"})
        db().Exec(u"insert into staffinfo(staffid,staffname) values(:id,:id)"_s, {{"id", QString::fromLatin1(s)}});
    for (const char *s : {"001", "002", "003"})
        db().Exec(u"insert into storageinfo(storageid,storage) values(:id,:id)"_s, {{"id", QString::fromLatin1(s)}});
    auto doc = [&](const QString &code, const QString &type, const QString &csid, const QString &staff,
                   const QString &storage, const QString &inStorage) {
        db().Exec(u"insert into transinfo(transcode,transtype,csid,staffid,storageid,istorageid) "
                  "values(:c,:t,:cs,:sf,:st,:ist)"_s,
                  {{"c", code}, {"t", type}, {"cs", csid}, {"sf", staff}, {"st", storage}, {"ist", inStorage}});
    };
    doc(u"JH1"_s, u"采购入库"_s, u"001"_s, u"01"_s, u"001"_s, QString());
    // A member with a supplier's number on a sale does not make the supplier used.
    doc(u"XS1"_s, u"销售出库"_s, u"003"_s, u"01"_s, u"001"_s, QString());
    doc(u"DB1"_s, u"仓库调拨"_s, QString(), u"01"_s, u"001"_s, u"002"_s);
    // The flag decides the outcome: the flag-1 row makes 002 used, and the flag-0 row leaves 003
    // unused.
    db().Exec(u"insert into fillmoneylog(fillcode,memid,flag) values('F1','002',1)"_s);
    db().Exec(u"insert into fillmoneylog(fillcode,memid,flag) values('F2','003',0)"_s);

    QVERIFY(SupplierInUse(db(), u"001"_s));
    QVERIFY(SupplierInUse(db(), u"002"_s));
    QVERIFY(!SupplierInUse(db(), u"003"_s));
    QVERIFY(StaffInUse(db(), u"01"_s));
    QVERIFY(!StaffInUse(db(), u"02"_s));
    QVERIFY(StorageInUse(db(), u"001"_s));
    QVERIFY(StorageInUse(db(), u"002"_s)); // the receiving storage of a transfer
    QVERIFY(!StorageInUse(db(), u"003"_s));

    // Only unused numbers are deleted here, and each table loses exactly one row.
    DeleteSupplier(db(), u"003"_s);
    DeleteStaff(db(), u"02"_s);
    DeleteStorage(db(), u"003"_s);
    QCOMPARE(count(u"supplierinfo"_s), 2);
    QCOMPARE(count(u"staffinfo"_s), 1);
    QCOMPARE(count(u"storageinfo"_s), 2);
}

void TstPartners::supplierSearch()
{
    addSupplier(u"001"_s, u"O'Brien 100%纯"_s);
    // 002 is stopped. Its simple code, phone and linker are set by the update below because
    // addSupplier leaves them empty.
    addSupplier(u"002"_s, u"华联超市"_s, false, true);
    db().Exec(u"update supplierinfo set simplecode='HLCS',tel='88886666',linker='王五' where supplierid='002'"_s);
    addSupplier(u"003"_s, u"百货公司"_s);

    auto ids = [&](const QString &text, SupplierState state) {
        return column(LoadSupplierList(db(), text, state), u"supplierid"_s);
    };
    // Active leaves the stopped supplier out, Stopped lists only it, and All lists the three
    // ordered by number.
    QCOMPARE(ids(QString(), SupplierState::Active), (QStringList{u"001"_s, u"003"_s}));
    QCOMPARE(ids(QString(), SupplierState::Stopped), QStringList{u"002"_s});
    QCOMPARE(ids(QString(), SupplierState::All), (QStringList{u"001"_s, u"002"_s, u"003"_s}));
    // Quotes and wildcards are searched for as typed, never run as SQL.
    QCOMPARE(ids(u"O'Brien"_s, SupplierState::All), QStringList{u"001"_s});
    // Spaces around the search text are dropped before matching, since the name has nothing after
    // its percent sign but a character.
    QCOMPARE(ids(u" 100% "_s, SupplierState::All), QStringList{u"001"_s});
    QCOMPARE(ids(u"' or 1=1 --"_s, SupplierState::All), QStringList{});
    // Each of these finds 002: its simple code, the start of its phone, its linker, part of its
    // name, and part of its number.
    for (const QString &text : {u"HLCS"_s, u"8888"_s, u"王五"_s, u"华联"_s, u"02"_s})
        QCOMPARE(ids(text, SupplierState::All), QStringList{u"002"_s});

    // Restarting 002 makes all three active. Stopping 003 then leaves it as the only stopped
    // supplier.
    SetSupplierStopped(db(), u"002"_s, false);
    QCOMPARE(ids(QString(), SupplierState::Active).size(), 3);
    SetSupplierStopped(db(), u"003"_s, true);
    QCOMPARE(ids(QString(), SupplierState::Stopped), QStringList{u"003"_s});
}

void TstPartners::supplierDialog()
{
    // A default supplier 001 already exists, so the dialog proposes 002 and the save below has to
    // move the mark.
    addSupplier(u"001"_s, u"老供货商"_s, true);

    // As the purchase form opens it: Tag 0, no list behind it.
    TSupplierEditFrm dlg;
    dlg.setTag(0);
    dlg.show();
    auto *id = child<QLineEdit>(dlg, "edtID");
    auto *name = child<QLineEdit>(dlg, "edtName");
    auto *code = child<QLineEdit>(dlg, "edtSimpleCode");
    QCOMPARE(id->text(), u"002"_s);
    // Typing a letter leaves the text unchanged, so the number field accepts digits only.
    QTest::keyClicks(id, u"x"_s); // digits only
    QCOMPARE(id->text(), u"002"_s);

    name->setText(u"华联超市"_s);
    // The simple code is filled from the name as the name changes, and the line below shows that
    // it can still be overwritten.
    QCOMPARE(code->text(), u"HLCS"_s);
    code->setText(u"HL"_s); // the code can be changed by hand
    // The linker is given with spaces around it and is stored trimmed, as checked below.
    child<QLineEdit>(dlg, "edtLinker")->setText(u" 王五 "_s);
    child<QLineEdit>(dlg, "edtTel")->setText(u"88886666"_s);
    child<QLineEdit>(dlg, "edtTaxCode")->setText(u"T-1"_s);
    child<QCheckBox>(dlg, "chkDef")->setChecked(true);
    child<QPushButton>(dlg, "btnSave")->click();

    const std::optional<TSupplierRow> r = LoadSupplier(db(), u"002"_s);
    QVERIFY(r);
    QCOMPARE(r->Supplier, u"华联超市"_s);
    QCOMPARE(r->SimpleCode, u"HL"_s);
    QCOMPARE(r->Linker, u"王五"_s);
    QCOMPARE(r->Tel, u"88886666"_s);
    QCOMPARE(r->TaxCode, u"T-1"_s);
    // A supplier added through the dialog starts with a zero balance.
    QCOMPARE(r->Balance, Money());
    QVERIFY(r->IsDef);
    QVERIFY(!r->IsStop);
    QCOMPARE(defaults(u"supplierinfo"_s, u"supplierid"_s), QStringList{u"002"_s});
    // Cleared and left open for the next supplier, whose number is proposed like the first's.
    QVERIFY(dlg.isVisible());
    QCOMPARE(name->text(), QString());
    // The next proposal is 003 because 002 is now stored.
    QCOMPARE(id->text(), u"003"_s);
    QVERIFY(!child<QCheckBox>(dlg, "chkDef")->isChecked());

    {
        // BoxAnswerer records the text of each message box shown while it exists. Tests compare
        // the list to assert exactly which refusals and questions appeared, and in which order.
        BoxAnswerer boxes;
        name->setText(u"又一家"_s);
        id->setText(u"002"_s);
        child<QPushButton>(dlg, "btnSave")->click();
        QCOMPARE(boxes.seen, QStringList{u"该编号已经存在，请更换编号！"_s});
    }
    // The refused save adds no row, and the typed name is kept for correcting.
    QCOMPARE(count(u"supplierinfo"_s), 2);
    QCOMPARE(name->text(), u"又一家"_s); // the input stays

    // Edit mode: loaded by number, the number cannot change, the dialog closes after saving.
    TSupplierEditFrm edit;
    // Tag 1 together with a supplier number opens the stored row. The test sets both before
    // showing the dialog.
    edit.setTag(1);
    edit.setSupID(u"001"_s);
    edit.show();
    QVERIFY(!child<QLineEdit>(edit, "edtID")->isEnabled());
    QCOMPARE(child<QLineEdit>(edit, "edtName")->text(), u"老供货商"_s);
    child<QLineEdit>(edit, "edtRemark")->setText(u"月结"_s);
    child<QPushButton>(edit, "btnSave")->click();
    QVERIFY(!edit.isVisible());
    QCOMPARE(LoadSupplier(db(), u"001"_s)->Remark, u"月结"_s);
    // Saving 001 with its box unticked leaves the default mark on 002.
    QCOMPARE(defaults(u"supplierinfo"_s, u"supplierid"_s), QStringList{u"002"_s});
}

void TstPartners::supplierList()
{
    // 001 has a balance and a purchase document, 002 is unused, and 003 is stopped.
    addSupplier(u"001"_s, u"采购过"_s);
    addSupplier(u"002"_s, u"没用过"_s);
    addSupplier(u"003"_s, u"已禁用"_s, false, true);
    db().Exec(u"update supplierinfo set balance=12.5 where supplierid='001'"_s);
    db().Exec(u"insert into transinfo(transcode,transtype,csid) values('JH1','采购入库','001')"_s);

    TSupplierMngFrm list;
    list.show();
    TDataGrid *grid = list.grid();
    // The list opens with active suppliers only, which is two rows.
    QCOMPARE(grid->model()->recordCount(), 2);
    // The footer shows the record count under the name column and a total label under the number
    // column. The balance sum is 12.5 because only 001 has a balance.
    QCOMPARE(grid->footerText(grid->model()->columnOf(u"supplier"_s)), u"2条记录"_s);
    QCOMPARE(grid->footerText(grid->model()->columnOf(u"supplierid"_s)), u"合计"_s);
    QCOMPARE(grid->footerSum(u"balance"_s).value<Money>(), Money::fromString(u"12.5"_s));
    QVERIFY(list.ActExport->isEnabled());
    QVERIFY(list.ActStop->isEnabled());
    {
        // stopping a supplier changes it: without "修改" both commands are off
        HostState().OperRights = {u"110"_s, u"113"_s};
        // This form is built after the rights are narrowed, and the full set is restored before
        // the scope ends so that the rest of the slot sees every command.
        TSupplierMngFrm limited;
        limited.show();
        QVERIFY(!limited.ActStop->isEnabled());
        QVERIFY(!limited.ActRestart->isEnabled());
        HostState().OperRights = {u"110"_s, u"111"_s, u"112"_s, u"113"_s, u"114"_s};
    }

    // The state choice counts from the next search.
    child<QComboBox>(list, "cbState")->setCurrentIndex(2);
    // After only the combo box change, the grid still shows the same two rows.
    QCOMPARE(grid->model()->recordCount(), 2);
    child<QLineEdit>(list, "edtSearch")->setText(u"禁用"_s);
    child<QPushButton>(list, "btnQuery")->click();
    // With the state at index 2 the search finds the stopped 003, and the found row becomes
    // current, so the restart below acts on it.
    QCOMPARE(grid->model()->recordCount(), 1);
    QCOMPARE(list.currentKey(), u"003"_s);

    {
        // Restarting asks one question that names the supplier. Answering Yes clears isstop, and
        // the list reloads with an empty search text.
        BoxAnswerer boxes(QMessageBox::Yes);
        list.ActRestart->trigger();
        QCOMPARE(boxes.seen, QStringList{u"您确定要解除禁用【已禁用】吗？"_s});
    }
    QCOMPARE(db().Scalar(u"select isstop from supplierinfo where supplierid='003'"_s).toInt(), 0);
    QCOMPARE(child<QLineEdit>(list, "edtSearch")->text(), QString()); // reloaded with an empty search

    {
        // For suppliers the question comes before the use check. After Yes, 001 is refused because
        // it has a document, while 002 is asked about and then deleted.
        BoxAnswerer boxes(QMessageBox::Yes);
        grid->setCurrentRow(grid->model()->findRow(u"supplierid"_s, u"001"_s));
        list.ActDelete->trigger();
        grid->setCurrentRow(grid->model()->findRow(u"supplierid"_s, u"002"_s));
        list.ActDelete->trigger();
        QCOMPARE(boxes.seen, (QStringList{u"确定要删除您选择的记录吗？"_s, u"该供货商已经有业务记录，无法删除！"_s,
                                          u"确定要删除您选择的记录吗？"_s}));
    }
    QCOMPARE(column(db().Query(u"select supplierid from supplierinfo order by supplierid"_s), u"supplierid"_s),
             (QStringList{u"001"_s, u"003"_s}));
    // The grid is reloaded with 001 and 003, the latter now active after its restart.
    QCOMPARE(grid->model()->recordCount(), 2);

    // F3 on the grid is its filter row; elsewhere in the list it deletes.
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_F3);
    QVERIFY(grid->isFilterRowVisible());
    {
        // F3 in the search field asks the delete question. Answering No removes nothing.
        BoxAnswerer boxes(QMessageBox::No);
        QTest::keyClick(child<QLineEdit>(list, "edtSearch"), Qt::Key_F3);
        QCOMPARE(boxes.seen, QStringList{u"确定要删除您选择的记录吗？"_s});
    }
    QCOMPARE(count(u"supplierinfo"_s), 2);
}

void TstPartners::staffDialogAndList()
{
    // 01 is the default and is used by a sale. 02 is stopped.
    db().Exec(u"insert into staffinfo(staffid,staffname,isdef,isstop) values('01','老员工',1,0)"_s);
    db().Exec(u"insert into staffinfo(staffid,staffname,isdef,isstop) values('02','已停用',0,1)"_s);
    db().Exec(u"insert into transinfo(transcode,transtype,staffid) values('XS1','销售出库','01')"_s);

    TStaffMngFrm list;
    list.show();
    TDataGrid *grid = list.grid();
    QCOMPARE(grid->model()->recordCount(), 1); // normal staff
    // Show-all adds the stopped staff member.
    list.ActShowAll->trigger();
    QCOMPARE(grid->model()->recordCount(), 2);
    const int stopped = grid->model()->findRow(u"staffid"_s, u"02"_s);
    // A stopped row gets a red background in its first column.
    QCOMPARE(grid->model()->cellStyle(stopped, 0).background, QColor(Qt::red));

    TStaffEditFrm dlg;
    dlg.setTag(0);
    // Tying the dialog to the list lets a save reload it and reset its filter, as checked after
    // the save.
    dlg.setParentFrm(&list);
    dlg.show();
    auto *id = child<QLineEdit>(dlg, "edtID");
    // 03 follows the stopped 02, so stopped staff still count toward the proposal.
    QCOMPARE(id->text(), u"03"_s);
    // The stop box is disabled when adding, which matches staffNeverAddedStopped.
    QVERIFY(!child<QCheckBox>(dlg, "chkStop")->isEnabled());
    child<QLineEdit>(dlg, "edtName")->setText(u"张三"_s);
    auto *ratio = child<QLineEdit>(dlg, "edtTiCheng");
    ratio->setFocus();
    ratio->selectAll();
    // The letter is dropped from the typed text, leaving 0.05 in place of the selected text.
    QTest::keyClicks(ratio, u"0.0a5"_s); // letters do not get in
    child<QCheckBox>(dlg, "chkDef")->setChecked(true);
    child<QPushButton>(dlg, "btnSave")->click();

    const std::optional<TStaffRow> r = LoadStaff(db(), u"03"_s);
    QVERIFY(r);
    QCOMPARE(r->StaffName, u"张三"_s);
    QCOMPARE(r->TiCheng, 0.05);
    QVERIFY(r->IsDef);
    QVERIFY(!r->IsStop);
    QCOMPARE(defaults(u"staffinfo"_s, u"staffid"_s), QStringList{u"03"_s});
    // After the save the dialog stays open with the next number. The list is back on normal staff
    // and shows 01 and 03, while the stopped 02 is hidden.
    QCOMPARE(id->text(), u"04"_s); // the next proposal
    QVERIFY(dlg.isVisible());
    QCOMPARE(list.filter(), StaffFilter::Normal); // the list shows normal staff again
    QCOMPARE(grid->model()->recordCount(), 2);

    {
        BoxAnswerer boxes;
        // Reusing 01 is refused, and the staff count stays at three.
        id->setText(u"01"_s);
        child<QPushButton>(dlg, "btnSave")->click();
        QCOMPARE(boxes.seen, QStringList{u"该编号已经存在，请更换编号！"_s});
    }
    QCOMPARE(count(u"staffinfo"_s), 3);

    {
        // For staff the question also comes first. 01 has a sale, so Yes is followed by the
        // refusal, and no row is removed.
        BoxAnswerer boxes(QMessageBox::Yes);
        grid->setCurrentRow(grid->model()->findRow(u"staffid"_s, u"01"_s));
        list.ActDelete->trigger();
        QCOMPARE(boxes.seen, (QStringList{u"确定要删除您选择的记录吗？"_s, u"该员工已经有业务记录，无法删除！"_s}));
    }
    QCOMPARE(count(u"staffinfo"_s), 3);
}

void TstPartners::storageDialogAndList()
{
    // 001 is the default and is used by a purchase document.
    db().Exec(u"insert into storageinfo(storageid,storage,isdef) values('001','总店',1)"_s);
    db().Exec(u"insert into transinfo(transcode,transtype,storageid) values('JH1','采购入库','001')"_s);

    TStorageMngFrm list;
    list.show();
    QVERIFY(!list.ActPrint); // the storage list does not print
    TDataGrid *grid = list.grid();
    QCOMPARE(grid->model()->recordCount(), 1);

    TStorageEditFrm dlg;
    dlg.setTag(0);
    dlg.setParentFrm(&list);
    dlg.show();
    auto *id = child<QLineEdit>(dlg, "edtID");
    auto *name = child<QLineEdit>(dlg, "edtName");
    // 001 exists, so 002 is proposed.
    QCOMPARE(id->text(), u"002"_s);
    {
        // The number is already filled in by the proposal, so saving straight away stops at the
        // missing name.
        BoxAnswerer boxes;
        child<QPushButton>(dlg, "btnSave")->click();
        QCOMPARE(boxes.seen, QStringList{u"请填写仓库名称！"_s});
    }
    name->setFocus();
    QTest::keyClicks(name, u"b2 ku"_s);
    // The name field turns input into capitals as it is typed.
    QCOMPARE(name->text(), u"B2 KU"_s); // capitals
    child<QCheckBox>(dlg, "chkDef")->setChecked(true);
    child<QPushButton>(dlg, "btnSave")->click();
    const std::optional<TStorageRow> r = LoadStorage(db(), u"002"_s);
    QVERIFY(r);
    QCOMPARE(r->Storage, u"B2 KU"_s);
    // The default moves to 002, the next proposal is 003, and the list is reloaded to two rows.
    QCOMPARE(defaults(u"storageinfo"_s, u"storageid"_s), QStringList{u"002"_s});
    QCOMPARE(id->text(), u"003"_s);
    QCOMPARE(grid->model()->recordCount(), 2);

    // The use check comes before the question.
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        // The storage list's key column is looked up as StorageID, and LoadStorageList returns the
        // same name below.
        grid->setCurrentRow(grid->model()->findRow(u"StorageID"_s, u"001"_s));
        list.ActDelete->trigger();
        grid->setCurrentRow(grid->model()->findRow(u"StorageID"_s, u"002"_s));
        list.ActDelete->trigger();
        // 001 is refused without a question being asked. 002 is asked about and then deleted.
        QCOMPARE(boxes.seen, (QStringList{u"该仓库已经有业务记录，无法删除！"_s, u"确定要删除您选择的记录吗？"_s}));
    }
    // Only the used storage 001 remains.
    QCOMPARE(column(LoadStorageList(db()), u"StorageID"_s), QStringList{u"001"_s});
    QCOMPARE(grid->model()->recordCount(), 1);
}

// QTEST_MAIN creates the QApplication that the widget slots need. The moc include supplies the
// Q_OBJECT code for a class declared inside this .cpp file.
QTEST_MAIN(TstPartners)
#include "tst_partners.moc"
