// The one error path of forms, against a connection that fails: a form whose data cannot be
// loaded says so in "系统提示" and closes (or stays usable, where it loads lists); a slot shows
// the failure and leaves the form open; a refusal focuses its field; a save rolls back; and a
// failure nobody handles reaches the operator in a "查询错误" box while the program carries on.
#include "FormTest.h"
#include "MsgBox.h"
#include "SafeApp.h"
#include "TestDb.h"
#include "pCheckoutModeEdit.h"
#include "pFormGuard.h"
#include "pGoodsMng.h"
#include "pKernel.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

const QString BrokenConnection = QStringLiteral("broken");

// Throws from its event handler, as a slot of a form would that nobody guarded.
class TThrower : public QObject {
public:
    int handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("意外的失败");
        if (e->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class TstErrorPath : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        // BrokenConnection names no open database: every statement fails.
    }

    void cleanup() { DBOperator().setConnectionName(t->connectionName()); }

    void cleanupTestCase()
    {
        DBOperator().setConnectionName(QString());
        t.reset();
    }

    // A box with a short message is still wide enough for its title "系统提示" next to the
    // window manager's buttons.
    void shortMessageKeepsTitleWhole()
    {
        int width = 0;
        QString title;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->width();
            title = box->windowTitle();
            box->accept();
        });
        ShowError(nullptr, QStringLiteral("请选经办人！"));
        QCOMPARE(title, QStringLiteral("系统提示"));
        QVERIFY2(width >= 300, qPrintable(QString::number(width)));
    }

    // The payment-mode editor opened for a mode on a failing connection: one box, then the
    // form closes by itself; the program goes on.
    void formShowOnFailingConnection()
    {
        DBOperator().setConnectionName(BrokenConnection);
        BoxAnswerer boxes;
        TCheckoutModeEditFrm form;
        form.setProperty("Tag", 1);
        form.setProperty("CheckoutID", QStringLiteral("01"));
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("系统提示")});
        QVERIFY(!boxes.seen.constFirst().isEmpty());
    }

    // The goods list on a failing connection: its lists stay empty, each failure is shown, and
    // a query slot that fails leaves the form open and usable.
    void slotOnFailingConnection()
    {
        DBOperator().setConnectionName(BrokenConnection);
        BoxAnswerer boxes;
        TGoodsMngFrm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(!boxes.seen.isEmpty());
        const qsizetype shown = boxes.seen.size();
        QVERIFY(form.isVisible());

        child<QPushButton>(form, "btnQuery")->click();
        QTRY_COMPARE(boxes.seen.size(), shown + 1);
        QVERIFY(form.isVisible());
        for (const QString &title : std::as_const(boxes.titles))
            QCOMPARE(title, QStringLiteral("系统提示"));

        // The connection is back: the same slot works again in the same form.
        DBOperator().setConnectionName(t->connectionName());
        child<QPushButton>(form, "btnQuery")->click();
        QTest::qWait(50);
        QCOMPARE(boxes.seen.size(), shown + 1);
        form.close();
    }

    // GuardSlot: a refusal shows its message and focuses its field; a database failure and any
    // other exception show their text; the work's success is reported.
    void guardSlot()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *first = new QLineEdit(&form);
        auto *name = new QLineEdit(&form);
        name->setObjectName(QStringLiteral("edtName"));
        name->setText(QStringLiteral("abc"));
        layout->addWidget(first);
        layout->addWidget(name);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        first->setFocus();

        BoxAnswerer boxes;
        QVERIFY(GuardSlot(&form, [] {}));
        QVERIFY(!GuardSlot(&form, [] { throw TRefused(QStringLiteral("请输入名称！"), QStringLiteral("edtName")); }));
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QCOMPARE(name->selectedText(), QStringLiteral("abc"));
        QVERIFY(!GuardSlot(&form, [] { throw DbError(QStringLiteral("lock conflict")); }));
        QVERIFY(!GuardSlot(&form, [] { throw std::runtime_error("坏了"); }));
        QCOMPARE(boxes.seen, (QStringList{QStringLiteral("请输入名称！"), QStringLiteral("lock conflict"),
                                          QStringLiteral("坏了")}));
    }

    // A save refused half-way leaves nothing stored, and the refusal is shown.
    void runInTransactionRollsBack()
    {
        TDBOperator &db = t->db();
        BoxAnswerer boxes;
        const bool saved = RunInTransaction(db, nullptr, [&] {
            db.Exec(QStringLiteral("insert into staffinfo(staffid,staffname) values('91','半途')"));
            throw TRefused(QStringLiteral("请选择员工！"));
        });
        QVERIFY(!saved);
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("请选择员工！")});
        QVERIFY(db.Query(QStringLiteral("select staffid from staffinfo where staffid='91'")).isEmpty());
        QVERIFY(RunInTransaction(db, nullptr, [&] {
            db.Exec(QStringLiteral("insert into staffinfo(staffid,staffname) values('92','整单')"));
        }));
        QVERIFY(!db.Query(QStringLiteral("select staffid from staffinfo where staffid='92'")).isEmpty());
    }

    // Nobody catches it: the application shows "查询错误" with the failure's text, and the next
    // events are handled as usual.
    void unhandledReachesTheOperator()
    {
        QVERIFY(dynamic_cast<TSafeApplication *>(QCoreApplication::instance()));
        BoxAnswerer boxes;
        TThrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
        QTRY_COMPARE(thrower.handled, 1);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("查询错误")});
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("意外的失败")});
    }
};

int main(int argc, char **argv)
{
    TSafeApplication app(argc, argv);
    TstErrorPath test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorpath.moc"
