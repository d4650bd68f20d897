// Payment modes, other income and expense items and storage change types: number proposals,
// the refusals of a save, the system payment modes, the delete checks against the documents
// that use a row, and the edit and list forms on the offscreen platform.
#include "CodeListRules.h"
#include "DataGrid.h"
#include "FormTest.h"
#include "TestDb.h"
#include "pCheckoutModeEdit.h"
#include "pCheckoutModeMng.h"
#include "pKernel.h"
#include "pOtherSZPEdit.h"
#include "pOtherSZPMng.h"
#include "pStorageChangeMng.h"
#include "pStorageChangeTypeEdit.h"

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

namespace {

// Answers every message box that comes up: notes "icon|text" and presses `answer` when the
// box has it, else its first button.
// The shared answerer, noting boxes the way these checks compare them.
class BoxCatcher : public BoxAnswerer {
public:
    // The default answer of Yes matters when a delete asks its confirmation question: the box is
    // answered Yes, so the delete goes ahead, as the free mode in the list check shows.
    explicit BoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Yes) : BoxAnswerer(answer, IconText) {}
};


// Waits until the window is really active, because the cost type checks compare
// QApplication::focusWidget(). A failed QVERIFY only returns from this helper, so the calling
// check goes on after the failure is recorded.
void showForm(QWidget &form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// The single refusal text that both the delete check and the delete itself give for a payment
// mode, an income or expense item or a change type that a document still uses.
const QString InUse = QStringLiteral("该记录已经发生业务，不能删除！");

// What a check answered: the refusal's text and the input it focuses, empty when accepted.
QString textOf(const std::optional<TRefusal> &r) { return r ? r->message : QString(); }
// Refusals name the input to focus, so a check can assert both which message came up and which
// field it points at.
QString fieldOf(const std::optional<TRefusal> &r) { return r ? r->field : QString(); }

} // namespace


// QtTest runs the private slots in declaration order against one database, so later slots see what
// earlier ones left behind. For example, the refusal checks create their seed rows only when they
// are missing, and the system mode check restores the row it changed.
class TstCodeLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void nextCodeNumber_data();
    void nextCodeNumber();
    void proposals();
    void systemPaymentModesCannotBeRenamedOrDeleted_data();
    void systemPaymentModesCannotBeRenamedOrDeleted();
    void checkoutModeRefusals_data();
    void checkoutModeRefusals();
    void checkoutModeUsedByMoneyLineIsKept();
    void costTypeRefusals_data();
    void costTypeRefusals();
    void costTypeUsedByEntryIsKept();
    void changeTypeRefusals_data();
    void changeTypeRefusals();
    void changeTypeUsedByDocumentIsKept();
    void checkoutModeEditorSaves();
    void systemModeEditor();
    void costTypeEditorSaves();
    void changeTypeEditorSaves();
    void checkoutModeList();

private:
    // Valid only after initTestCase has created m_t; every slot reaches the database through it.
    TDBOperator &db() { return m_t->db(); }
    int count(const QString &table);
    std::unique_ptr<TestDb> m_t;
};

// Counts the rows of a table before and after a refused save, to show that the refusal wrote
// nothing.
int TstCodeLists::count(const QString &table)
{
    return db().Scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

void TstCodeLists::initTestCase()
{
    m_t = std::make_unique<TestDb>();
    // The forms below are never handed a database, so the shared DBOperator() is pointed at the
    // test database's connection for them to use.
    DBOperator().setConnectionName(m_t->connectionName());
    // A new database brings the usual income/expense and stock change types; these checks
    // number and name their own from empty lists.
    db().Exec(QStringLiteral("delete from costtypeinfo"));
    // The payment mode table is not cleared, so its system rows 01 and 02 stay for the proposal
    // and system mode checks.
    db().Exec(QStringLiteral("delete from StorageChangeType"));
    // The four rights the checkout mode list checks are granted here, so all its actions start
    // enabled; the list check narrows them to "110" and then restores this set.
    HostState().OperRights = {QStringLiteral("110"), QStringLiteral("111"), QStringLiteral("112"),
                              QStringLiteral("113")};
    HostState().RightsLoaded = true;
}

void TstCodeLists::nextCodeNumber_data()
{
    // "largest" plays the value a max() query returns: no row, a typed null, an empty string or a
    // code text.
    QTest::addColumn<QVariant>("largest");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("proposal");

    // Each of the three empty forms of "largest" starts the numbering at 1, left-padded to the
    // width: "01".
    QTest::newRow("no row") << QVariant() << 2 << "01";
    QTest::newRow("null max") << QVariant(QMetaType::fromType<QString>()) << 2 << "01";
    QTest::newRow("empty") << QVariant(QString()) << 2 << "01";
    QTest::newRow("leading zeros") << QVariant(QStringLiteral("05")) << 2 << "06";
    // The width is only a minimum pad: 99 + 1 = 100 keeps all three digits rather than being cut
    // back to 2.
    QTest::newRow("grows past the width") << QVariant(QStringLiteral("99")) << 2 << "100";
    QTest::newRow("three digits") << QVariant(QStringLiteral("007")) << 3 << "008";
    // Per the row's name, text that is not a number counts as 1, so the proposal is 1 + 1 = 2,
    // padded to "02".
    QTest::newRow("not a number counts as 1") << QVariant(QStringLiteral("A1")) << 2 << "02";
}

void TstCodeLists::nextCodeNumber()
{
    QFETCH(QVariant, largest);
    QFETCH(int, width);
    QFETCH(QString, proposal);
    QCOMPARE(NextCodeNumber(largest, width), proposal);
}

// Each Propose call reads the largest code of its table and hands it to NextCodeNumber with width
// 2.
void TstCodeLists::proposals()
{
    // The system modes 01 and 02 are there from the start; the other two lists were emptied.
    QCOMPARE(ProposeCheckoutID(db()), QStringLiteral("03"));
    QCOMPARE(ProposeCostTypeID(db()), QStringLiteral("01"));
    QCOMPARE(ProposeSChangeID(db()), QStringLiteral("01"));

    // Save calls return an empty optional when they succeed, hence the negations; a TRefusal comes
    // back only on refusal.
    QVERIFY(!SaveCostType(db(), {QStringLiteral("07"), QStringLiteral("房租"), CostExpense, {}}, false));
    QVERIFY(!SaveSChange(db(), {QStringLiteral("12"), QStringLiteral("报损"), SChangeOut}, false));
    // With "07" as the only cost type code, the proposal is 7 + 1 = 8, padded to "08".
    QCOMPARE(ProposeCostTypeID(db()), QStringLiteral("08"));
    QCOMPARE(ProposeSChangeID(db()), QStringLiteral("13"));

    // Numbers are compared as text: after "9" the proposal "10" is refused as taken.
    QVERIFY(!SaveSChange(db(), {QStringLiteral("9"), QStringLiteral("盘盈"), SChangeIn}, false));
    // The codes are now "12" and "9". As text "9" sorts after "12", so the largest is taken as 9
    // and the proposal is 9 + 1 = 10, not 13.
    QCOMPARE(ProposeSChangeID(db()), QStringLiteral("10"));

    // The lists are emptied again, so the later refusal checks seed their own rows and the row
    // counts they compare start from a known set.
    QVERIFY(!DeleteCostType(db(), QStringLiteral("07")));
    QVERIFY(!DeleteSChange(db(), QStringLiteral("12")));
    QVERIFY(!DeleteSChange(db(), QStringLiteral("9")));
}

void TstCodeLists::systemPaymentModesCannotBeRenamedOrDeleted_data()
{
    QTest::addColumn<QString>("id");
    // The two system payment modes that a new database brings.
    QTest::newRow("cash") << CheckoutCashID;
    QTest::newRow("stored value") << CheckoutStoredValueID;
}

void TstCodeLists::systemPaymentModesCannotBeRenamedOrDeleted()
{
    QFETCH(QString, id);
    // Dereferenced without a check, because a new database must already hold both system rows.
    const TCheckoutModeRow before = *LoadCheckoutMode(db(), id);
    QVERIFY(before.isdef);

    TCheckoutModeRow renamed = before;
    renamed.checkoutname = QStringLiteral("改名");
    // Edit mode (true) is the path where the rename of an existing system row is refused.
    std::optional<TRefusal> c = SaveCheckoutMode(db(), renamed, true);
    QCOMPARE(textOf(c), QStringLiteral("系统默认数据，不能修改名称！"));
    QCOMPARE(fieldOf(c), CodeListNameField);

    TCheckoutModeRow stopped = before;
    stopped.isstop = true;
    QCOMPARE(textOf(SaveCheckoutMode(db(), stopped, true)), QStringLiteral("系统默认数据，不能停用！"));

    // The delete check and the delete give the same refusal, so a form can ask first and the
    // delete still guards itself.
    QCOMPARE(textOf(CheckoutModeDeleteCheck(db(), id)), QStringLiteral("系统默认数据，不能删除！"));
    QCOMPARE(textOf(DeleteCheckoutMode(db(), id)), QStringLiteral("系统默认数据，不能删除！"));

    // Neither the refused rename nor the refused stop reached the database.
    const TCheckoutModeRow after = *LoadCheckoutMode(db(), id);
    QCOMPARE(after.checkoutname, before.checkoutname);
    QCOMPARE(after.isstop, false);

    // What may change: where the mode is offered and its remark.
    TCheckoutModeRow usage = before;
    usage.isio = !before.isio;
    // The surrounding blanks are trimmed on save, as the loaded remark shows.
    usage.remark = QStringLiteral("  新备注 ");
    QVERIFY(!SaveCheckoutMode(db(), usage, true));
    const TCheckoutModeRow changed = *LoadCheckoutMode(db(), id);
    QCOMPARE(changed.isio, !before.isio);
    QCOMPARE(changed.remark, QStringLiteral("新备注"));
    QCOMPARE(changed.checkoutname, before.checkoutname);
    QVERIFY(changed.isdef);
    // The original row is written back, so later slots such as the list check see the system mode
    // as it was.
    QVERIFY(!SaveCheckoutMode(db(), before, true));
}

void TstCodeLists::checkoutModeRefusals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editMode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");

    const QString taken = QStringLiteral("该名称已存在，请更换名称！");
    // A number made only of blanks counts as missing.
    QTest::newRow("no number") << " " << "支票" << false << "请填写编号！" << CodeListNumberField;
    QTest::newRow("number not digits") << "1a" << "支票" << false << "编号只能由数字组成！" << CodeListNumberField;
    QTest::newRow("no name") << "09" << "  " << false << "请填写名称！" << CodeListNameField;
    // "01" is already held by the cash system mode.
    QTest::newRow("number taken") << "01" << "支票" << false << "该编号已存在，请更换编号！" << CodeListNumberField;
    QTest::newRow("name taken") << "09" << "现金" << false << taken << CodeListNameField;
    // The name is trimmed before the uniqueness check, so blanks around an existing name do not
    // make it new.
    QTest::newRow("name taken, blanks around") << "09" << " 现金 " << false << taken << CodeListNameField;
    // In edit mode, row 08 renamed to the cash mode's name is refused the same way a new row would
    // be.
    QTest::newRow("renamed to a name taken") << "08" << "现金" << true << taken << CodeListNameField;
}

void TstCodeLists::checkoutModeRefusals()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, editMode);
    QFETCH(QString, message);
    QFETCH(QString, field);

    // Row 08 is created by the first data row and reused by the rest.
    if (!LoadCheckoutMode(db(), QStringLiteral("08")))
        QVERIFY(!SaveCheckoutMode(db(), {QStringLiteral("08"), QStringLiteral("银行卡"), {}, false, true}, false));
    const int rows = count(QStringLiteral("checkoutmodeinfo"));
    // A default row leaves every flag at its default, so only the number and name are tested.
    TCheckoutModeRow row;
    row.checkoutid = id;
    row.checkoutname = name;
    const std::optional<TRefusal> c = SaveCheckoutMode(db(), row, editMode);
    QCOMPARE(textOf(c), message);
    QCOMPARE(fieldOf(c), field);
    QCOMPARE(count(QStringLiteral("checkoutmodeinfo")), rows);
    // Row 08 keeps its name, in particular after the edit-mode rename attempt.
    QCOMPARE(LoadCheckoutMode(db(), QStringLiteral("08"))->checkoutname, QStringLiteral("银行卡"));
}

void TstCodeLists::checkoutModeUsedByMoneyLineIsKept()
{
    TCheckoutModeRow row;
    row.checkoutid = QStringLiteral("05");
    row.checkoutname = QStringLiteral("微信");
    row.issale = true;
    QVERIFY(!SaveCheckoutMode(db(), row, false));
    // With no document using it yet, the delete check passes.
    QVERIFY(!CheckoutModeDeleteCheck(db(), QStringLiteral("05")));

    // a member top-up writes its money line under its fill code
    db().Exec(QStringLiteral("insert into transmoneylist(transcode,checkoutid,checkoutmoney,factmoney) "
                             "values('CZ2401010101',:c,10,10)"),
              {{"c", QStringLiteral("05")}});
    // A single money line naming the mode is enough for both the check and the delete to refuse.
    QCOMPARE(textOf(CheckoutModeDeleteCheck(db(), QStringLiteral("05"))), InUse);
    QCOMPARE(textOf(DeleteCheckoutMode(db(), QStringLiteral("05"))), InUse);
    QVERIFY(LoadCheckoutMode(db(), QStringLiteral("05")));

    db().Exec(QStringLiteral("delete from transmoneylist where checkoutid=:c"), {{"c", QStringLiteral("05")}});
    // Once the money line is gone, the same delete succeeds and the row disappears.
    QVERIFY(!DeleteCheckoutMode(db(), QStringLiteral("05")));
    QVERIFY(!LoadCheckoutMode(db(), QStringLiteral("05")));
}

void TstCodeLists::costTypeRefusals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inout");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");

    QTest::newRow("no number") << "" << "水电" << "支出" << "请填写类别编号！" << CodeListNumberField;
    QTest::newRow("no name") << "02" << " " << "支出" << "请填写类别名称！" << CodeListNameField;
    QTest::newRow("number taken") << "01" << "水电" << "支出" << "编号已经存在，请更换！" << CodeListNumberField;
    // Any kind text other than the two accepted values is refused, and the refusal points at the
    // kind field.
    QTest::newRow("neither income nor expense") << "02" << "水电" << "其它" << "请选择收入或支出！"
                                                << CodeListKindField;
}

void TstCodeLists::costTypeRefusals()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, inout);
    QFETCH(QString, message);
    QFETCH(QString, field);

    // Seeds code 01 once, so the "number taken" row has something to clash with.
    if (!LoadCostType(db(), QStringLiteral("01")))
        QVERIFY(!SaveCostType(db(), {QStringLiteral("01"), QStringLiteral("废品收入"), CostIncome, {}}, false));
    const int rows = count(QStringLiteral("costtypeinfo"));
    const std::optional<TRefusal> c = SaveCostType(db(), {id, name, inout, {}}, false);
    QCOMPARE(textOf(c), message);
    QCOMPARE(fieldOf(c), field);
    QCOMPARE(count(QStringLiteral("costtypeinfo")), rows);
    // The item's name lives in the inouttype field, while its income or expense kind is in inout.
    QCOMPARE(LoadCostType(db(), QStringLiteral("01"))->inouttype, QStringLiteral("废品收入"));
}

void TstCodeLists::costTypeUsedByEntryIsKept()
{
    QVERIFY(!SaveCostType(db(), {QStringLiteral("31"), QStringLiteral("电费"), CostExpense, {}}, false));
    // a purchase from supplier "31" is no use of the item
    db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,csid) values('CG2401010001','采购',:c)"),
              {{"c", QStringLiteral("31")}});
    QVERIFY(!CostTypeDeleteCheck(db(), QStringLiteral("31")));

    // A document with this transtype and the same csid does count as a use.
    db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,csid) values('ZC2401010001','支出',:c)"),
              {{"c", QStringLiteral("31")}});
    QCOMPARE(textOf(DeleteCostType(db(), QStringLiteral("31"))), InUse);
    QVERIFY(LoadCostType(db(), QStringLiteral("31")));

    db().Exec(QStringLiteral("delete from transinfo where csid=:c"), {{"c", QStringLiteral("31")}});
    // After the using document is deleted, the item can be removed.
    QVERIFY(!DeleteCostType(db(), QStringLiteral("31")));
    QVERIFY(!LoadCostType(db(), QStringLiteral("31")));
}

void TstCodeLists::changeTypeRefusals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inout");
    QTest::addColumn<bool>("editMode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");

    const QString nameTaken = QStringLiteral("该类型名称已经存在，请更换类型名称！");
    QTest::newRow("no number") << "" << "报溢" << "入库" << false << "请填写类型编号！" << CodeListNumberField;
    // Four digits exceed the three-digit limit, which the editor also enforces with a maximum
    // length of 3.
    QTest::newRow("four digits") << "0001" << "报溢" << "入库" << false << "类型编号最多3位数字！"
                                 << CodeListNumberField;
    QTest::newRow("no name") << "02" << "" << "入库" << false << "请填写类型名称！" << CodeListNameField;
    QTest::newRow("number taken") << "01" << "报溢" << "入库" << false << "该类型编号已经存在，请更换类型编号！"
                                  << CodeListNumberField;
    // The trailing blank is trimmed, so this clashes with the seeded "报损" of row 01.
    QTest::newRow("name taken") << "02" << "报损 " << "入库" << false << nameTaken << CodeListNameField;
    // Row 03 renamed in edit mode to row 01's name is refused.
    QTest::newRow("renamed to a name taken") << "03" << "报损" << "出库" << true << nameTaken
                                             << CodeListNameField;
    // An empty direction is refused, and the refusal points at the kind field.
    QTest::newRow("direction not chosen") << "02" << "报溢" << "" << false << "请选择出库或入库！"
                                          << CodeListKindField;
}

void TstCodeLists::changeTypeRefusals()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, inout);
    QFETCH(bool, editMode);
    QFETCH(QString, message);
    QFETCH(QString, field);

    // Seeds rows 01 and 03 once; row 03 is the target of the edit-mode rename row.
    if (!LoadSChange(db(), QStringLiteral("01"))) {
        QVERIFY(!SaveSChange(db(), {QStringLiteral("01"), QStringLiteral("报损"), SChangeOut}, false));
        QVERIFY(!SaveSChange(db(), {QStringLiteral("03"), QStringLiteral("领用"), SChangeOut}, false));
    }
    const int rows = count(QStringLiteral("StorageChangeType"));
    const std::optional<TRefusal> c = SaveSChange(db(), {id, name, inout}, editMode);
    QCOMPARE(textOf(c), message);
    QCOMPARE(fieldOf(c), field);
    QCOMPARE(count(QStringLiteral("StorageChangeType")), rows);
    // Row 03 keeps its name after every refused save.
    QCOMPARE(LoadSChange(db(), QStringLiteral("03"))->schange, QStringLiteral("领用"));
}

void TstCodeLists::changeTypeUsedByDocumentIsKept()
{
    QVERIFY(!SaveSChange(db(), {QStringLiteral("41"), QStringLiteral("赠送"), SChangeOut}, false));
    // another document kind that happens to carry the same type text is not a change document
    db().Exec(QStringLiteral("insert into transinfo(transcode,transtype) values('XS2401010041',:t)"),
              {{"t", QStringLiteral("赠送")}});
    QVERIFY(!SChangeDeleteCheck(db(), QStringLiteral("41")));

    // The same transtype with ioflag -1 makes both the check and the delete refuse.
    db().Exec(QStringLiteral("insert into transinfo(transcode,transtype,ioflag) values('QT2401010041',:t,-1)"),
              {{"t", QStringLiteral("赠送")}});
    QCOMPARE(textOf(SChangeDeleteCheck(db(), QStringLiteral("41"))), InUse);
    QCOMPARE(textOf(DeleteSChange(db(), QStringLiteral("41"))), InUse);
    QVERIFY(LoadSChange(db(), QStringLiteral("41")));

    // The delete clears both inserted documents, since they share the type name as transtype.
    db().Exec(QStringLiteral("delete from transinfo where transtype=:t"), {{"t", QStringLiteral("赠送")}});
    QVERIFY(!DeleteSChange(db(), QStringLiteral("41")));
    QVERIFY(!LoadSChange(db(), QStringLiteral("41")));
}

void TstCodeLists::checkoutModeEditorSaves()
{
    TCheckoutModeMngFrm list;
    TCheckoutModeEditFrm dlg;
    // Tag 0 opens the dialog for adding and tag 1 for editing an existing row.
    dlg.setTag(0);
    // The list form is the one whose grid is searched for the new mode after saving.
    dlg.setParentFrm(&list);
    showForm(dlg);
    auto *id = child<QLineEdit>(dlg, "Edit_ID");
    QCOMPARE(id->text(), ProposeCheckoutID(db()));
    // The stop box is hidden while adding.
    QVERIFY(!child<QCheckBox>(dlg, "CB_Stop")->isVisible());

    id->setText(QStringLiteral("21"));
    // The blanks around the name are trimmed when saved.
    child<QLineEdit>(dlg, "Edit_Name")->setText(QStringLiteral(" 支付宝 "));
    child<QLineEdit>(dlg, "Edit_Remark")->setText(QStringLiteral("扫码"));
    child<QCheckBox>(dlg, "CB_Sale")->setChecked(true);
    child<QCheckBox>(dlg, "CB_Fill")->setChecked(true);
    {
        // A successful add shows no message box at all, so the caught list must stay empty.
        BoxCatcher boxes;
        child<QPushButton>(dlg, "BtnSave")->click();
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join(u'\n')));
    }
    // isdisplay was never set in the dialog, yet the saved row holds 1.
    const RowSet r = db().Query(QStringLiteral("select * from checkoutmodeinfo where checkoutid='21'"));
    QCOMPARE(r.count(), 1);
    QCOMPARE(r.text(0, QStringLiteral("checkoutname")), QStringLiteral("支付宝"));
    QCOMPARE(r.text(0, QStringLiteral("remark")), QStringLiteral("扫码"));
    QCOMPARE(r.value(0, QStringLiteral("isdef")).toInt(), 0);
    QCOMPARE(r.value(0, QStringLiteral("issale")).toInt(), 1);
    QCOMPARE(r.value(0, QStringLiteral("isstock")).toInt(), 0);
    QCOMPARE(r.value(0, QStringLiteral("isio")).toInt(), 0);
    QCOMPARE(r.value(0, QStringLiteral("isfill")).toInt(), 1);
    QCOMPARE(r.value(0, QStringLiteral("isstop")).toInt(), 0);
    QCOMPARE(r.value(0, QStringLiteral("isdisplay")).toInt(), 1);
    // the add dialog stays open, emptied, with no new proposal; the list shows the new mode
    QVERIFY(dlg.isVisible());
    QVERIFY(id->text().isEmpty());
    QVERIFY(!child<QCheckBox>(dlg, "CB_Sale")->isChecked());
    QVERIFY(list.grid()->model()->findRow(QStringLiteral("CheckOutID"), QStringLiteral("21")) >= 0);

    // a refusal keeps the input and writes nothing
    id->setText(QStringLiteral("22"));
    child<QLineEdit>(dlg, "Edit_Name")->setText(QStringLiteral("支付宝"));
    {
        BoxCatcher boxes;
        child<QPushButton>(dlg, "BtnSave")->click();
        // The duplicate name gives exactly one error box.
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("error|该名称已存在，请更换名称！")});
    }
    // The refused input stays in the dialog so that it can be corrected.
    QCOMPARE(child<QLineEdit>(dlg, "Edit_Name")->text(), QStringLiteral("支付宝"));
    QVERIFY(!LoadCheckoutMode(db(), QStringLiteral("22")));

    // edit mode: the number is fixed, the stop box is offered for a mode of the shop's own
    TCheckoutModeEditFrm edit;
    edit.setTag(1);
    // The row to edit is named through a property set before the form is shown.
    edit.setProperty("CheckoutID", QStringLiteral("21"));
    showForm(edit);
    QVERIFY(!child<QLineEdit>(edit, "Edit_ID")->isEnabled());
    QCOMPARE(child<QLineEdit>(edit, "Edit_Name")->text(), QStringLiteral("支付宝"));
    QVERIFY(child<QCheckBox>(edit, "CB_Sale")->isChecked());
    // The stop box is offered here because "21" is not a system mode.
    QVERIFY(child<QCheckBox>(edit, "CB_Stop")->isVisible());
    child<QCheckBox>(edit, "CB_Stop")->setChecked(true);
    child<QCheckBox>(edit, "CB_Stock")->setChecked(true);
    child<QPushButton>(edit, "BtnSave")->click();
    // An edit save closes the dialog as Accepted, unlike an add, which stays open.
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    const TCheckoutModeRow saved = *LoadCheckoutMode(db(), QStringLiteral("21"));
    QVERIFY(saved.isstop);
    QVERIFY(saved.isstock);
    // The sale flag loaded into the form is kept alongside the newly set flags.
    QVERIFY(saved.issale);
}

void TstCodeLists::systemModeEditor()
{
    TCheckoutModeEditFrm edit;
    edit.setTag(1);
    edit.setProperty("CheckoutID", CheckoutCashID);
    showForm(edit);
    // For a system mode the name cannot be edited and the stop box is hidden, matching the save
    // refusals.
    QVERIFY(!child<QLineEdit>(edit, "Edit_Name")->isEnabled());
    QVERIFY(!child<QCheckBox>(edit, "CB_Stop")->isVisible());
    child<QLineEdit>(edit, "Edit_Remark")->setText(QStringLiteral("找零只用现金"));
    child<QPushButton>(edit, "BtnSave")->click();
    // Saving only a remark is accepted. The changed remark stays in the database for the slots
    // that follow.
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    const TCheckoutModeRow cash = *LoadCheckoutMode(db(), CheckoutCashID);
    QCOMPARE(cash.checkoutname, QStringLiteral("现金"));
    QCOMPARE(cash.remark, QStringLiteral("找零只用现金"));
    QVERIFY(!cash.isstop);
}

void TstCodeLists::costTypeEditorSaves()
{
    // Emptying the table makes the proposal start at "01".
    db().Exec(QStringLiteral("delete from costtypeinfo"));
    TOtherSZPEditFrm dlg;
    dlg.setTag(0);
    showForm(dlg);
    auto *id = child<QLineEdit>(dlg, "Edit_ID");
    auto *name = child<QLineEdit>(dlg, "Edit_Name");
    auto *kind = child<QComboBox>(dlg, "CB_InOut");
    QCOMPARE(id->text(), QStringLiteral("01"));
    // The kind starts on income.
    QCOMPARE(kind->currentText(), CostIncome);
    // With the number already proposed, focus starts on the name.
    QCOMPARE(QApplication::focusWidget(), name);
    // A non-editable box limits the kind to its listed entries.
    QVERIFY(!kind->isEditable());

    QTest::keyClicks(name, QStringLiteral("rent"));
    // Typed letters are stored in upper case.
    QCOMPARE(name->text(), QStringLiteral("RENT"));
    kind->setCurrentText(CostExpense);
    child<QLineEdit>(dlg, "Edit_Remark")->setText(QStringLiteral("每月"));
    child<QPushButton>(dlg, "BtnSave")->click();
    QCOMPARE(LoadCostType(db(), QStringLiteral("01"))->inouttype, QStringLiteral("RENT"));
    QCOMPARE(LoadCostType(db(), QStringLiteral("01"))->inout, CostExpense);
    QCOMPARE(LoadCostType(db(), QStringLiteral("01"))->remark, QStringLiteral("每月"));
    QVERIFY(dlg.isVisible());
    QVERIFY(id->text().isEmpty());
    // After an add the dialog stays open, clears the number and moves focus back to it for the
    // next entry.
    QCOMPARE(QApplication::focusWidget(), id);

    TOtherSZPEditFrm edit;
    edit.setTag(1);
    edit.setProperty("CID", QStringLiteral("01"));
    showForm(edit);
    QCOMPARE(child<QComboBox>(edit, "CB_InOut")->currentText(), CostExpense);
    child<QLineEdit>(edit, "Edit_Name")->setText(QStringLiteral("房租"));
    // Unlike the add, the edit save shows one information box before accepting.
    BoxCatcher boxes;
    child<QPushButton>(edit, "BtnSave")->click();
    QCOMPARE(boxes.seen, QStringList{QStringLiteral("info|操作完成！")});
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    QCOMPARE(LoadCostType(db(), QStringLiteral("01"))->inouttype, QStringLiteral("房租"));
}

void TstCodeLists::changeTypeEditorSaves()
{
    TStorageChangeMngFrm list;
    TStorageChangeTypeEditFrm dlg;
    dlg.setTag(0);
    dlg.setParentFrm(&list);
    showForm(dlg);
    auto *id = child<QLineEdit>(dlg, "Edit_ID");
    QCOMPARE(id->text(), ProposeSChangeID(db()));
    // The length limit matches the three-digit refusal of the save.
    QCOMPARE(id->maxLength(), 3);
    // The direction starts on out.
    QCOMPARE(child<QComboBox>(dlg, "CB_InOut")->currentText(), SChangeOut);

    id->setText(QStringLiteral("51"));
    child<QLineEdit>(dlg, "Edit_Name")->setText(QStringLiteral("盘盈"));
    child<QComboBox>(dlg, "CB_InOut")->setCurrentText(SChangeIn);
    child<QPushButton>(dlg, "BtnSave")->click();
    const auto saved = LoadSChange(db(), QStringLiteral("51"));
    QVERIFY(saved);
    QCOMPARE(saved->schange, QStringLiteral("盘盈"));
    QCOMPARE(saved->scinout, SChangeIn);
    QVERIFY(id->text().isEmpty());
    // Saving through the dialog refreshes the parent list, so the new type appears without
    // reloading it.
    QVERIFY(list.grid()->model()->findRow(QStringLiteral("SChangeID"), QStringLiteral("51")) >= 0);

    TStorageChangeTypeEditFrm edit;
    edit.setTag(1);
    edit.setProperty("SChangeID", QStringLiteral("51"));
    showForm(edit);
    QVERIFY(!child<QLineEdit>(edit, "Edit_ID")->isEnabled());
    // The loaded row's direction is shown in the combo box; changing it and saving writes it back.
    QCOMPARE(child<QComboBox>(edit, "CB_InOut")->currentText(), SChangeIn);
    child<QComboBox>(edit, "CB_InOut")->setCurrentText(SChangeOut);
    child<QPushButton>(edit, "BtnSave")->click();
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    QCOMPARE(LoadSChange(db(), QStringLiteral("51"))->scinout, SChangeOut);
}

void TstCodeLists::checkoutModeList()
{
    TCheckoutModeMngFrm list;
    showForm(list);
    TDataGrid *grid = list.grid();
    const int modes = count(QStringLiteral("checkoutmodeinfo"));
    // The grid holds one record per table row.
    QCOMPARE(grid->model()->recordCount(), modes);
    const int nameColumn = grid->model()->columnOf(QStringLiteral("CheckOutName"));
    // The name column's footer shows the record count, and the number column's footer shows the
    // total label.
    QCOMPARE(grid->footerText(nameColumn), QStringLiteral("%1条记录").arg(modes));
    QCOMPARE(grid->footerText(grid->model()->columnOf(QStringLiteral("CheckOutID"))), QStringLiteral("合计"));
    // A flag column is shown as text; the first row's sale flag is set.
    QCOMPARE(grid->model()->displayText(0, grid->model()->columnOf(QStringLiteral("IsSale"))), QStringLiteral("是"));
    for (const char *name : {"ActAdd", "ActEdit", "ActDelete"})
        QVERIFY(child<QAction>(list, name)->isEnabled());

    // F3 on the grid shows the filter row
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_F3);
    QVERIFY(grid->isFilterRowVisible());
    // The second F3 goes to whichever widget holds focus after the first press, so the toggle is
    // checked from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QVERIFY(!grid->isFilterRowVisible());

    // deleting cash is refused before any question
    grid->setCurrentRow(grid->model()->findRow(QStringLiteral("CheckOutID"), CheckoutCashID));
    {
        BoxCatcher boxes;
        child<QAction>(list, "ActDelete")->trigger();
        // Deleting a system mode gives only the error box; no confirmation question is asked
        // first.
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("error|系统默认数据，不能删除！")});
    }
    QCOMPARE(grid->model()->recordCount(), modes);

    // a free mode: asked, deleted, gone from the list
    TCheckoutModeRow row;
    row.checkoutid = QStringLiteral("61");
    row.checkoutname = QStringLiteral("代金券");
    QVERIFY(!SaveCheckoutMode(db(), row, false));
    // The mode was saved straight to the database, so the list must reload before the grid can
    // find it.
    list.LoadData();
    grid->setCurrentRow(grid->model()->findRow(QStringLiteral("CheckOutID"), QStringLiteral("61")));
    {
        BoxCatcher boxes;
        // The catcher answers Yes to the question, so the delete goes ahead.
        child<QAction>(list, "ActDelete")->trigger();
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("question|确定删除该项吗？")});
    }
    QVERIFY(!LoadCheckoutMode(db(), QStringLiteral("61")));
    // The grid drops the deleted row without another LoadData call.
    QCOMPARE(grid->model()->findRow(QStringLiteral("CheckOutID"), QStringLiteral("61")), -1);

    // without the right, the command is off
    HostState().OperRights = {QStringLiteral("110")};
    TCheckoutModeMngFrm limited;
    showForm(limited);
    QVERIFY(child<QAction>(limited, "ActAdd")->isEnabled());
    QVERIFY(!child<QAction>(limited, "ActDelete")->isEnabled());
    QVERIFY(child<QAction>(limited, "ActExport")->isEnabled());
    // Restores the rights initTestCase granted.
    HostState().OperRights = {QStringLiteral("110"), QStringLiteral("111"), QStringLiteral("112"),
                              QStringLiteral("113")};
}

// QTEST_MAIN creates the application that the forms need and runs the slots in declaration order.
QTEST_MAIN(TstCodeLists)
#include "tst_codelists.moc"
