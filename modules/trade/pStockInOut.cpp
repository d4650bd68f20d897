/*
 * Enters a purchase-in or purchase-return document and hands it to a settlement dialog for
 * storing. Goods reach the line table in one of two ways: typed in the entry row (name and Enter
 * to lookupGoods, then takeGoods, unitChanged and addToList), or picked in TSelGoodsFrm, which
 * returns them through AppendRecord. Both end in appendLine. Every value set in the line table
 * comes back through valueChanged to lineChanged, which refuses bad prices and quantities and
 * keeps amount and fact quantity in step. save validates, drops blank rows and opens the dialog
 * made by the shared settle factory, or the module form when none is set. The factory and the
 * print flag are file-wide, shared by every open form.
 */
#include "pStockInOut.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PopDBGrid.h"
#include "Report.h"
#include "StockRules.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pModuleForms.h"
#include "pModuleTable.h"
#include "pSelGoods.h"
#include "pWorkContext.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStyle>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString F_GoodsID = QStringLiteral("goodsid");
const QString F_Price = QStringLiteral("goodsprice");
const QString F_InPrice = QStringLiteral("inprice");
const QString F_Num = QStringLiteral("num");
// Units per line unit; a null value is read as 1 everywhere below.
const QString F_Rates = QStringLiteral("CRates");
const QString F_Gift = QStringLiteral("iszs");
const QString F_Money = QStringLiteral("nmoney");
// The quantity in base units, filled by FactQuantity from the quantity and the rate.
const QString F_Fact = QStringLiteral("factnum");

// TradeDesk's print flag: what the last settlement asked for.
bool g_printFlag = false;

// One factory for the whole program, empty until SetSettleFactory fills it; save falls back to the
// module form when it is empty.
TStockFrm::TSettleFactory &settleFactory()
{
    static TStockFrm::TSettleFactory factory;
    return factory;
}

// Used as the storage of every line and of the settlement; "001" stands in when the host has no
// current shop.
QString ShopID()
{
    return HostState().CurShopID.isEmpty() ? QStringLiteral("001") : HostState().CurShopID;
}

} // namespace

// ---- Line table -----------------------------------------------------------------------

// The last accepted quantity of a line: a refused change is put back from it.
const QString F_LastNum = QStringLiteral("lastnum");

// The fields the line table is given, grid columns or not; lastnum is here only so lineChanged can
// put back a refused quantity.
QStringList StockLineFields()
{
    return {F_GoodsID, QStringLiteral("goodsname"), QStringLiteral("unit"), QStringLiteral("spec"),
            QStringLiteral("barcode"), QStringLiteral("guincode"), F_Price, F_InPrice, F_Num, F_Rates, F_Gift,
            QStringLiteral("costprice"), QStringLiteral("storageid"), QStringLiteral("remark"), F_Money, F_Fact,
            F_LastNum};
}

// Reacts to one changed cell. The setValue calls below emit valueChanged again and so re-enter
// here; FFollowing turns those nested calls away, and the scope guard clears it on every way out.
// Gift, price and quantity edits are checked first; a rate change goes straight to the
// recalculation, and any other field returns untouched. Example: quantity 3 at price 2.50 with
// rate 12 gives amount LineAmount(3, 2.50) and fact quantity FactQuantity(3, 12).
void TStockFrm::lineChanged(int row, const QString &field)
{
    if (FFollowing || row < 0 || row >= MemTableEh1->recordCount())
        return;
    FFollowing = true;
    const auto done = qScopeGuard([this] { FFollowing = false; });
    TGridModel *t = MemTableEh1;
    auto is = [&field](const QString &f) { return field.compare(f, Qt::CaseInsensitive) == 0; };
    if (is(F_Gift)) {
        // A gift costs nothing; taking the mark off brings back the price last typed.
        const bool gift = t->value(row, F_Gift).toInt() != 0;
        t->setValue(row, F_Price, QVariant::fromValue(gift ? Money() : t->money(row, F_InPrice)));
    } else if (is(F_Price)) {
        // inprice holds the last accepted price, so a refusal or a cleared gift mark can bring it
        // back.
        const auto p = ParsePrice(t->value(row, F_Price));
        if (!p) // a negative or missing price is refused: the last one stays
            t->setValue(row, F_Price, QVariant::fromValue(t->value(row, F_Gift).toInt() ? Money() : t->money(row, F_InPrice)));
        else if (t->value(row, F_Gift).toInt() == 0)
            t->setValue(row, F_InPrice, QVariant::fromValue(*p));
    } else if (is(F_Num)) {
        // A quantity ParseQuantity refuses becomes the last accepted one; e.g. with lastnum 3 the
        // cell goes back to 3.
        const auto q = ParseQuantity(t->value(row, F_Num));
        t->setValue(row, F_Num, q ? *q : t->value(row, F_LastNum).toDouble());
        // Updated only after the check, so lastnum always holds a quantity that passed.
        t->setValue(row, F_LastNum, t->value(row, F_Num));
    } else if (!is(F_Rates)) {
        return;
    }
    const double num = t->value(row, F_Num).toDouble();
    const QVariant rates = t->value(row, F_Rates);
    t->setValue(row, F_Money, QVariant::fromValue(LineAmount(num, t->money(row, F_Price))));
    // A null rate counts as 1, so such a line's fact quantity comes from its quantity alone.
    t->setValue(row, F_Fact, FactQuantity(num, rates.isNull() ? 1.0 : rates.toDouble()));
}

// Every new line, typed or picked, comes through here.
void TStockFrm::appendLine(const QVariantMap &values)
{
    const int row = MemTableEh1->appendRow(values);
    // Seeded before the check so a refused first quantity has something to fall back to.
    MemTableEh1->setValue(row, F_LastNum, MemTableEh1->value(row, F_Num));
    // Runs the quantity path once, which also fills the amount and fact quantity of the new row.
    lineChanged(row, F_Num);
}

// ---- Form -----------------------------------------------------------------------------

TStockFrm::TStockFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(900, 620);

    buildToolbar();
    // The header comes before the entry row: buildEntry's tab order refers to the supplier, staff,
    // date and remark boxes made here.
    QGroupBox *head = buildHeader();
    QGroupBox *entry = buildEntry();
    QGroupBox *linesBox = buildLines();
    auto *root = new QVBoxLayout(this);
    root->setMenuBar(ToolBar);
    root->addWidget(lblTitle);
    root->addWidget(head);
    root->addWidget(entry);
    root->addWidget(linesBox, 1);
    // Needs the grid, the entry edits and the actions built above, so it comes last.
    wireCommands();

    // Run under GuardSlot, so a database failure here does not end the construction of the form.
    GuardSlot(this, [&] {
        loadSuppliers();
        loadStaff();
    });
}

void TStockFrm::buildToolbar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adding a supplier or a goods item here is the same as adding it in its own list: the
    // operator needs that list's command and its "添加".
    actAddSupplier = AddToolCommand(ToolBar, {QStringLiteral("添加供货商[F8]"), "actAddSupplier", {105, 110}, Qt::Key_F8},
                                    [this] { addSupplier(); });
    actAddGoods = AddToolCommand(ToolBar, {QStringLiteral("添加商品[F9]"), "actAddGoods", {102, 110}, Qt::Key_F9},
                                 [this] { addGoods(); });
    // A new store has nobody to put down as handling the document: the clerk adds one here
    // instead of throwing the lines away.
    actAddStaff = AddToolCommand(ToolBar, {QStringLiteral("添加经办人[F7]"), "actAddStaff", {104, 110}, Qt::Key_F7},
                                 [this] { addStaff(); });
    // No handler here: wireCommands connects it through ConnectBusy.
    actSave = AddToolCommand(ToolBar, {QStringLiteral("保存单据[F5]"), "actSave", {}, Qt::Key_F5});
    ToolBar->addSeparator();
    actPreview = AddToolCommand(ToolBar, {QStringLiteral("预览单据"), "actPreview"});
    actDesign = AddToolCommand(ToolBar, {QStringLiteral("设计报表"), "actDesign", {217}}, [this] { design(); });
    ToolBar->addSeparator();
    // Connected to reject in wireCommands, so closing asks first when lines remain.
    actClose = AddToolCommand(ToolBar, {QStringLiteral("关闭窗口"), "actClose"});
}

// The title and the document's header: supplier, staff, date, code and remark.
QGroupBox *TStockFrm::buildHeader()
{
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont tf = lblTitle->font();
    tf.setPointSize(tf.pointSize() + 8);
    tf.setBold(true);
    lblTitle->setFont(tf);

    auto *head = new QGroupBox(QStringLiteral("单据信息"), this);
    DBL_Supplier = new TLookupCombo(head);
    DBL_Supplier->setObjectName(QStringLiteral("DBL_Supplier"));
    DBL_Supplier->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("供货商"));
    DBL_Staff = new TLookupCombo(head);
    DBL_Staff->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("经办人"));
    DBL_Staff->setObjectName(QStringLiteral("DBL_Staff"));
    // Sized for a name, not for the empty list a new store starts with.
    DBL_Staff->setMinimumContentsLength(8);
    DBL_Staff->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dtpDate = new QDateEdit(head);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    txtNo = new QLineEdit(head);
    txtNo->setObjectName(QStringLiteral("txtNo"));
    // Filled only by newCode; the clerk never types a document number.
    txtNo->setReadOnly(true);
    txtNo->setFocusPolicy(Qt::NoFocus);
    txtRemark = new QLineEdit(head);
    txtRemark->setObjectName(QStringLiteral("txtRemark"));
    auto *hl = new QGridLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("供 货 商："), head), 0, 0);
    hl->addWidget(DBL_Supplier, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("经 办 人："), head), 0, 2);
    hl->addWidget(DBL_Staff, 0, 3);
    hl->addWidget(new QLabel(QStringLiteral("开单日期："), head), 0, 4);
    hl->addWidget(dtpDate, 0, 5);
    hl->addWidget(new QLabel(QStringLiteral("单据编号："), head), 1, 0);
    hl->addWidget(txtNo, 1, 1);
    hl->addWidget(new QLabel(QStringLiteral("备注信息："), head), 1, 2);
    hl->addWidget(txtRemark, 1, 3, 1, 3);
    return head;
}

// The entry row: goods, unit, price and quantity, added to the lines with Enter.
QGroupBox *TStockFrm::buildEntry()
{
    auto *entry = new QGroupBox(QStringLiteral("商品信息(说明：F3：打开窗口选择对话框、F4：参考进价、F6：数量)"), this);
    entryGroup = entry;
    // Makes the boxes that takeGoods fills and the user only reads; NoFocus keeps them out of the
    // Enter and Tab walk.
    auto readOnlyEdit = [entry](const char *name) {
        auto *e = new QLineEdit(entry);
        e->setObjectName(QLatin1StringView(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    txtGoodsID = readOnlyEdit("txtGoodsID");
    txtGoodsName = new QLineEdit(entry);
    txtGoodsName->setObjectName(QStringLiteral("txtGoodsName"));
    // Marks the two edits whose Enter this form's eventFilter takes over: lookup here, add on the
    // quantity box.
    txtGoodsName->setProperty("ownEnter", true);
    // Uppercases as the user types and puts the cursor back where it was; textEdited is not
    // emitted by setText, so this does not call itself.
    connect(txtGoodsName, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString up = t.toUpper();
        if (up != t) {
            const int pos = txtGoodsName->cursorPosition();
            txtGoodsName->setText(up);
            txtGoodsName->setCursorPosition(pos);
        }
    });
    // A button inside the name box that opens the goods picker (openPicker).
    QAction *pick = txtGoodsName->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                            QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actPickGoods"));
    pick->setToolTip(QStringLiteral("选择商品"));
    txtBarcode = readOnlyEdit("txtBarcode");
    txtSpec = readOnlyEdit("txtSpec");
    DBL_Unit = new QComboBox(entry);
    DBL_Unit->setObjectName(QStringLiteral("DBL_Unit"));
    DBL_Unit->view()->setMinimumWidth(250);
    ceInprice = new TMoneyEdit(entry);
    ceInprice->setObjectName(QStringLiteral("ceInprice"));
    ceInprice->setAllowNegative(false);
    cneStorage = new TNumberEdit(entry);
    cneStorage->setObjectName(QStringLiteral("cneStorage"));
    cneStorage->setReadOnly(true);
    cneStorage->setFocusPolicy(Qt::NoFocus);
    // Four decimals, shown without trailing zeros, as for the quantity below.
    cneStorage->setDecimals(4);
    cneStorage->setDisplayFormat(QStringLiteral("0.####"));
    cneAmount = new TNumberEdit(entry);
    cneAmount->setObjectName(QStringLiteral("cneAmount"));
    cneAmount->setAllowNegative(false);
    cneAmount->setDecimals(4);
    cneAmount->setDisplayFormat(QStringLiteral("0.####"));
    // Each new goods item starts at a quantity of 1; clearEntry and takeGoods reset it to that.
    cneAmount->setValue(1);
    cneAmount->setProperty("ownEnter", true);
    btnAdd = new QPushButton(QStringLiteral("添加到列表"), entry);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("从列表删除"), entry);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *el = new QGridLayout(entry);
    el->addWidget(new QLabel(QStringLiteral("商品编号："), entry), 0, 0);
    el->addWidget(txtGoodsID, 0, 1);
    el->addWidget(new QLabel(QStringLiteral("商品名称："), entry), 0, 2);
    el->addWidget(txtGoodsName, 0, 3);
    el->addWidget(new QLabel(QStringLiteral("商品条码："), entry), 0, 4);
    el->addWidget(txtBarcode, 0, 5);
    el->addWidget(new QLabel(QStringLiteral("规格型号："), entry), 0, 6);
    el->addWidget(txtSpec, 0, 7);
    el->addWidget(new QLabel(QStringLiteral("单位："), entry), 1, 0);
    el->addWidget(DBL_Unit, 1, 1);
    el->addWidget(new QLabel(QStringLiteral("进价："), entry), 1, 2);
    el->addWidget(ceInprice, 1, 3);
    el->addWidget(new QLabel(QStringLiteral("当前库存："), entry), 1, 4);
    el->addWidget(cneStorage, 1, 5);
    el->addWidget(new QLabel(QStringLiteral("数量："), entry), 1, 6);
    el->addWidget(cneAmount, 1, 7);
    auto *bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(btnAdd);
    bl->addWidget(btnDelete);
    el->addLayout(bl, 2, 0, 1, 8);
    // Enter walks name -> unit -> price -> quantity; the read-only boxes are skipped.
    setTabOrder(DBL_Supplier, DBL_Staff);
    setTabOrder(DBL_Staff, dtpDate);
    setTabOrder(dtpDate, txtRemark);
    setTabOrder(txtRemark, txtGoodsName);
    setTabOrder(txtGoodsName, DBL_Unit);
    setTabOrder(DBL_Unit, ceInprice);
    setTabOrder(ceInprice, cneAmount);
    setTabOrder(cneAmount, btnAdd);
    connect(pick, &QAction::triggered, this, &TStockFrm::openPicker);
    return entry;
}

QGroupBox *TStockFrm::buildLines()
{
    auto *linesBox = new QGroupBox(QStringLiteral("商品列表(按“DEL”删除选择记录)"), this);
    DBGridEh1 = new TDataGrid(linesBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Only the gift mark, price and quantity take edits; their changes reach lineChanged through
    // the model's valueChanged.
    DBGridEh1->setColumns({
        TGridColumn(F_GoodsID, QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
        TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品条码")),
        TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")).centred(),
        TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
        TGridColumn(F_Gift, QStringLiteral("赠品"))
            .picks({{0, QStringLiteral("否")}, {1, QStringLiteral("是")}})
            .editable()
            .centred(),
        TGridColumn(F_Price, QStringLiteral("进价"), QStringLiteral("￥0.00")).money().editable(),
        TGridColumn(F_Num, QStringLiteral("数量")).number().editable().sum(),
        TGridColumn(F_Money, QStringLiteral("金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
    });
    // Without this the editable columns above would take no input.
    DBGridEh1->setReadOnly(false);
    auto *ll = new QVBoxLayout(linesBox);
    ll->addWidget(DBGridEh1);

    // Shown by lookupGoods only when the typed text matches more than one goods item.
    popGoods = new TlumPopDBGrid(this);
    popGoods->setObjectName(QStringLiteral("popGoods"));
    popGoods->setOwnerCtl(txtGoodsName);
    popGoods->setPopWidth(550);
    popGoods->setPopHeight(250);
    popGoods->setColumns({TGridColumn(F_GoodsID, QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格"))});
    return linesBox;
}

void TStockFrm::wireCommands()
{
    // The line table is the grid's own table.
    MemTableEh1 = DBGridEh1->model();
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    // The fields are set before lineChanged is connected, so setting them up sends nothing to it.
    MemTableEh1->setFields(StockLineFields());
    // Also fires for the setValue calls inside lineChanged itself, which is why that method guards
    // against re-entry.
    connect(MemTableEh1, &TGridModel::valueChanged, this, &TStockFrm::lineChanged);
    // Quantities and prices typed into the grid take no minus sign.
    DBGridEh1->view()->viewport()->installEventFilter(this);

    ConnectBusy(actSave, [this] { save(); });
    connect(actPreview, &QAction::triggered, this, &TStockFrm::preview);
    connect(actClose, &QAction::triggered, this, &TStockFrm::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TStockFrm::addToList);
    // The button deletes at once; the Delete key in the grid asks first.
    connect(btnDelete, &QPushButton::clicked, this, [this] { deleteLine(false); });
    connect(DBGridEh1, &TDataGrid::deleteKeyPressed, this, [this] { deleteLine(true); });
    connect(DBL_Unit, &QComboBox::currentIndexChanged, this, &TStockFrm::unitChanged);
    // Any date change asks for a new number, though the number is built from today's date.
    connect(dtpDate, &QDateEdit::dateChanged, this, &TStockFrm::newCode);
    txtGoodsName->installEventFilter(this);
    cneAmount->installEventFilter(this);
}

TStockFrm::~TStockFrm() = default;

void TStockFrm::SetSettleFactory(TSettleFactory factory)
{
    settleFactory() = std::move(factory);
}

void TStockFrm::CheckPrint(bool print)
{
    g_printFlag = print;
}

bool TStockFrm::PrintFlag()
{
    return g_printFlag;
}

QString TStockFrm::BillNo() const
{
    return txtNo->text();
}

QString TStockFrm::Title() const
{
    return isPurchase() ? QStringLiteral("采购进货") : QStringLiteral("采购退货");
}

void TStockFrm::FormShow()
{
    ApplyOperRights(this);
    setWindowTitle(Title());
    lblTitle->setText(Title());
    lblTitle->setStyleSheet(isPurchase() ? QString() : QStringLiteral("color: red;"));
    {
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    GuardSlot(this, [&] {
        DBL_Supplier->setCurrentKey(DefaultSupplierID(DBOperator()));
        DBL_Staff->setCurrentKey(DefaultStaffID(DBOperator()));
    });
    newCode();
    txtGoodsName->setFocus();
}

void TStockFrm::loadSuppliers()
{
    const QString keep = supplierID();
    FSuppliers = LoadPurchaseSuppliers(DBOperator());
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < FSuppliers.count(); ++i)
        rows.append({FSuppliers.text(i, QStringLiteral("supplierid")), FSuppliers.text(i, QStringLiteral("supplier"))});
    const QSignalBlocker block(DBL_Supplier);
    DBL_Supplier->setRows(rows);
    DBL_Supplier->setCurrentKey(keep);
}

void TStockFrm::loadStaff()
{
    const QString keep = staffID();
    const RowSet rs = LoadActiveStaff(DBOperator());
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < rs.count(); ++i)
        rows.append({rs.text(i, QStringLiteral("staffid")), rs.text(i, QStringLiteral("staffname"))});
    DBL_Staff->setRows(rows);
    DBL_Staff->setCurrentKey(keep);
}

void TStockFrm::newCode()
{
    // The serial counts today's documents, whatever date the document carries.
    txtNo->clear();
    GuardSlot(this, [&] {
        txtNo->setText(NewTransCode(DBOperator(), isPurchase() ? QStringLiteral("CG") : QStringLiteral("CT"),
                                    QDate::currentDate(), CurrentWorkContext().LocalFlag));
    });
}

QString TStockFrm::supplierID() const
{
    // The box is editable: only a name or number of the list chooses a supplier.
    return DBL_Supplier->currentKey();
}

QString TStockFrm::staffID() const
{
    return DBL_Staff->currentKey();
}

// Enter in the name box or the quantity box is consumed here, so it starts a lookup or an add
// instead of reaching the dialog. When the grid opens a line editor on its viewport, the editor
// gets a validator for the column being edited, allowing digits and one decimal point only: up to
// 15 digits and 8 decimals for a quantity, 14 and 4 for a price.
bool TStockFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && watched == txtGoodsName) {
            lookupGoods();
            return true;
        }
        if (enter && watched == cneAmount) {
            addToList();
            return true;
        }
    }
    if (event->type() == QEvent::ChildPolished && watched == DBGridEh1->view()->viewport()) {
        auto *le = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child());
        const int col = DBGridEh1->view()->currentIndex().column();
        // The column index is checked against the model's columns before it is read.
        if (le && col >= 0 && col < MemTableEh1->columns().size()) {
            const QString f = MemTableEh1->columns().at(col).field;
            if (f == F_Num)
                le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}(\\.\\d{0,8})?")), le));
            else if (f == F_Price)
                le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,14}(\\.\\d{0,4})?")), le));
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

// Looks goods up by the typed text in the current shop, at most StockLookupLimit rows. No text or
// no match shows a message and changes nothing; one match is taken at once; several open popGoods,
// where a negative row means the user backed out.
void TStockFrm::lookupGoods()
{
    const QString text = txtGoodsName->text().trimmed();
    if (text.isEmpty()) {
        ShowInfo(this, QStringLiteral("请填写查询内容！"));
        return;
    }
    RowSet rs;
    if (!GuardSlot(this, [&] { rs = LookupGoods(DBOperator(), text, StockLookupLimit, ShopID()); }))
        return;
    if (rs.isEmpty()) {
        ShowInfo(this, QStringLiteral("查无此记录！"));
        return;
    }
    int row = 0;
    if (rs.count() > 1) {
        row = popGoods->DropDown(txtGoodsName, rs);
        if (row < 0)
            return;
    }
    takeGoods(rs, row);
}

// Loads the goods' units first; if that fails the entry row is left exactly as it was.
void TStockFrm::takeGoods(const RowSet &rows, int row)
{
    const QString gid = rows.text(row, QStringLiteral("goodsid"));
    if (!GuardSlot(this, [&] { FUnits = GoodsUnitRows(DBOperator(), gid); }))
        return;
    FGoodsCost = Money::fromVariant(rows.value(row, QStringLiteral("costprice")));
    txtGoodsID->setText(gid);
    txtGoodsName->setText(rows.text(row, QStringLiteral("goodsname")));
    {
        const QSignalBlocker block(DBL_Unit);
        DBL_Unit->clear();
        for (int i = 0; i < FUnits.count(); ++i)
            DBL_Unit->addItem(FUnits.text(i, QStringLiteral("unit")), FUnits.text(i, QStringLiteral("guincode")));
        // Adding the first item makes it current, so the index is reset to -1 while blocked; the
        // next line then changes the index and runs unitChanged once, unless no unit matches.
        DBL_Unit->setCurrentIndex(-1);
    }
    DBL_Unit->setCurrentIndex(DBL_Unit->findData(rows.text(row, QStringLiteral("guincode"))));
    // These overwrite what unitChanged just set: on a fresh pick the row's spec, barcode and
    // purchase price win.
    txtSpec->setText(rows.text(row, QStringLiteral("spec")));
    txtBarcode->setText(rows.text(row, QStringLiteral("barcode")));
    ceInprice->setValue(Money::fromVariant(rows.value(row, QStringLiteral("inprice"))));
    cneStorage->setValue(rows.value(row, QStringLiteral("storagecount")).toDouble());
    cneAmount->setValue(1);
    DBL_Unit->setFocus();
}

// Takes the row of FUnits with the chosen unit code and prices it as the goods cost times that
// unit's rate, a null rate counting as 1; e.g. cost 2.50 and rate 12 give 30.00. With no matching
// row, such as after clearing the combo, nothing changes.
void TStockFrm::unitChanged()
{
    const QString code = DBL_Unit->currentData().toString();
    for (int i = 0; i < FUnits.count(); ++i) {
        if (FUnits.text(i, QStringLiteral("guincode")) != code)
            continue;
        const QVariant rates = FUnits.value(i, QStringLiteral("CRates"));
        ceInprice->setValue(FGoodsCost.times(rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble()));
        txtSpec->setText(FUnits.text(i, QStringLiteral("spec")));
        txtBarcode->setText(FUnits.text(i, QStringLiteral("barcode")));
        return;
    }
}

void TStockFrm::addToList()
{
    // The combo's index is also the row in FUnits, since takeGoods added the units in FUnits
    // order.
    const int unit = DBL_Unit->currentIndex();
    if (txtGoodsName->text().trimmed().isEmpty() || txtGoodsID->text().trimmed().isEmpty() || FUnits.isEmpty()
        || unit < 0 || unit >= FUnits.count()) {
        ShowError(this, QStringLiteral("商品信息不正确！"));
        return;
    }
    // An empty box is passed as 0, leaving ParseQuantity to rule on it.
    const auto qty = ParseQuantity(cneAmount->text().trimmed().isEmpty() ? QVariant(0.0) : QVariant(cneAmount->value()));
    if (!qty) {
        ShowError(this, QStringLiteral("数量不正确！"));
        cneAmount->setFocus();
        return;
    }
    const Money price = ceInprice->value();
    // A price below an empty Money is refused; zero passes.
    if (price < Money()) {
        ShowError(this, QStringLiteral("进价不正确！"));
        ceInprice->setFocus();
        return;
    }
    const QVariant rates = FUnits.value(unit, QStringLiteral("CRates"));
    appendLine({{QStringLiteral("guincode"), DBL_Unit->currentData().toString()},
                {F_GoodsID, txtGoodsID->text()},
                {QStringLiteral("goodsname"), txtGoodsName->text()},
                {QStringLiteral("spec"), txtSpec->text()},
                {QStringLiteral("barcode"), txtBarcode->text()},
                {QStringLiteral("unit"), DBL_Unit->currentText()},
                {F_Price, QVariant::fromValue(price)},
                {F_InPrice, QVariant::fromValue(price)},
                {F_Num, *qty},
                {QStringLiteral("costprice"), QVariant::fromValue(FGoodsCost)},
                {F_Rates, rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble()},
                {F_Gift, 0}});
    // Selects the new row, which appendLine put at the end of the table.
    DBGridEh1->setCurrentRow(MemTableEh1->recordCount() - 1);
    clearEntry();
    txtGoodsName->setFocus();
}

void TStockFrm::clearEntry()
{
    for (QLineEdit *e : {txtGoodsID, txtGoodsName, txtBarcode, txtSpec})
        e->clear();
    ceInprice->setValue(Money());
    cneStorage->setValue(0);
    cneAmount->setValue(1);
    // With FUnits empty, addToList refuses until another goods item is taken.
    FUnits = {};
    FGoodsCost = Money();
    // Blocked so that clearing the combo does not run unitChanged.
    const QSignalBlocker block(DBL_Unit);
    DBL_Unit->clear();
}

// Called with the picker's grid as sender; anything that is not a TDataGrid, or a grid with no
// current row, adds nothing. The line starts at quantity 1, not a gift, priced at the row's
// inprice, in the current shop's storage.
void TStockFrm::AppendRecord(QObject *sender)
{
    auto *grid = qobject_cast<TDataGrid *>(sender);
    if (!grid)
        return;
    const int r = grid->currentRow();
    const TGridModel *m = grid->model();
    if (r < 0 || r >= m->recordCount())
        return;
    const QVariant rates = m->value(r, F_Rates);
    const Money price = Money::fromVariant(m->value(r, F_InPrice));
    appendLine({{QStringLiteral("guincode"), m->value(r, QStringLiteral("guincode"))},
                {F_GoodsID, m->value(r, F_GoodsID)},
                {QStringLiteral("goodsname"), m->value(r, QStringLiteral("goodsname"))},
                {QStringLiteral("spec"), m->value(r, QStringLiteral("spec"))},
                {QStringLiteral("barcode"), m->value(r, QStringLiteral("barcode"))},
                {QStringLiteral("unit"), m->value(r, QStringLiteral("unit"))},
                {F_Price, QVariant::fromValue(price)},
                {F_InPrice, QVariant::fromValue(price)},
                {F_Rates, rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble()},
                {F_Num, 1.0},
                {F_Gift, 0},
                {QStringLiteral("storageid"), ShopID()},
                {QStringLiteral("costprice"), QVariant::fromValue(Money::fromVariant(m->value(r, QStringLiteral("costprice"))))}});
}

void TStockFrm::deleteLine(bool ask)
{
    const int r = DBGridEh1->currentRow();
    // Nothing is selected: nothing to delete.
    if (r < 0)
        return;
    if (ask && !AskYesNo(this, QStringLiteral("确定要删除当前记录吗？")))
        return;
    MemTableEh1->deleteRow(r);
}

// Modal picker limited to stocked goods of the current shop. The lines come back through the
// method named in AppendMtd; the name is a string, so renaming AppendRecord means changing it here
// too.
void TStockFrm::openPicker()
{
    TSelGoodsFrm picker(this);
    picker.setTag(TPickerGoods::Stocked);
    picker.setProperty("StorageID", ShopID());
    picker.setProperty("Grid", QVariant::fromValue<QObject *>(DBGridEh1));
    picker.setProperty("ParentFrm", QVariant::fromValue<QObject *>(this));
    picker.setProperty("AppendMtd", QStringLiteral("AppendRecord"));
    picker.exec();
}

void TStockFrm::addSupplier()
{
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TSupplierEditFrm"), 0);
    // Reloaded so the new supplier can be chosen at once; loadSuppliers keeps the current choice.
    GuardSlot(this, [&] { loadSuppliers(); });
}

void TStockFrm::addStaff()
{
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TStaffEditFrm"), 0);
    GuardSlot(this, [&] {
        loadStaff();
        // Nobody chosen yet (the first staff member of a new store): the default one, or the
        // only one there is.
        if (staffID().isEmpty()) {
            QString id = DefaultStaffID(DBOperator());
            const RowSet rs = LoadActiveStaff(DBOperator());
            if (id.isEmpty() && rs.count() == 1)
                id = rs.text(0, QStringLiteral("staffid"));
            DBL_Staff->setCurrentKey(id);
        }
    });
}

// No reload follows: lookupGoods queries the goods afresh each time.
void TStockFrm::addGoods()
{
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TGoodsEditFrm"), 0);
}

void TStockFrm::save()
{
    // Checked first with a count of 1 so that a missing supplier or staff member is reported
    // before any line is touched.
    std::optional<TRefusal> refused = ValidateStockDoc(supplierID(), staffID(), 1);
    if (!refused) {
        // A line still being edited in the grid is posted first; rows without goods go.
        if (QWidget *f = QApplication::focusWidget(); f && DBGridEh1->isAncestorOf(f) && f != DBGridEh1->view())
            DBGridEh1->view()->setFocus();
        // Walks from the bottom so deleting a row does not shift the rows still to be checked.
        for (int r = MemTableEh1->recordCount() - 1; r >= 0; --r)
            if (MemTableEh1->text(r, F_GoodsID).trimmed().isEmpty())
                MemTableEh1->deleteRow(r);
        // Checked again with the real line count, so a document whose lines were all blank is
        // refused.
        refused = ValidateStockDoc(supplierID(), staffID(), MemTableEh1->recordCount());
    }
    if (refused) {
        ShowError(this, refused->message);
        if (refused->field == QStringLiteral("Supplier"))
            DBL_Supplier->setFocus();
        else if (refused->field == QStringLiteral("Staff"))
            DBL_Staff->setFocus();
        return;
    }

    // The dialog is owned here and deleted when save returns; if neither source makes one, save
    // ends without a message.
    std::unique_ptr<QDialog> dlg(settleFactory() ? settleFactory()()
                                                 : CreateModuleForm(QStringLiteral("结帐"), QStringLiteral("TTradeSettleFrm")));
    if (!dlg)
        return;

    const QString sup = supplierID();
    Money balance;
    if (!GuardSlot(this, [&] {
            // Another workstation may have taken this code meanwhile; a fresh one avoids a refusal.
            if (txtNo->text().isEmpty() || TransCodeTaken(DBOperator(), txtNo->text()))
                newCode();
            // The prepayment as it stands now, not as it stood when the list was loaded.
            balance = SupplierBalance(DBOperator(), sup);
        }))
        return;
    // newCode clears the number before asking for a new one, so an empty number here means getting
    // it failed.
    if (txtNo->text().isEmpty())
        return;

    // The settlement multiplies every quantity and amount by this sign: only 1 or -1 will do.
    const int sign = int(isPurchase() ? TStockDirection::Purchase : TStockDirection::Return);
    // The chosen date with the current time of day.
    const QDateTime when(dtpDate->date(), QTime::currentTime());
    dlg->setProperty("Tag", sign);
    dlg->setProperty("MemTableEh", QVariant::fromValue<QObject *>(MemTableEh1));
    dlg->setProperty("BillNo", txtNo->text());
    dlg->setProperty("BillMoney", QVariant::fromValue(Money::fromVariant(MemTableEh1->sum(F_Money))));
    dlg->setProperty("StorageID", ShopID());
    dlg->setProperty("CSID", sup);
    dlg->setProperty("StaffID", staffID());
    dlg->setProperty("Balance", QVariant::fromValue(balance));
    // 4 for a purchase and 5 for a return, chosen by the same sign.
    dlg->setProperty("ReckonType", sign == 1 ? 4 : 5);
    dlg->setProperty("CheckPrint", QVariant::fromValue<QObject *>(this));
    dlg->setProperty("TransDate", when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    dlg->setProperty("TransRemark", txtRemark->text().trimmed());

    // 1 is QDialog::Accepted: the document was stored.
    if (dlg->exec() == 1) {
        // The flag is the one the settlement last set through CheckPrint.
        if (PrintFlag())
            preview();
        MemTableEh1->clearRows();
        // The remark belonged to the stored document; the next one starts without it.
        txtRemark->clear();
        newCode();
        txtGoodsName->setFocus();
        return;
    }
    // Cancelled: the lines and the code stay, unless the code was stored by someone else in
    // the meantime (the dialog said so), in which case the next save gets a new one.
    try {
        if (TransCodeTaken(DBOperator(), txtNo->text()))
            newCode();
    } catch (const DbError &) {
    }
}

// Always returns true. The database parts sit in a try block: without them the report still opens,
// only lacking company details and the stored amounts.
bool TStockFrm::fillReport(TReport &report) const
{
    report.LoadFromFile(QStringLiteral("Stockio"));
    report.AddDataSet(QStringLiteral("frxDB_List"), MemTableEh1);
    report.SetVariable(QStringLiteral("单据名称"), Title());
    report.SetVariable(QStringLiteral("经办人"), DBL_Staff->currentText());
    report.SetVariable(QStringLiteral("操作员"), HostState().CurOperName);
    // Printed as "[id] name".
    report.SetVariable(QStringLiteral("供货商"), QStringLiteral("[%1] %2").arg(supplierID(), DBL_Supplier->currentText()));
    report.SetVariable(QStringLiteral("单据编号"), txtNo->text());
    report.SetVariable(QStringLiteral("开单日期"), dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    try {
        report.SetCompanyInfo(CompanyInfoRows(DBOperator()));
        // Printed after the save: what was paid and what is still owed.
        const QVariantMap money = StoredPurchaseMoney(DBOperator(), txtNo->text());
        for (auto it = money.begin(); it != money.end(); ++it)
            report.SetVariable(it.key(), it.value());
    } catch (const DbError &) {
    }
    return true;
}

void TStockFrm::preview()
{
    // An empty document has nothing to preview.
    if (MemTableEh1->recordCount() == 0)
        return;
    TReport report;
    fillReport(report);
    report.ShowPreview(this);
}

void TStockFrm::design()
{
    // Unlike preview, design opens with an empty line table too.
    TReport report;
    fillReport(report);
    report.Design(this);
}

bool TStockFrm::askClose()
{
    // Asks only when lines remain; an empty form closes at once.
    return MemTableEh1->recordCount() == 0 || AskYesNo(this, QStringLiteral("当前还有数据没有保存，确定退出吗？"));
}

void TStockFrm::reject()
{
    if (!askClose())
        return;
    TBaseForm::reject();
}
