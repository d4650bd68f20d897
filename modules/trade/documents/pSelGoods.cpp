/*
 * Shows a goods browser whose page and count queries are bound to this picker's kind and storage,
 * and passes chosen result rows to the form that opened it. Choosing never copies data: the
 * opener's method named by AppendMtd is invoked with the result grid, and that method reads the
 * grid's current row itself. A double-click appends one row and leaves the dialog open, while
 * Enter and OK go through confirm, which with multi-select on makes each selected row current in
 * turn before each call. The event filter lets Up and Down in the search edit move through the
 * result.
 */
#include "pSelGoods.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "StockRules.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pGoodsBrowser.h"
#include "pKernel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TSelGoodsFrm::TSelGoodsFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("商品查询（双击记录添加）"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(820, 520);

    FBrowser = new TGoodsBrowser(this);
    // The lambda reads FStorageID at each query, so a StorageID set after construction still
    // applies; the form's Tag, taken as a TPickerGoods, is passed as the picker kind.
    FBrowser->setQuery([this](const TGoodsSearch &s) {
        return PickerGoods(DBOperator(), TagAs<TPickerGoods>(), s.Text, s.CategoryID, FStorageID, s.Page);
    });
    // The count takes the same text, category and kind but no storage and no page, so it counts
    // every match rather than one page.
    FBrowser->setCountQuery([this](const TGoodsSearch &s) {
        return CountPickerGoods(DBOperator(), TagAs<TPickerGoods>(), s.Text, s.CategoryID);
    });
    // Handles to the browser's own widgets, so the key handling, focus and event filters below can
    // reach them.
    TV = FBrowser->categoryTree();
    edtSearch = FBrowser->searchEdit();
    btnQuery = FBrowser->queryButton();
    DBGridEh1 = FBrowser->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")).count(),
                           TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                           TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                           TGridColumn(QStringLiteral("Unit"), QStringLiteral("单位")),
                           TGridColumn(QStringLiteral("spec"), QStringLiteral("规格"))});
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setAlternateRowColor(true);
    DBGridEh1->setSortable(true);
    DBGridEh1->view()->setProperty("ownEnter", true);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Not an auto-default button, so Enter in the search edit or the grid is not taken as a click
    // on it.
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    chkMulti = new QCheckBox(QStringLiteral("允许多选商品(说明：选择多条商品后如果要添加到商品列表请点击“确定”按钮)"), this);
    chkMulti->setObjectName(QStringLiteral("chkMulti"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkMulti, 1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto *root = new QVBoxLayout(this);
    root->addWidget(FBrowser, 1);
    root->addLayout(bottom);

    // A result puts the focus on the grid, so Enter takes the row.
    connect(FBrowser, &TGoodsBrowser::loaded, this, [this](int rows) {
        // An empty result leaves the focus where it was, in the search edit, ready for new text.
        if (rows > 0 && isVisible())
            DBGridEh1->view()->setFocus();
    });
    // A double-click adds the row at once and keeps the dialog open, so rows can be added one by
    // one.
    connect(DBGridEh1, &TDataGrid::rowDoubleClicked, this, [this] { append(); });
    // Enter on a row goes through OK, so it obeys the multi-select check box the same way a click
    // does.
    connect(DBGridEh1, &TDataGrid::rowActivated, this, [this] { btnOK->click(); });
    ConnectBusy(btnOK, [this] { confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &TSelGoodsFrm::reject);
    connect(chkMulti, &QCheckBox::toggled, DBGridEh1, &TDataGrid::setMultiSelect);
    // Both watched for the filter below: arrow keys in the edit, focus arriving at the button.
    edtSearch->installEventFilter(this);
    btnQuery->installEventFilter(this);
}

void TSelGoodsFrm::FormShow()
{
    // Categories first, then the unfiltered list; the focus ends in the search edit.
    FBrowser->loadCategories();
    FBrowser->showAll();
    edtSearch->setFocus();
}

void TSelGoodsFrm::LoadData(const QString &categoryID)
{
    // The search holds only the text and category; its page is left empty.
    FBrowser->load({edtSearch->text(), categoryID, {}});
}

bool TSelGoodsFrm::append()
{
    // Each of these is needed: a live opener grid (FGrid is a QPointer, so a destroyed grid counts
    // as missing), an opener, a method name and a current row; without one, nothing is added.
    if (!FGrid || !ParentFrm() || FAppendMtd.isEmpty() || DBGridEh1->currentRow() < 0)
        return false;
    // A direct, synchronous call by name: the method must be invokable and take exactly one
    // QObject*, here the picker's grid, whose current row the opener reads before this returns.
    if (!QMetaObject::invokeMethod(ParentFrm(), FAppendMtd.toLatin1().constData(), Qt::DirectConnection,
                                   Q_ARG(QObject *, DBGridEh1))) {
        qWarning("TSelGoodsFrm: %s(QObject*) not found on the opener", qPrintable(FAppendMtd));
        return false;
    }
    return true;
}

void TSelGoodsFrm::confirm()
{
    // Nothing is done without an opener grid or with an empty result.
    if (!FGrid || DBGridEh1->model()->recordCount() == 0)
        return;
    if (!chkMulti->isChecked()) {
        append();
        return;
    }
    // The selection is copied first; each selected row is then made current and handed over, so
    // three selected rows mean three calls.
    const QList<int> rows = DBGridEh1->selectedRows();
    for (int r : rows) {
        QPointer<TSelGoodsFrm> alive(this);
        // Pending events run after the row change so anything following the current row is updated
        // before the opener reads it; they can also close and delete the dialog, which the
        // QPointer detects, ending the loop.
        DBGridEh1->setCurrentRow(r);
        QApplication::processEvents();
        if (!alive)
            return;
        append();
    }
}

bool TSelGoodsFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Up and Down walk the result from the search edit, so the hands stay on the keys.
        auto *w = qobject_cast<QWidget *>(watched);
        // Only for keys from widgets of this window outside the grid and the category tree, which
        // keep their own arrow handling, and only with a non-empty result.
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) && w && w->window() == this
            && !DBGridEh1->isAncestorOf(w) && w != TV && !TV->isAncestorOf(w)
            && DBGridEh1->model()->recordCount() > 0) {
            // Moves in the order rows are shown, which sorting can change. Example: shown rows [4,
            // 1, 3], current 1 (position 1): Down gives row 3, Up gives row 4; a current row not
            // shown (position -1) makes Down pick the first shown row and Up clamps to it too.
            const QList<int> shown = DBGridEh1->viewRows();
            const int at = shown.indexOf(DBGridEh1->currentRow());
            const int next = qBound(0, at + (ke->key() == Qt::Key_Up ? -1 : 1), int(shown.size()) - 1);
            DBGridEh1->setCurrentRow(shown.at(next));
            // The key is consumed, so the edit's cursor does not move.
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && watched == btnQuery)
        edtSearch->selectAll();
    return TBaseForm::eventFilter(watched, event);
}
