/*
 * Runs the keyboard-driven point-of-sale counter: the scanner and keys feed a grid model of sale
 * lines, which are priced against the current member and the promotions of the moment. Goods,
 * members and promotions are read through TCounterLink's database, and guardCounter reruns such
 * work once when the link reports a lost server. Every change to the lines ends in refresh(),
 * which redraws the mode, total and count, and updates the customer display when one is open. F5
 * hands the lines to a settlement dialog; when that dialog reports a stored sale, the form clears
 * itself for the next customer.
 */
#include "pPosSale.h"

#include "DataGrid.h"
#include "GridModel.h"
#include "MsgBox.h"
#include "PopDBGrid.h"
#include "pCommandCatalog.h"
#include "pCommon.h"
#include "OutboxRules.h"
#include "pCounterLink.h"
#include "pCustomerDisplay.h"
#include "pEscPos.h"
#include "pRights.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pFormGuard.h"
#include "pModuleForms.h"
#include "pModuleTable.h"
#include "pSysConfCls.h"
#include "pVonaEvents.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QSysInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

// One factory shared by every counter, created on first use, so SetSettleFactory can replace it
// before any form exists; when empty, settle() falls back to the module table.
TPosSaleFrm::TSettleFactory &settleFactory()
{
    static TPosSaleFrm::TSettleFactory f;
    return f;
}

// Bold label at the given point size, coloured through a style sheet; used for the mode, the total
// and the link warning.
QLabel *bigLabel(const QString &name, int pointSize, const QString &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(color));
    return l;
}

// Entry field with a larger font and the "ownEnter" property set; every field made here is also
// given this form's event filter in the constructor.
QLineEdit *entryEdit(const QString &name, int pointSize, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setProperty("ownEnter", true);
    QFont f = e->font();
    f.setPointSize(pointSize);
    e->setFont(f);
    return e;
}

// Formats a double as money with two decimals by passing it through Money, so the last-sale line
// prints the same way as the other amounts.
QString amount(double v)
{
    return Money::fromDouble(v).toFixed(2);
}

} // namespace

// Must match the keys handled in handleKey; it is shown as a wrapped label under the grid.
const QString TPosSaleFrm::KeyHints = QStringLiteral(
    "Enter：加入商品（可输“数量*条码”）   F2：数量   F3：折扣   F9：改价   Del/F4：删除行   F6：会员   F7：销售/退货   "
    "F8：营业员   ↑↓：选择行   F5 或 +：结帐   F10：清除本单   F11：离线单据   F12：打开钱箱   Esc：清空输入/退出");

// Builds the layout top to bottom: header, entry row, lines grid, last-sale line, link warning,
// key hints. It then hooks the key filter and the link signals, so nothing reacts before every
// widget exists.
TPosSaleFrm::TPosSaleFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("PosSaleFrm"));
    resize(1000, 680);

    auto *root = new QVBoxLayout(this);

    // Top: mode, member, staff and the total in large digits.
    auto *top = new QHBoxLayout;
    lblMode = bigLabel(QStringLiteral("lblMode"), 20, QStringLiteral("#006400"), this);
    top->addWidget(lblMode);
    auto *memBox = new QGridLayout;
    memBox->addWidget(new QLabel(QStringLiteral("会员卡号/电话 [F6]："), this), 0, 0);
    edtMember = entryEdit(QStringLiteral("edtMember"), 12, this);
    memBox->addWidget(edtMember, 0, 1);
    lblMember = new QLabel(this);
    lblMember->setObjectName(QStringLiteral("lblMember"));
    memBox->addWidget(lblMember, 1, 0, 1, 2);
    memBox->addWidget(new QLabel(QStringLiteral("营业员 [F8]："), this), 2, 0);
    cbStaff = new QComboBox(this);
    cbStaff->setObjectName(QStringLiteral("cbStaff"));
    memBox->addWidget(cbStaff, 2, 1);
    top->addLayout(memBox, 1);
    auto *totalBox = new QVBoxLayout;
    lblTotal = bigLabel(QStringLiteral("lblTotal"), 40, QStringLiteral("#c00000"), this);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setAlignment(Qt::AlignRight);
    totalBox->addWidget(lblTotal);
    totalBox->addWidget(lblCount);
    top->addLayout(totalBox, 1);
    root->addLayout(top);

    // Entry row.
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("条码/编号/简码/名称："), this));
    edtEntry = entryEdit(QStringLiteral("edtEntry"), 18, this);
    entry->addWidget(edtEntry, 3);
    entry->addWidget(new QLabel(QStringLiteral("数量 [F2]："), this));
    edtQty = entryEdit(QStringLiteral("edtQty"), 14, this);
    edtQty->setMaximumWidth(110);
    entry->addWidget(edtQty);
    entry->addWidget(new QLabel(QStringLiteral("折扣 [F3]："), this));
    edtRebate = entryEdit(QStringLiteral("edtRebate"), 14, this);
    edtRebate->setMaximumWidth(90);
    entry->addWidget(edtRebate);
    entry->addWidget(new QLabel(QStringLiteral("售价 [F9]："), this));
    edtPrice = entryEdit(QStringLiteral("edtPrice"), 14, this);
    edtPrice->setMaximumWidth(110);
    entry->addWidget(edtPrice);
    root->addLayout(entry);

    // The grid only displays; the lines are changed by the form's own calls on the model, and the
    // grid never takes focus, so scanned codes always reach the entry fields.
    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->model()->setFields(PosLineFields());
    DBGridEh1->setColumns({
        TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")).count(QStringLiteral("0条记录")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")).withWidth(260),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
        TGridColumn(QStringLiteral("goodsprice"), QStringLiteral("原价"), QStringLiteral("#0.00")).money(),
        TGridColumn(QStringLiteral("rebate"), QStringLiteral("折扣"), QStringLiteral("0.00")).number(),
        TGridColumn(QStringLiteral("reprice"), QStringLiteral("售价"), QStringLiteral("#0.00")).money(),
        TGridColumn(QStringLiteral("num"), QStringLiteral("数量"), QStringLiteral("#0.###")).number().sum(),
        TGridColumn(QStringLiteral("nmoney"), QStringLiteral("金额"), QStringLiteral("#0.00")).money().sum(),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("促销")).withWidth(160),
    });
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSortable(false);
    DBGridEh1->setFilterByF3(false);
    DBGridEh1->setFocusPolicy(Qt::NoFocus);
    DBGridEh1->view()->setFocusPolicy(Qt::NoFocus);
    root->addWidget(DBGridEh1, 1);

    lblLast = new QLabel(this);
    lblLast->setObjectName(QStringLiteral("lblLast"));
    root->addWidget(lblLast);
    lblLink = bigLabel(QStringLiteral("lblLink"), 14, QStringLiteral("#c00000"), this);
    lblLink->hide();
    root->addWidget(lblLink);
    auto *hints = new QLabel(KeyHints, this);
    hints->setObjectName(QStringLiteral("lblKeys"));
    hints->setWordWrap(true);
    hints->setStyleSheet(QStringLiteral("color:#003399;"));
    root->addWidget(hints);

    popGoods = new TlumPopDBGrid(this);
    popGoods->setPopWidth(680);
    popGoods->setPopHeight(250);
    popGoods->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格")),
                          TGridColumn(QStringLiteral("price"), QStringLiteral("售价"), QStringLiteral("#0.00")).money(),
                          TGridColumn(QStringLiteral("storagecount"), QStringLiteral("库存"), QStringLiteral("#0.##"))});

    // Every key pressed in these fields passes through eventFilter first, which gives the F-keys
    // the same meaning in whichever field has the focus.
    for (QWidget *w : {static_cast<QWidget *>(edtEntry), static_cast<QWidget *>(edtQty),
                       static_cast<QWidget *>(edtRebate), static_cast<QWidget *>(edtPrice),
                       static_cast<QWidget *>(edtMember),
                       static_cast<QWidget *>(cbStaff)})
        w->installEventFilter(this);
    // Any edit of a line's values redraws the total, the count and the customer display.
    connect(DBGridEh1->model(), &TGridModel::valueChanged, this, [this] { refresh(); });
    // The scanner types into whatever has the focus: the counter itself hands it to the code field.
    setFocusProxy(edtEntry);
    // A change of link state means counterDb() may now be a different source, so the cached
    // promotions are dropped and read again on the next price.
    FLink = new TCounterLink(this);
    connect(FLink, &TCounterLink::stateChanged, this, [this] {
        FPromos.invalidate();
        showLinkState();
    });
    refresh();
}

TDBOperator &TPosSaleFrm::counterDb()
{
    return FLink->db();
}

// A DbError is passed on unchanged unless the link's noticeFailure() returns true; in that case
// work runs a second time, and an error from that second run goes to GuardSlot. The work must
// therefore give the same result when repeated, which is why entryEntered and loadStaff reset
// their state at the start of the lambda.
template <typename F>
bool TPosSaleFrm::guardCounter(F &&work)
{
    return GuardSlot(this, [&] {
        try {
            work();
        } catch (const DbError &) {
            if (!FLink->noticeFailure())
                throw;
            work();
        }
    });
}

// The sales waiting in the outbox, with the server's reason for those it refused: nothing is
// dropped silently, the operator sees what still has to be settled with the back office.
void TPosSaleFrm::showOutbox()
{
    // Without a link there is no outbox, so F11 only returns focus to the code field.
    if (!FLink->enabled()) {
        focusEntry();
        return;
    }
    GuardSlot(this, [&] {
        const QList<TOutboxSaleRow> rows = OutboxSales(FLink->outbox());
        if (rows.isEmpty()) {
            ShowInfo(this, QStringLiteral("没有待上传的离线单据。"));
            return;
        }
        QStringList text;
        for (const TOutboxSaleRow &r : rows)
            text << QStringLiteral("%1  %2  %3  %4").arg(r.TransCode, r.TransDate, r.BillMoney.toFixed(2),
                                                         r.Reason.isEmpty() ? QStringLiteral("待上传") : QStringLiteral("服务器拒收：") + r.Reason);
        ShowInfo(this, QStringLiteral("离线单据 %1 张：\n").arg(rows.size()) + text.join(u'\n'));
    });
    focusEntry();
}

// An empty status text means nothing to report: the label hides, the title reverts to FTitle and
// the status bar message is cleared.
void TPosSaleFrm::showLinkState()
{
    const QString text = FLink->statusText();
    lblLink->setText(text);
    lblLink->setVisible(!text.isEmpty());
    // A counter in a window of its own says it in its title too, where it is seen from afar.
    if (!FTitle.isEmpty())
        setWindowTitle(text.isEmpty() ? FTitle : FTitle + QStringLiteral(" 【") + text + QStringLiteral("】"));
    // Inside the main window its status bar says it too.
    if (QStatusBar *bar = window()->findChild<QStatusBar *>()) {
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text);
    }
}

// FDisplay is created with this form as its counter, but it is deleted here explicitly.
TPosSaleFrm::~TPosSaleFrm()
{
    delete FDisplay;
}

void TPosSaleFrm::SetSettleFactory(TSettleFactory factory)
{
    settleFactory() = std::move(factory);
}

TGridModel *TPosSaleFrm::lines() const
{
    return DBGridEh1->model();
}

// Any line on the grid counts as an unsaved sale, because a stored sale is cleared straight away
// in settle().
bool TPosSaleFrm::holdsUnsavedSale() const
{
    return lines()->recordCount() > 0;
}

QString TPosSaleFrm::storageID() const
{
    return HostState().CurShopID;
}

// Runs at each show: it reloads settings, builds the title, fills the staff list and loads the
// walk-in member. The customer display is created only once, and only when the setting asks for
// it.
void TPosSaleFrm::FormShow()
{
    SysConf().LoadSet();
    const QString title = SysConf().PosTitle().isEmpty() ? QStringLiteral("前台销售") : SysConf().PosTitle();
    FTitle = title + QStringLiteral(" - 前台销售");
    setWindowTitle(FTitle);
    if (isWindow() && SysConf().PosFullScreen())
        setWindowState(windowState() | Qt::WindowMaximized);
    loadStaff();
    // The default member is read through guardCounter, so a server that is lost at startup
    // switches the counter to the outbox instead of failing.
    guardCounter([&] { setMember(DefaultMember(counterDb())); });
    if (SysConf().PosCustomerWindow() && !FDisplay) {
        FDisplay = new TCustomerDisplay(this);
        FDisplay->open();
    }
    showLinkState();
    refresh();
    focusEntry();
}

// The blank first entry means "no staff" and is added outside the guarded work. Inside it, entries
// from index 1 on are removed first, so a rerun after a lost server does not list the staff twice.
void TPosSaleFrm::loadStaff()
{
    cbStaff->clear();
    cbStaff->addItem(QString(), QString());
    guardCounter([&] {
        while (cbStaff->count() > 1)
            cbStaff->removeItem(1);
        const RowSet r = LoadCounterStaff(counterDb());
        for (int i = 0; i < r.count(); ++i)
            cbStaff->addItem(r.text(i, QStringLiteral("staffid")) + QStringLiteral(" ") + r.text(i, QStringLiteral("staffname")),
                             r.text(i, QStringLiteral("staffid")));
        const int def = cbStaff->findData(DefaultStaffID(counterDb()));
        // Index 0 is the blank entry; findData gives -1 when the default staff is not in the list,
        // and the blank is kept in that case.
        cbStaff->setCurrentIndex(def > 0 ? def : 0);
    });
}

void TPosSaleFrm::focusEntry()
{
    edtEntry->setFocus();
    edtEntry->selectAll();
}

// Falls back to the last line when the grid has no valid current row; with no lines it returns -1,
// which the quantity, rebate and price handlers check. Example: 3 lines and current row -1 gives
// 2.
int TPosSaleFrm::currentLine() const
{
    const int row = DBGridEh1->currentRow();
    if (row >= 0 && row < lines()->recordCount())
        return row;
    return lines()->recordCount() - 1;
}

// The total carries a leading minus in return mode, while the display is given the unsigned total.
void TPosSaleFrm::refresh()
{
    lblMode->setText(FReturn ? QStringLiteral("退货 [F7]") : QStringLiteral("销售 [F7]"));
    lblMode->setStyleSheet(FReturn ? QStringLiteral("color:#c00000;") : QStringLiteral("color:#006400;"));
    const Money total = PosLinesTotal(*lines());
    lblTotal->setText((FReturn ? QStringLiteral("-") : QString()) + total.toFixed(2));
    double qty = 0;
    for (int i = 0; i < lines()->recordCount(); ++i)
        qty += lines()->value(i, QStringLiteral("num")).toDouble();
    lblCount->setText(QStringLiteral("%1 行  共 %2 件").arg(lines()->recordCount()).arg(qty));
    // After a sale is stored, SetLastTransInfo sets FPaidShown and clearSale empties the lines.
    // This test keeps the paid and change figures on the display instead of a zero total, until
    // the next line resets the flag.
    if (FDisplay && !(FPaidShown && lines()->recordCount() == 0))
        FDisplay->showTotal(total);
}

// Replaces the customer and reprices the lines already entered. For each line it looks up the
// goods again and applies the new price to the unit whose GUinCode matches the line's guincode.
void TPosSaleFrm::setMember(const TPosMember &m)
{
    FMember = m;
    if (m.IsDef) {
        lblMember->setText(QStringLiteral("散客：%1").arg(m.MemName));
        edtMember->clear();
    } else {
        QString text = QStringLiteral("会员：%1 [%2]  %3  余额：%4  积分：%5")
                           .arg(m.MemName, m.MemID, m.LevelName, m.Balance.toFixed(2))
                           .arg(m.Integral);
        if (IsBirthday(m, QDate::currentDate()))
            text += QStringLiteral("  今天是会员生日！");
        if (SysConf().PosDspPlayMemMemo() && !m.Remark.isEmpty())
            text += QStringLiteral("  备注：") + m.Remark;
        lblMember->setText(text);
        edtMember->setText(m.MemID);
    }
    // The lines already rung up take the new customer's prices; what the cashier set by hand stays.
    for (int i = 0; i < lines()->recordCount(); ++i) {
        // Lines with a price or rebate set by hand keep it; only the other lines are repriced.
        if (lines()->value(i, QStringLiteral("byhand")).toInt() != 0)
            continue;
        const QList<TPosGoods> g = FindSaleGoods(counterDb(), lines()->text(i, QStringLiteral("goodsid")), storageID());
        for (const TPosGoods &u : g)
            if (u.GUinCode == lines()->text(i, QStringLiteral("guincode")))
                RepricePosLine(*lines(), i, priceOf(u), SysConf().CurrencyDecimal());
    }
    refresh();
}

bool TPosSaleFrm::event(QEvent *e)
{
    // Answers the main window's question about an unsaved sale by filling the event's result, and
    // swallows the event.
    if (e->type() == VonaUnsavedSaleQuery) {
        static_cast<TVonaEvent *>(e)->result = holdsUnsavedSale() ? VonaUnsavedSaleAnswer : 0;
        return true;
    }
    // Back from a message box, the settlement or another window: the next scan must land in the
    // code field, unless the cashier was sent to a field of the counter to correct it.
    if (e->type() == QEvent::WindowActivate && isVisible()) {
        const QWidget *f = window()->focusWidget();
        // The staff combo's popup list is a child of the combo, so focus inside it also counts as
        // correcting.
        const bool correcting = f && (f == edtQty || f == edtRebate || f == edtPrice || f == edtMember || f == cbStaff
                                      || cbStaff->isAncestorOf(f));
        if (!correcting)
            focusEntry();
    }
    return TBaseForm::event(e);
}

bool TPosSaleFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The counter's keys stay on the counter: F10 pressed in the settlement dialog must not
    // clear the sale underneath it.
    if (event->type() == QEvent::KeyPress && isOwnWidget(watched) && handleKey(static_cast<QKeyEvent *>(event)->key(), watched))
        return true;
    return TBaseForm::eventFilter(watched, event);
}

// The F-keys are handled the same in every watched field; only after them do Enter, Escape and the
// arrows depend on the field. Returning true stops the key from reaching the field.
bool TPosSaleFrm::handleKey(int key, QObject *watched)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (key) {
    case Qt::Key_F2:
        edtQty->setText(QString::number(lines()->value(currentLine(), QStringLiteral("num")).toDouble()));
        edtQty->setFocus();
        edtQty->selectAll();
        return true;
    case Qt::Key_F3:
        edtRebate->setText(QString::number(lines()->value(currentLine(), QStringLiteral("rebate")).toDouble()));
        edtRebate->setFocus();
        edtRebate->selectAll();
        return true;
    case Qt::Key_F9:
        edtPrice->setText(lines()->money(currentLine(), QStringLiteral("reprice")).toFixed(2));
        edtPrice->setFocus();
        edtPrice->selectAll();
        return true;
    case Qt::Key_F4:
        deleteLine();
        return true;
    case Qt::Key_F5:
        settle();
        return true;
    case Qt::Key_F6:
        edtMember->setFocus();
        edtMember->selectAll();
        return true;
    case Qt::Key_F7:
        toggleReturn();
        return true;
    case Qt::Key_F8:
        cbStaff->setFocus();
        cbStaff->showPopup();
        return true;
    case Qt::Key_F11:
        showOutbox();
        return true;
    case Qt::Key_F10:
        clearSale(true);
        return true;
    case Qt::Key_F12:
        openDrawer();
        return true;
    default:
        break;
    }
    if (watched == edtEntry) {
        if (enter) {
            entryEntered();
            return true;
        }
        // "+" settles only when the entry is empty, so a code or quantity typed with a plus sign
        // still reaches the field.
        if (key == Qt::Key_Plus && edtEntry->text().trimmed().isEmpty()) {
            settle();
            return true;
        }
        // Del removes a line only when nothing is typed; otherwise it edits the text as usual.
        if (key == Qt::Key_Delete && edtEntry->text().isEmpty()) {
            deleteLine();
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            moveRow(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        // The first Esc clears the typed code; with the field already empty, Esc goes on to the
        // base form.
        if (key == Qt::Key_Escape && !edtEntry->text().isEmpty()) {
            edtEntry->clear();
            return true;
        }
        return false;
    }
    // Esc in the other fields returns to the code field. In the staff combo it is left to the
    // combo itself.
    if (key == Qt::Key_Escape && watched != cbStaff) {
        focusEntry();
        return true;
    }
    if (enter && watched == edtQty) {
        qtyEntered();
        return true;
    }
    if (enter && watched == edtRebate) {
        rebateEntered();
        return true;
    }
    if (enter && watched == edtPrice) {
        priceEntered();
        return true;
    }
    if (enter && watched == edtMember) {
        memberEntered();
        return true;
    }
    if (enter && watched == cbStaff) {
        focusEntry();
        return true;
    }
    return false;
}

// Moves the selection and clamps it to the lines. Example: 3 lines, current row 0, Up gives -1,
// clamped to 0.
void TPosSaleFrm::moveRow(int step)
{
    const int n = lines()->recordCount();
    if (n == 0)
        return;
    DBGridEh1->setCurrentRow(qBound(0, currentLine() + step, n - 1));
}

void TPosSaleFrm::entryEntered()
{
    QString text = edtEntry->text().trimmed();
    if (text.isEmpty())
        return;
    double num = 1;
    const QString typed = text;
    guardCounter([&] {
        // Reset on each run, because guardCounter may run this lambda twice and the first run may
        // already have split off the quantity.
        text = typed;
        num = 1;
        // "3*6901234567890": three of the goods scanned after the star.
        const int star = text.indexOf(u'*');
        // Example: "3*6901234567890" gives num from ParseQuantity("3") and text "6901234567890".
        // "3*" alone adds nothing and leaves the entry as typed.
        if (star >= 0) {
            num = ParseQuantity(text.left(star));
            text = text.mid(star + 1).trimmed();
            if (text.isEmpty())
                return;
        }
        // A label from the scale carries its own weight or amount; a code it refuses adds nothing.
        if (star < 0) {
            // Scale labels are tried only when no star was given, so a typed quantity never mixes
            // with a weight read from a label.
            if (const auto scanned = FindScaleSaleGoods(counterDb(), text, SysConf().ScaleLayouts(), storageID())) {
                addScaleGoods(scanned->orThrow());
                edtEntry->clear();
                return;
            }
        }
        const QList<TPosGoods> found = FindSaleGoods(counterDb(), text, storageID());
        if (found.isEmpty()) {
            ShowError(this, QStringLiteral("没有找到商品“%1”！").arg(text));
            focusEntry();
            return;
        }
        int chosen = 0;
        // Several matches, for example one code sold in more than one unit, are offered in a
        // pop-down list priced for the current member. A negative choice means cancel.
        if (found.size() > 1) {
            TGridModel pick;
            pick.setFields({QStringLiteral("goodsid"), QStringLiteral("goodsname"), QStringLiteral("barcode"),
                            QStringLiteral("unit"), QStringLiteral("spec"), QStringLiteral("price"),
                            QStringLiteral("storagecount")});
            pick.setColumns(popGoods->columns());
            for (const TPosGoods &g : found)
                pick.appendRow({{QStringLiteral("goodsid"), g.GoodsID}, {QStringLiteral("goodsname"), g.GoodsName},
                                {QStringLiteral("barcode"), g.BarCode}, {QStringLiteral("unit"), g.Unit},
                                {QStringLiteral("spec"), g.Spec},
                                {QStringLiteral("price"), QVariant::fromValue(priceOf(g).Price)},
                                {QStringLiteral("storagecount"), g.StorageCount}});
            chosen = popGoods->DropDown(edtEntry, &pick);
            if (chosen < 0) {
                focusEntry();
                return;
            }
        }
        addGoods(found[chosen], num);
        edtEntry->clear();
    });
    focusEntry();
}

void TPosSaleFrm::addGoods(const TPosGoods &goods, double num)
{
    // The stock check applies to sales only, never to returns. It tests what PosGoodsQuantity
    // counts for the goods plus num times CRates. Example: 2 counted and one unit with CRates 12
    // gives 14.
    if (!FReturn)
        CheckSaleStock(goods, PosGoodsQuantity(*lines(), goods.GoodsID) + num * goods.CRates,
                       SysConf().AllowZeroStorageSale());
    // Whether the same goods merge into an existing line depends on PosMergeSameGoods; the row
    // returned is selected and shown to the customer.
    const int row = AddPosLine(*lines(), goods, priceOf(goods), num, SysConf().PosMergeSameGoods(),
                               SysConf().CurrencyDecimal());
    DBGridEh1->setCurrentRow(row);
    refresh();
    showLineOnDisplay(row);
}

void TPosSaleFrm::addScaleGoods(const TPosScaleGoods &scanned)
{
    // The line is built first in a throwaway model to learn its factnum from the label, so the
    // stock check runs before the sale's own lines change.
    TGridModel probe;
    probe.setFields(PosLineFields());
    const int p = AddScaleLine(probe, scanned.Goods, priceOf(scanned.Goods), scanned.Read, SysConf().CurrencyDecimal());
    if (!FReturn)
        CheckSaleStock(scanned.Goods,
                       PosGoodsQuantity(*lines(), scanned.Goods.GoodsID) + probe.value(p, QStringLiteral("factnum")).toDouble(),
                       SysConf().AllowZeroStorageSale());
    const int row = AddScaleLine(*lines(), scanned.Goods, priceOf(scanned.Goods), scanned.Read, SysConf().CurrencyDecimal());
    DBGridEh1->setCurrentRow(row);
    refresh();
    showLineOnDisplay(row);
}

// The flag is cleared even with no display open, so a display opened later starts from the sale's
// total.
void TPosSaleFrm::showLineOnDisplay(int row)
{
    FPaidShown = false;
    if (!FDisplay || row < 0 || row >= lines()->recordCount())
        return;
    FDisplay->showLine(lines()->text(row, QStringLiteral("goodsname")), lines()->value(row, QStringLiteral("num")).toDouble(),
                       lines()->text(row, QStringLiteral("unit")), lines()->money(row, QStringLiteral("reprice")),
                       lines()->money(row, QStringLiteral("nmoney")), PosLinesTotal(*lines()));
}

void TPosSaleFrm::openDrawer()
{
    // Without the OpenDrawer right the drawer is never tried. OpenCashDrawer returns a reason only
    // when it failed.
    if (!OperatorHasRight(CommandId::OpenDrawer)) {
        ShowError(this, QStringLiteral("您没有打开钱箱的权限！"));
    } else if (const auto why = OpenCashDrawer(SysConf())) {
        ShowError(this, QStringLiteral("钱箱没有打开：%1").arg(*why));
    }
    focusEntry();
}

void TPosSaleFrm::qtyEntered()
{
    const int row = currentLine();
    if (row < 0) {
        focusEntry();
        return;
    }
    const bool done = guardCounter([&] {
        // The quantity is rounded to the configured decimals before the test, so a value that
        // rounds to 0 is refused like a negative one.
        const double num = RoundDecimals(SysConf().AmountDecimal(), ParseQuantity(edtQty->text()));
        if (num <= 0)
            throw TRefused(QStringLiteral("数量“%1”不正确，请输入大于0的数字！").arg(edtQty->text().trimmed()));
        if (!FReturn) {
            // The goods' name, stock flag and current stock are filled from the line and read
            // fresh from the database, which is all the stock check is given. The line's CRates
            // converts the new quantity to the unit the stock check counts in.
            TPosGoods g;
            g.GoodsName = lines()->text(row, QStringLiteral("goodsname"));
            const QString gid = lines()->text(row, QStringLiteral("goodsid"));
            g.IsStorage = IsStorageGoods(counterDb(), gid);
            g.StorageCount = GoodsStock(counterDb(), gid, storageID());
            CheckSaleStock(g, PosGoodsQuantity(*lines(), gid, row) + num * lines()->value(row, QStringLiteral("CRates")).toDouble(),
                           SysConf().AllowZeroStorageSale());
        }
        SetPosLineQuantity(*lines(), row, num, SysConf().CurrencyDecimal());
        edtQty->clear();
        refresh();
        focusEntry();
    });
    // On failure the typed quantity stays selected in its field for the cashier to correct.
    if (!done) {
        edtQty->setFocus();
        edtQty->selectAll();
    }
}

void TPosSaleFrm::rebateEntered()
{
    const int row = currentLine();
    if (row < 0) {
        focusEntry();
        return;
    }
    // Rebate and price touch only the lines, not the database, so plain GuardSlot is used without
    // the offline rerun.
    const bool done = GuardSlot(this, [&] {
        SetPosLineRebateByHand(*lines(), row, ParseRebate(edtRebate->text()), SysConf().CurrencyDecimal());
        edtRebate->clear();
        refresh();
        focusEntry();
    });
    if (!done) {
        edtRebate->setFocus();
        edtRebate->selectAll();
    }
}

void TPosSaleFrm::priceEntered()
{
    const int row = currentLine();
    if (row < 0) {
        focusEntry();
        return;
    }
    const bool done = GuardSlot(this, [&] {
        SetPosLinePriceByHand(*lines(), row, ParsePrice(edtPrice->text()), SysConf().CurrencyDecimal());
        edtPrice->clear();
        refresh();
        focusEntry();
    });
    if (!done) {
        edtPrice->setFocus();
        edtPrice->selectAll();
    }
}

// The same moment is used to pick the promotion rules and to price the goods, so a rule cannot
// change between the two steps.
TLinePrice TPosSaleFrm::priceOf(const TPosGoods &goods)
{
    const QDateTime now = QDateTime::currentDateTime();
    return PosLinePrice(FPromos.rules(counterDb(), now), goods, FMember, now);
}

void TPosSaleFrm::memberEntered()
{
    const bool done = guardCounter([&] {
        setMember(FindMember(counterDb(), edtMember->text()));
        // The arrears hint is shown only for a real member, only when configured, and only when
        // the amount owed is above zero.
        if (!FMember.IsDef && SysConf().PosMemArrearsHint()) {
            const Money owed = CustomerArrears(counterDb(), FMember.MemID);
            if (owed > Money())
                ShowInfo(this, QStringLiteral("该会员尚有欠款 %1 元。").arg(owed.toFixed(2)));
        }
        focusEntry();
    });
    if (!done) {
        edtMember->setFocus();
        edtMember->selectAll();
    }
}

// After a delete, the selection stays at the same index, or moves to the new last line when the
// last line was removed.
void TPosSaleFrm::deleteLine()
{
    const int row = currentLine();
    if (row >= 0) {
        lines()->deleteRow(row);
        if (lines()->recordCount() > 0)
            DBGridEh1->setCurrentRow(qMin(row, lines()->recordCount() - 1));
    }
    refresh();
    focusEntry();
}

// Empties the sale, goes back to sale mode and reloads the walk-in member. The question is asked
// only when lines exist and ask is true; settle() passes false after a stored sale.
void TPosSaleFrm::clearSale(bool ask)
{
    if (ask && holdsUnsavedSale() && !AskYesNo(this, QStringLiteral("确定要清除本单的所有商品吗？"))) {
        focusEntry();
        return;
    }
    lines()->clearRows();
    FReturn = false;
    // Each sale starts from the promotions as they stand now.
    FPromos.invalidate();
    try {
        // A database error here is swallowed, so clearing the sale always completes.
        setMember(DefaultMember(counterDb()));
    } catch (const std::exception &) {
        // the walk-in member stays as it was; it was reported when the counter opened
    }
    refresh();
    focusEntry();
}

void TPosSaleFrm::toggleReturn()
{
    FReturn = !FReturn;
    refresh();
    focusEntry();
}

// The customer display is given bill minus discount as the total due. Example: bill 100, discount
// 5, tendered 100, change 5 shows 95 due and 5 change.
void TPosSaleFrm::SetLastTransInfo(double bill, double discount, double tendered, double change)
{
    lblLast->setText(QStringLiteral("上一单：应收 %1   优惠 %2   实收 %3   找零 %4")
                         .arg(amount(bill), amount(discount), amount(tendered), amount(change)));
    if (FDisplay) {
        FDisplay->showPayment(Money::fromDouble(bill - discount), Money::fromDouble(tendered), Money::fromDouble(change));
        FPaidShown = true;
    }
}

// Checks that there are lines and, when the settings require it, a staff member, before any dialog
// is made.
void TPosSaleFrm::settle()
{
    if (!holdsUnsavedSale()) {
        ShowError(this, QStringLiteral("没有要结帐的商品！"));
        focusEntry();
        return;
    }
    const QString staff = cbStaff->currentData().toString();
    if (SysConf().PosMustStaff() && staff.isEmpty()) {
        ShowError(this, QStringLiteral("请选择营业员！"));
        cbStaff->setFocus();
        return;
    }
    // The dialog is owned here and deleted on every return path. The factory takes precedence over
    // the module table.
    std::unique_ptr<QDialog> dlg(settleFactory() ? settleFactory()(this)
                                                 : CreateModuleForm(QStringLiteral("结帐"), QStringLiteral("TTradeSettleFrm"), this));
    if (!dlg) {
        ShowError(this, QStringLiteral("没有找到结帐模块，不能结帐！"));
        focusEntry();
        return;
    }
    // A return is passed as ReckonType 1 and Tag -1; a sale is passed as 0 and 1.
    dlg->setProperty("ReckonType", FReturn ? 1 : 0);
    dlg->setProperty("Tag", FReturn ? -1 : 1);
    // The dialog receives the live lines model and this form as objects, not copies of their data.
    dlg->setProperty("MemTableEh", QVariant::fromValue<QObject *>(lines()));
    dlg->setProperty("BillNo", QString());
    dlg->setProperty("BillMoney", QVariant::fromValue(PosLinesTotal(*lines())));
    dlg->setProperty("StorageID", storageID());
    dlg->setProperty("CSID", FMember.MemID);
    dlg->setProperty("StaffID", staff);
    dlg->setProperty("TransDate", NowText());
    dlg->setProperty("TransRemark", QString());
    dlg->setProperty("SetLastTransInfo", QVariant::fromValue<QObject *>(this));
    dlg->setProperty("bDefMem", FMember.IsDef ? 1 : 0);
    dlg->setProperty("iBirthday", IsBirthday(FMember, QDate::currentDate()) ? 1 : 0);
    dlg->setProperty("CurIntegral", FMember.Integral);
    dlg->setProperty("MemName", FMember.MemName);
    dlg->setProperty("MemType", FMember.LevelName);
    dlg->setProperty("iPrintStyle", SysConf().PosPrintStyle());
    dlg->setProperty("Balance", QVariant::fromValue(FMember.IsDef ? Money() : FMember.Balance));
    dlg->setProperty("PosComputer", QSysInfo::machineHostName());
    dlg->setProperty("iMode", 0);
    dlg->setProperty("OutboxConnection", FLink->outboxConnection());
    dlg->setProperty("Offline", FLink->offline());
    // A result of 1 means the sale was stored. Offline is read before the dialog is destroyed, and
    // the link is told whether the sale went to the outbox.
    if (dlg->exec() == 1) {
        const bool offline = dlg->property("Offline").toBool();
        dlg.reset();
        if (FLink->enabled())
            FLink->saleStored(offline);
        clearSale(false);
        return;
    }
    // The server went away while the dialog was open: the next try goes to the outbox.
    if (dlg->property("Offline").toBool())
        FLink->goOffline();
    focusEntry();
}

// Closing by reject is refused while lines exist, unless a close event already in progress set
// FClosing.
void TPosSaleFrm::reject()
{
    if (holdsUnsavedSale() && !FClosing) {
        ShowError(this, QStringLiteral("本单还有商品没有结帐，请先结帐或按F10清除！"));
        focusEntry();
        return;
    }
    TBaseForm::reject();
}

// The cashier's own close (the title bar) keeps a sale that is not stored; a close asked by the
// program (the re-login) always goes through.
void TPosSaleFrm::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous() && holdsUnsavedSale()) {
        event->ignore();
        ShowError(this, QStringLiteral("本单还有商品没有结帐，请先结帐或按F10清除！"));
        return;
    }
    // Set only for the length of the base close, so a reject it triggers passes the unsaved-sale
    // test.
    FClosing = true;
    TBaseForm::closeEvent(event);
    FClosing = false;
}
