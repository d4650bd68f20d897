// Busy lock on command buttons, the drop-down pick list and the perpetual calendar.
#include "BusyLock.h"
#include "DateFormats.h"
#include "DatePad.h"
#include "LookupCombo.h"
#include "PopDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCompleter>
#include <QDateEdit>
#include <QTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Posts a click on `target` stamped `stamp`: input that the window system queued while the
// event loop was blocked, delivered only once the loop runs again.
void postQueuedClick(QWidget *target, ulong stamp)
{
    const QPointF pos = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(pos);
    auto *press = new QMouseEvent(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press->setTimestamp(stamp);
    auto *release = new QMouseEvent(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    release->setTimestamp(stamp + 1);
    QCoreApplication::postEvent(target, press);
    QCoreApplication::postEvent(target, release);
}

bool waitCursorShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// A form with the edit the pick list opens under, and a second edit that holds the focus.
struct PickForm {
    QDialog form;
    QLineEdit *other = new QLineEdit(&form);
    QLineEdit *edit = new QLineEdit(&form);

    PickForm()
    {
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(other);
        layout->addWidget(edit);
        form.resize(300, 120);
        // Forms are modal dialogs: the pop-up must work over a modal window.
        form.setModal(true);
    }
    bool showAt(const QPoint &topLeft)
    {
        form.move(topLeft);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            return false;
        other->setFocus();
        return true;
    }
};

} // namespace

class TestInputAids : public QObject {
    Q_OBJECT

private slots:
    void busyLockSwallowsNestedClicks();
    void busyLockSwallowsQueuedClicks_data();
    void busyLockSwallowsQueuedClicks();
    void busyLockReleasesOnThrow_data();
    void busyLockReleasesOnThrow();
    void busyLockKeepsRightsDisabled();

    void popupPlacement_data();
    void popupPlacement();
    void dropDownEmptyAndNull();
    void dropDownChooses_data();
    void dropDownChooses();
    void dropDownNearScreenCorner();

    void datePadLunarTexts();

    void lookupComboFindsByNumberOrName_data();
    void lookupComboFindsByNumberOrName();
    void dropDownShowsWholeBarcodes();
    void lookupComboKeepsTheChosenOfTwoSameNames_data();
    void lookupComboKeepsTheChosenOfTwoSameNames();
    void dateBoxesUseFixedLayouts();
};

// A second click while the handler waits in a nested event loop (a message box, a progress
// dialog) does nothing; the button is disabled and the wait cursor shown for the whole run.
void TestInputAids::busyLockSwallowsNestedClicks()
{
    QWidget form;
    auto *button = new QPushButton(u"保存"_s, &form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    int runs = 0;
    bool disabledInside = false, cursorInside = false, relockRefused = false;
    ConnectBusy(button, [&] {
        ++runs;
        disabledInside = !button->isEnabled() && Busy::IsBusy(button);
        cursorInside = waitCursorShown();
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
        try {
            BusyLock again(button);
        } catch (const TSilentAbort &) {
            relockRefused = true;
        }
        QEventLoop nested;
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        QTimer::singleShot(20, &nested, &QEventLoop::quit);
        nested.exec();
    });

    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QVERIFY(disabledInside);
    QVERIFY(cursorInside);
    QVERIFY(relockRefused);
    QVERIFY(button->isEnabled());
    QVERIFY(!Busy::IsBusy(button));
    QVERIFY(!button->property("IsBusy").toBool());
    QVERIFY(!QApplication::overrideCursor());

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 2);
}

void TestInputAids::busyLockSwallowsQueuedClicks_data()
{
    QTest::addColumn<bool>("viaAction");
    QTest::newRow("push button") << false;
    QTest::newRow("tool-bar action") << true;
}

// A handler that keeps the event loop busy: clicks made meanwhile are queued and delivered
// after the button is enabled again; they must not start the command a second time.
void TestInputAids::busyLockSwallowsQueuedClicks()
{
    QFETCH(bool, viaAction);
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    QAbstractButton *target = nullptr;
    QAction *action = nullptr;
    int runs = 0;
    auto handler = [&] {
        ++runs;
        // QTest moves its clock on past the release before delivering it.
        const ulong clickTime = ulong(QTest::lastMouseTimestamp - QTest::mouseDoubleClickInterval);
        postQueuedClick(target, clickTime + 5);
        postQueuedClick(target, clickTime + 15);
        QThread::msleep(40);
    };
    if (viaAction) {
        action = new QAction(u"保存"_s, &form);
        auto *tool = new QToolButton(&form);
        tool->setDefaultAction(action);
        layout->addWidget(tool);
        target = tool;
        ConnectBusy(action, handler);
    } else {
        auto *button = new QPushButton(u"保存"_s, &form);
        layout->addWidget(button);
        target = button;
        ConnectBusy(button, handler);
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTest::mouseClick(target, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QVERIFY(target->isEnabled());

    // A click made after the run is a new command.
    QTest::mouseClick(target, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 2);
}

void TestInputAids::busyLockReleasesOnThrow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("silent abort") << 0 << QString();
    QTest::newRow("error") << 1 << u"库存不足"_s;
    QTest::newRow("unknown exception") << 2 << u"操作未能完成。"_s;
}

// The lock is released when the handler throws; a silent abort shows nothing, anything else
// is shown once, after the button is usable again.
void TestInputAids::busyLockReleasesOnThrow()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QWidget form;
    auto *button = new QPushButton(u"保存"_s, &form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QString shown;
    bool enabledUnderBox = false, cursorUnderBox = true;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, &watcher, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            enabledUnderBox = button->isEnabled();
            cursorUnderBox = waitCursorShown();
            box->reject();
        }
    });
    watcher.start(5);

    int runs = 0;
    ConnectBusy(button, [&] {
        ++runs;
        if (kind == 0)
            throw TSilentAbort{};
        if (kind == 1)
            throw std::runtime_error(message.toStdString());
        throw 42;
    });
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(runs, 1);
    QCOMPARE(shown, message);
    if (kind != 0) {
        QVERIFY(enabledUnderBox);
        QVERIFY(!cursorUnderBox);
    }
    QVERIFY(button->isEnabled());
    QVERIFY(!Busy::IsBusy(button));
    QVERIFY(!QApplication::overrideCursor());
    shown.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 2);
    QCOMPARE(shown, message);
}

// A button disabled for lack of rights, locked by a handler started another way (a shortcut),
// stays disabled afterwards; a handler may also choose its button's state after the run.
void TestInputAids::busyLockKeepsRightsDisabled()
{
    QPushButton button(u"审核"_s);
    button.setEnabled(false);
    QVERIFY(RunBusy(&button, [&] { QVERIFY(Busy::IsBusy(&button)); }));
    QVERIFY(!button.isEnabled());
    QVERIFY_THROWS_EXCEPTION(TSilentAbort, Busy::CanUsed(&button));

    QPushButton save(u"保存"_s);
    QVERIFY(RunBusy(&save, [&] { Busy::SetEnabled(&save, false); }));
    QVERIFY(!save.isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void TestInputAids::popupPlacement_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("popup");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 800, 600);
    const QSize pop(400, 200);
    QTest::newRow("under, left-aligned") << QRect(100, 100, 150, 24) << pop << screen << QPoint(100, 124);
    QTest::newRow("ends exactly at the right edge") << QRect(400, 100, 150, 24) << pop << screen << QPoint(400, 124);
    QTest::newRow("right edge: right-aligned") << QRect(600, 100, 150, 24) << pop << screen << QPoint(350, 124);
    QTest::newRow("ends exactly at the bottom") << QRect(100, 376, 150, 24) << pop << screen << QPoint(100, 400);
    QTest::newRow("bottom edge: above") << QRect(100, 500, 150, 24) << pop << screen << QPoint(100, 300);
    QTest::newRow("both: above, right-aligned") << QRect(600, 500, 150, 24) << pop << screen << QPoint(350, 300);
    QTest::newRow("anchor past the right edge") << QRect(700, 100, 150, 24) << pop << screen << QPoint(400, 124);
    QTest::newRow("anchor past the left edge") << QRect(-50, 100, 150, 24) << pop << screen << QPoint(0, 124);
    QTest::newRow("no room above either") << QRect(100, 150, 150, 24) << pop << QRect(0, 0, 800, 300) << QPoint(100, 0);
    QTest::newRow("second screen, right edge")
        << QRect(3000, 100, 150, 24) << pop << QRect(1920, 0, 1280, 1024) << QPoint(2750, 124);
}

void TestInputAids::popupPlacement()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, popup);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(PopupPlacement(anchor, popup, screen), QRect(expected, popup));
}

// An empty list opens (the operator sees there is nothing) and Enter closes it without a
// choice, leaving the focus where it was; no list at all returns at once.
void TestInputAids::dropDownEmptyAndNull()
{
    PickForm f;
    QVERIFY(f.showAt(QPoint(50, 50)));
    TlumPopDBGrid pick(&f.form);
    pick.setOwnerCtl(f.edit);

    QCOMPARE(pick.DropDown(static_cast<QAbstractItemModel *>(nullptr)), -1);
    QVERIFY(!pick.isDropped());

    QStandardItemModel empty(0, 2);
    bool shown = false, formActive = false;
    QTimer::singleShot(0, &pick, [&] {
        shown = pick.isDropped();
        formActive = QApplication::activeWindow() == &f.form;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(pick.DropDown(&empty), -1);
    QVERIFY(shown);
    QVERIFY(formActive);
    QVERIFY(!pick.isDropped());
    QVERIFY(!pick.result());
    // The form's focus child: the offscreen platform leaves no window active once a pop-up
    // has closed, so there is no application focus widget to look at.
    QCOMPARE(f.form.focusWidget(), f.other);
}

void TestInputAids::dropDownChooses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("Enter") << u"enter"_s << 0;
    QTest::newRow("Down, Enter") << u"down enter"_s << 1;
    QTest::newRow("Down, Down, Up, Enter") << u"down down up enter"_s << 1;
    QTest::newRow("double click") << u"dclick"_s << 2;
    QTest::newRow("Escape") << u"escape"_s << -1;
    QTest::newRow("Down, Escape") << u"down escape"_s << -1;
    QTest::newRow("click elsewhere") << u"outside"_s << -1;
}

void TestInputAids::dropDownChooses()
{
    QFETCH(QString, action);
    QFETCH(int, expected);
    PickForm f;
    QVERIFY(f.showAt(QPoint(50, 50)));
    TlumPopDBGrid pick(&f.form);

    QStandardItemModel rows(10, 2);
    for (int r = 0; r < rows.rowCount(); ++r) {
        rows.setItem(r, 0, new QStandardItem(QString::number(1000 + r)));
        rows.setItem(r, 1, new QStandardItem(u"商品"_s + QString::number(r)));
    }

    bool formActive = false, keysToGrid = false;
    QTimer::singleShot(0, &pick, [&] {
        formActive = QApplication::activeWindow() == &f.form;
        QWidget *keys = QApplication::focusWidget();
        keysToGrid = keys == pick.grid();
        for (const QString &step : action.split(u' ')) {
            if (step == u"enter")
                QTest::keyClick(keys, Qt::Key_Return);
            else if (step == u"down")
                QTest::keyClick(keys, Qt::Key_Down);
            else if (step == u"up")
                QTest::keyClick(keys, Qt::Key_Up);
            else if (step == u"escape")
                QTest::keyClick(keys, Qt::Key_Escape);
            else if (step == u"dclick") {
                // Through the window system, as a real double click arrives.
                QWidget *vp = pick.grid()->viewport();
                const QPoint at = vp->mapTo(pick.popup(), pick.grid()->visualRect(rows.index(2, 1)).center());
                QTest::mouseDClick(pick.popup()->windowHandle(), Qt::LeftButton, {}, at);
            } else if (step == u"outside") {
                const QPoint at = f.other->mapTo(&f.form, f.other->rect().center());
                QTest::mouseClick(f.form.windowHandle(), Qt::LeftButton, {}, at);
            }
        }
        // Whatever the steps, the loop must end; fail rather than hang.
        if (pick.isDropped())
            pick.popup()->hide();
    });
    const int chosen = pick.DropDown(f.edit, &rows);
    QVERIFY(formActive);
    QVERIFY(keysToGrid);
    QCOMPARE(chosen, expected);
    QCOMPARE(pick.result(), expected >= 0);
    QVERIFY(!pick.isDropped());
    if (action != u"outside")
        QCOMPARE(f.form.focusWidget(), f.edit); // back to the edit after a choice or Escape
    QCOMPARE(pick.grid()->model(), nullptr);          // the caller may free its rows now
}

// An edit in the screen's bottom-right corner opens its list above it, right edges aligned;
// rows given as a RowSet come back by their index.
void TestInputAids::dropDownNearScreenCorner()
{
    PickForm f;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(f.showAt(QPoint(0, 0)));
    // Move the form so that its edit ends 10 pixels from the right and bottom edges.
    const QRect editNow(f.edit->mapToGlobal(QPoint(0, 0)), f.edit->size());
    const QPoint shift(screen.right() - 10 - editNow.right(), screen.bottom() - 10 - editNow.bottom());
    f.form.move(f.form.pos() + shift);
    QTRY_COMPARE(f.edit->mapToGlobal(QPoint(0, 0)), editNow.topLeft() + shift);
    const QRect edit(f.edit->mapToGlobal(QPoint(0, 0)), f.edit->size());

    TlumPopDBGrid pick(&f.form);
    pick.setOwnerCtl(f.edit);
    pick.setColumns({TGridColumn(u"GOODSCODE"_s, u"商品编号"_s), TGridColumn(u"GOODSNAME"_s, u"商品名称"_s)});
    RowSet rows;
    rows.columns = {u"GOODSCODE"_s, u"GOODSNAME"_s, u"PRICE"_s};
    rows.rows = {{u"1001"_s, u"可乐"_s, u"2.50"_s}, {u"1002"_s, u"雪碧"_s, u"2.50"_s}};

    QRect placed;
    int again = 0;
    QString firstTitle;
    QTimer::singleShot(0, &pick, [&] {
        placed = pick.popup()->geometry();
        again = pick.DropDown(rows); // already open: refused at once
        firstTitle = pick.grid()->model()->headerData(0, Qt::Horizontal).toString();
        QTest::keyClick(pick.grid(), Qt::Key_Down);
        QTest::keyClick(pick.grid(), Qt::Key_Enter);
    });
    QCOMPARE(pick.DropDown(rows), 1);
    QCOMPARE(again, -1);
    QCOMPARE(firstTitle, u"商品编号"_s);
    QCOMPARE(placed.size(), QSize(400, 200));
    QCOMPARE(placed.right(), edit.right());
    QCOMPARE(placed.bottom(), edit.top() - 1);
}

// The pad shows the lunar day under each date and the lunar month's name on its first day.
void TestInputAids::datePadLunarTexts()
{
    TDatePad pad(ChineseLunarTexts());
    QCOMPARE(pad.cellText(QDate(2013, 6, 8)), u"五月"_s);
    QCOMPARE(pad.cellText(QDate(2013, 6, 9)), u"初二"_s);
    QCOMPARE(pad.cellText(QDate(2012, 5, 21)), u"闰四月"_s);
    QCOMPARE(pad.cellText(QDate(1899, 5, 1)), QString());

    pad.setSelectedDate(QDate(2013, 6, 8));
    QCOMPARE(pad.calendar()->monthShown(), 6);
    QVERIFY2(pad.detailText().startsWith(u"2013年6月8日"_s), qPrintable(pad.detailText()));
    QVERIFY2(pad.detailText().endsWith(u"农历五月初一"_s), qPrintable(pad.detailText()));
    pad.setSelectedDate(QDate(1899, 5, 1));
    QVERIFY(!pad.detailText().contains(u"农历"_s));
}

// A partner box finds its rows by any part of the number or of the name, and a whole number
// or name typed into it chooses that row.
void TestInputAids::lookupComboFindsByNumberOrName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("offered");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("number fragment") << QStringLiteral("02") << 1 << QString();
    QTest::newRow("shared number prefix") << QStringLiteral("00") << 3 << QString();
    QTest::newRow("name fragment") << QStringLiteral("批发") << 2 << QString();
    QTest::newRow("whole number") << QStringLiteral("002") << 1 << QStringLiteral("002");
    QTest::newRow("whole name") << QStringLiteral("旺旺批发") << 1 << QStringLiteral("002");
    QTest::newRow("latin name any case") << QStringLiteral("abc mart 批发") << 1 << QStringLiteral("003");
    QTest::newRow("nothing") << QStringLiteral("xyz") << 0 << QString();
}

void TestInputAids::lookupComboFindsByNumberOrName()
{
    QFETCH(QString, typed);
    QFETCH(int, offered);
    QFETCH(QString, chosen);
    TLookupCombo box;
    box.setRows({{QStringLiteral("001"), QStringLiteral("供货商一")},
                 {QStringLiteral("002"), QStringLiteral("旺旺批发")},
                 {QStringLiteral("003"), QStringLiteral("ABC Mart 批发")}});
    box.completer()->setCompletionPrefix(typed);
    QCOMPARE(box.completer()->completionCount(), offered);
    box.setEditText(typed);
    QCOMPARE(box.currentKey(), chosen);
    // Setting the key shows the name; an unknown key leaves the box empty.
    box.setCurrentKey(QStringLiteral("001"));
    QCOMPARE(box.currentText(), QStringLiteral("供货商一"));
    box.setCurrentKey(QStringLiteral("999"));
    QCOMPARE(box.currentKey(), QString());
}

// A pick list of name, unit and barcode in the usual 400 pixels: the barcodes are shown whole,
// the name takes what is left.
void TestInputAids::dropDownShowsWholeBarcodes()
{
    PickForm f;
    QVERIFY(f.showAt(QPoint(50, 50)));
    TlumPopDBGrid pick(&f.form);
    QStandardItemModel rows(3, 5);
    rows.setHorizontalHeaderLabels({u"商品编号"_s, u"商品名称"_s, u"规格"_s, u"单位"_s, u"条码"_s});
    for (int r = 0; r < rows.rowCount(); ++r) {
        rows.setItem(r, 0, new QStandardItem(u"1000"_s + QString::number(r)));
        rows.setItem(r, 1, new QStandardItem(u"康师傅红烧牛肉面五连包"_s + QString::number(r)));
        rows.setItem(r, 2, new QStandardItem(u"500g"_s));
        rows.setItem(r, 3, new QStandardItem(u"袋"_s));
        rows.setItem(r, 4, new QStandardItem(u"690123456789"_s + QString::number(r)));
    }
    int barcodeWidth = 0, needed = 0;
    QTimer::singleShot(0, &pick, [&] {
        barcodeWidth = pick.grid()->columnWidth(4);
        needed = pick.grid()->fontMetrics().horizontalAdvance(u"6901234567890"_s);
        pick.popup()->hide();
    });
    pick.DropDown(f.edit, &rows);
    QVERIFY2(barcodeWidth > needed, qPrintable(QStringLiteral("%1 <= %2").arg(barcodeWidth).arg(needed)));
}

void TestInputAids::lookupComboKeepsTheChosenOfTwoSameNames_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("from the drop-down") << QStringLiteral("list");
    QTest::newRow("by its key") << QStringLiteral("key");
    QTest::newRow("whole number typed, Enter") << QStringLiteral("number enter");
    QTest::newRow("whole number typed, left") << QStringLiteral("number leave");
    QTest::newRow("from the completer") << QStringLiteral("completer");
}

// Two members (or suppliers, or staff) share a name: whichever way the second is chosen, its key
// is the one the box gives, after Enter, after leaving the box and after the list is reloaded.
void TestInputAids::lookupComboKeepsTheChosenOfTwoSameNames()
{
    QFETCH(QString, how);
    const QList<std::pair<QString, QString>> rows{{QStringLiteral("001"), QStringLiteral("张三")},
                                                  {QStringLiteral("002"), QStringLiteral("张三")},
                                                  {QStringLiteral("003"), QStringLiteral("李四")}};
    QWidget window;
    auto *box = new TLookupCombo(&window);
    auto *next = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    box->setRows(rows);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();

    if (how == u"list") {
        box->setCurrentIndex(1);
    } else if (how == u"key") {
        box->setCurrentKey(QStringLiteral("002"));
    } else if (how.startsWith(u"number")) {
        box->setCurrentKey(QStringLiteral("001"));
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("002"));
        if (how.endsWith(u"enter")) {
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        } else {
            if (box->completer()->popup()->isVisible())
                QTest::keyClick(box->completer()->popup(), Qt::Key_Escape);
            next->setFocus();
        }
    } else {
        box->lineEdit()->clear();
        QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, QStringLiteral("张"), Qt::NoModifier);
        QAbstractItemView *popup = box->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(box->completer()->completionCount(), 2);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }
    QCOMPARE(box->currentKey(), QStringLiteral("002"));
    QTRY_COMPARE(box->currentText(), QStringLiteral("张三"));
    QCOMPARE(box->currentKey(), QStringLiteral("002"));

    box->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(box->currentKey(), QStringLiteral("002"));
    next->setFocus();
    QCOMPARE(box->currentKey(), QStringLiteral("002"));
    box->setRows(rows);
    QCOMPARE(box->currentKey(), QStringLiteral("002"));
    QCOMPARE(box->currentText(), QStringLiteral("张三"));

    // Typed, a name two rows share chooses neither; a whole number still chooses its row.
    box->setCurrentKey(QString());
    box->setEditText(QStringLiteral("张三"));
    QCOMPARE(box->currentKey(), QString());
    box->setEditText(QStringLiteral("001"));
    QCOMPARE(box->currentKey(), QStringLiteral("001"));
}

// Once the formats are fixed no date box falls back to the Chinese locale's "yyyy/M/d"; a box that
// chose its own layout keeps it.
void TestInputAids::dateBoxesUseFixedLayouts()
{
    const QLocale keep;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    FixDateTimeFormats(QCoreApplication::instance());
    QDateEdit date;
    QTimeEdit time;
    QDateTimeEdit both;
    QDateEdit own;
    own.setDisplayFormat(QStringLiteral("yyyy年MM月"));
    for (QWidget *w : {static_cast<QWidget *>(&date), static_cast<QWidget *>(&time),
                       static_cast<QWidget *>(&both), static_cast<QWidget *>(&own)})
        w->ensurePolished();
    QCOMPARE(date.displayFormat(), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(time.displayFormat(), QStringLiteral("HH:mm:ss"));
    QCOMPARE(both.displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(own.displayFormat(), QStringLiteral("yyyy年MM月"));
    date.setDate(QDate(2026, 3, 5));
    QCOMPARE(date.text(), QStringLiteral("2026-03-05"));
    QLocale::setDefault(keep);
}

QTEST_MAIN(TestInputAids)
#include "tst_inputaids.moc"
