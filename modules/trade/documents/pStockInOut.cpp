/*
 * A purchase or purchase-return document form: a header (supplier, staff, date, code, remark), an
 * entry row for one goods unit, and an editable line grid whose edits lineChanged checks and
 * re-totals. Lines come from addToList, the goods picker (appendPicked) or a scale label, each
 * through appendLine. Saving validates the header, drops rows without goods, refreshes the code
 * and the supplier balance, and hands the lines to a settlement dialog built by a settable factory
 * or by the module's settle form; on acceptance the form prints if the shared print flag is set
 * and starts a new document. isPurchase chooses title, code prefix and sign.
 */
#include "pStockInOut.h"

#include "DataGrid.h"
#include "FormLayout.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PopDBGrid.h"
#include "Report.h"
#include "StockRules.h"
#include "StorageEntry.h"
#include "pCommandIds.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pModuleForms.h"
#include "pModuleTable.h"
#include "pScaleBarcode.h"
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

// Line-table field names; lineChanged compares them without case, eventFilter exactly.
const QString F_GoodsID = QStringLiteral("goodsid");
const QString F_Price = QStringLiteral("goodsprice");
const QString F_InPrice = QStringLiteral("inprice");
const QString F_Num = QStringLiteral("num");
const QString F_Rates = QStringLiteral("CRates");
const QString F_Gift = QStringLiteral("iszs");
const QString F_Money = QStringLiteral("nmoney");
const QString F_Fact = QStringLiteral("factnum");

// TradeDesk's print flag: what the last settlement asked for.
bool g_printFlag = false;

// A function-local static, so it exists at its first use; one factory serves every TStockFrm, and
// an empty one makes save use the module's settle form.
TStockFrm::TSettleFactory &settleFactory()
{
    static TStockFrm::TSettleFactory factory;
    return factory;
}

} // namespace

// ---- Line table -----------------------------------------------------------------------

// The last accepted quantity of a line: a refused change is put back from it.
const QString F_LastNum = QStringLiteral("lastnum");

// The line model's fields; F_LastNum is used only by lineChanged and appendLine.
QStringList StockLineFields()
{
    return {F_GoodsID, QStringLiteral("goodsname"), QStringLiteral("unit"), QStringLiteral("spec"),
            QStringLiteral("barcode"), QStringLiteral("guincode"), F_Price, F_InPrice, F_Num, F_Rates, F_Gift,
            QStringLiteral("costprice"), QStringLiteral("storageid"), QStringLiteral("remark"), F_Money, F_Fact,
            F_LastNum};
}

// The setValue calls below fire valueChanged again; FFollowing turns those nested calls away, and
// the scope guard clears it on every return path. Rows out of range are ignored.
void TStockFrm::lineChanged(int row, const QString &field)
{
    if (FFollowing || row < 0 || row >= MemTableEh1->recordCount())
        return;
    FFollowing = true;
    const auto done = qScopeGuard([this] { FFollowing = false; });
    TGridModel *t = MemTableEh1;
    auto is = [&field](const QString &f) { return field.compare(f, Qt::CaseInsensitive) == 0; };
    // F_InPrice keeps the last accepted price. Example: price 2.50 typed, gift set gives 0, gift
    // cleared gives 2.50 back.
    if (is(F_Gift)) {
        // A gift costs nothing; taking the mark off brings back the price last typed.
        const bool gift = t->value(row, F_Gift).toInt() != 0;
        t->setValue(row, F_Price, QVariant::fromValue(gift ? Money() : t->money(row, F_InPrice)));
    } else if (is(F_Price)) {
        // On a gift line an accepted price is kept but F_InPrice is not updated, so clearing the
        // gift mark restores the price from before.
        const auto p = ParsePrice(t->value(row, F_Price));
        if (!p) // a negative or missing price is refused: the last one stays
            t->setValue(row, F_Price, QVariant::fromValue(t->value(row, F_Gift).toInt() ? Money() : t->money(row, F_InPrice)));
        else if (t->value(row, F_Gift).toInt() == 0)
            t->setValue(row, F_InPrice, QVariant::fromValue(*p));
    } else if (is(F_Num)) {
        // A quantity ParseQuantity refuses goes back to F_LastNum; either way the result becomes
        // the new F_LastNum. Example: last 3, a refused entry shows 3 again.
        const auto q = ParseQuantity(t->value(row, F_Num));
        t->setValue(row, F_Num, q ? *q : t->value(row, F_LastNum).toDouble());
        t->setValue(row, F_LastNum, t->value(row, F_Num));
    } else if (!is(F_Rates)) {
        return;
    }
    const double num = t->value(row, F_Num).toDouble();
    const QVariant rates = t->value(row, F_Rates);
    t->setValue(row, F_Money, QVariant::fromValue(LineAmount(num, t->money(row, F_Price))));
    // A missing rate counts as 1, the same default appendPicked uses.
    t->setValue(row, F_Fact, FactQuantity(num, rates.isNull() ? 1.0 : rates.toDouble()));
}

// F_LastNum is seeded first so the quantity path below has a value to fall back on; that path also
// fills money and fact quantity for the new row.
void TStockFrm::appendLine(const QVariantMap &values)
{
    const int row = MemTableEh1->appendRow(values);
    MemTableEh1->setValue(row, F_LastNum, MemTableEh1->value(row, F_Num));
    lineChanged(row, F_Num);
}

// ---- Form -----------------------------------------------------------------------------

TStockFrm::TStockFrm(QWidget *parent)
    : TDocumentForm(QString(), parent)
{
    setLookupNeedsText(true);
    setCloseQuestion(QStringLiteral("当前还有数据没有保存，确定退出吗？"));
    // buildHeader creates lblTitle, and the builders create every widget the tab chain names, so
    // layoutForm and setTabChain must come after them.
    buildToolbar();
    QGroupBox *head = buildHeader();
    QGroupBox *entry = buildEntry();
    QGroupBox *lines = buildLines();
    layoutForm({lblTitle, head, entry, lines});
    addEntryKeys();
    // Enter walks name -> unit -> price -> quantity; the read-only boxes are skipped.
    setTabChain({DBL_Supplier, DBL_Staff, dtpDate, txtRemark, txtGoodsName, DBL_Unit, ceInprice, cneAmount, btnAdd});
    // Unlike in save, the result is not checked: the form is built whether or not the lists load.
    GuardSlot(this, [&] {
        loadSuppliers();
        reloadStaff();
    });
}

void TStockFrm::buildToolbar()
{
    // Adding a supplier or a goods item here is the same as adding it in its own list: the
    // operator needs that list's command and its "添加".
    actAddSupplier = AddToolCommand(ToolBar, {QStringLiteral("添加供货商[F8]"), "actAddSupplier",
                                              {CommandId::SupplierList, CommandId::MasterAdd}, Qt::Key_F8},
                                    [this] { addSupplier(); });
    actAddGoods = AddToolCommand(ToolBar, {QStringLiteral("添加商品[F9]"), "actAddGoods",
                                           {CommandId::GoodsList, CommandId::MasterAdd}, Qt::Key_F9},
                                 [this] { addGoods(); });
    // A new store has nobody to put down as handling the document: the clerk adds one here
    // instead of throwing the lines away.
    actAddStaff = AddToolCommand(ToolBar, {QStringLiteral("添加经办人[F7]"), "actAddStaff",
                                           {CommandId::StaffList, CommandId::MasterAdd}, Qt::Key_F7},
                                 [this] { addStaff(); });
    addSaveCommand(QStringLiteral("保存单据[F5]"));
    ToolBar->addSeparator();
    addPrintCommand(QStringLiteral("预览单据"), "actPreview");
    addDesignCommand(QStringLiteral("设计报表"));
    addCloseCommand();
}

// The title and the document's header: supplier, staff, date, code and remark.
QGroupBox *TStockFrm::buildHeader()
{
    // The text is set in FormShow, once isPurchase is known; the font is 8 points above the
    // default and bold.
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont tf = lblTitle->font();
    tf.setPointSize(tf.pointSize() + 8);
    tf.setBold(true);
    lblTitle->setFont(tf);

    makeHeaderFields();
    // The code is only ever set by newCode, never typed.
    txtNo->setReadOnly(true);
    txtNo->setFocusPolicy(Qt::NoFocus);
    // Staff, date, code and remark come from makeHeaderFields; the supplier box is made here, in a
    // 3-column grid where the remark spans two columns.
    DBL_Supplier = new TLookupCombo(this);
    DBL_Supplier->setObjectName(QStringLiteral("DBL_Supplier"));
    DBL_Supplier->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("供货商"));
    return FormUi::TFieldGrid(3)
        .field(QStringLiteral("供 货 商："), DBL_Supplier)
        .field(QStringLiteral("经 办 人："), DBL_Staff)
        .field(QStringLiteral("开单日期："), dtpDate)
        .field(QStringLiteral("单据编号："), txtNo)
        .field(QStringLiteral("备注信息："), txtRemark, 2)
        .box(QStringLiteral("单据信息"), this, "gbHeader");
}

// The entry row: goods, unit, price and quantity, added to the lines with Enter.
QGroupBox *TStockFrm::buildEntry()
{
    // makeGoodsEntry creates the goods name, id, unit and stock widgets used below and in
    // addToList.
    makeGoodsEntry();
    DBL_Unit->view()->setMinimumWidth(250);
    ceInprice = new TMoneyEdit(this);
    ceInprice->setObjectName(QStringLiteral("ceInprice"));
    // Price and quantity take no minus sign here; addToList checks both again.
    ceInprice->setAllowNegative(false);
    cneAmount = new TNumberEdit(this);
    cneAmount->setObjectName(QStringLiteral("cneAmount"));
    cneAmount->setAllowNegative(false);
    // Up to four decimals, trailing zeros dropped: 2.5000 shows as 2.5.
    cneAmount->setDecimals(4);
    cneAmount->setDisplayFormat(QStringLiteral("0.####"));
    // 1 is also the value clearEntry and goodsTaken put back.
    cneAmount->setValue(1);
    addOnEnter(cneAmount);
    auto *buttons = new QWidget(this);
    btnAdd = new QPushButton(QStringLiteral("添加到列表"), buttons);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("从列表删除"), buttons);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch();
    bl->addWidget(btnAdd);
    bl->addWidget(btnDelete);
    connect(btnAdd, &QPushButton::clicked, this, &TStockFrm::addToList);
    // The button deletes without asking; the Del key in the grid asks first.
    connect(btnDelete, &QPushButton::clicked, this, [this] { deleteLine(false); });
    FormUi::TFieldGrid grid(4);
    return addGoodsFields(grid)
        .field(QStringLiteral("单位："), DBL_Unit)
        .field(QStringLiteral("进价："), ceInprice)
        .field(QStringLiteral("当前库存："), cneStorage)
        .field(QStringLiteral("数量："), cneAmount)
        .wide(buttons)
        .box(QStringLiteral("商品信息(说明：F3：打开窗口选择对话框、F4：参考进价、F6：数量)"), this, "gbEntry");
}

// The picker key comes from addPickerKey; F4 and F6 jump to the price and the quantity, as the
// entry box caption says.
void TStockFrm::addEntryKeys()
{
    addPickerKey();
    const auto key = [this](const char *name, Qt::Key k, QWidget *target) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1StringView(name));
        a->setShortcut(QKeySequence(k));
        // A window shortcut, so the keys work from any widget of the form.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        // a shortcut's focus selects the edit's text, ready to be typed over
        connect(a, &QAction::triggered, this, [target] { target->setFocus(Qt::ShortcutFocusReason); });
    };
    key("actPriceKey", Qt::Key_F4, ceInprice);
    key("actAmountKey", Qt::Key_F6, cneAmount);
}

QGroupBox *TStockFrm::buildLines()
{
    // Gift is a 0/1 pick; gift, price and quantity can be edited in the grid; quantity and money
    // are summed.
    QGroupBox *box = makeLineGrid(
        QStringLiteral("商品列表(按“DEL”删除选择记录)"),
        goodsColumns() + QList<TGridColumn>{
            TGridColumn(F_Gift, QStringLiteral("赠品"))
                .picks({{0, QStringLiteral("否")}, {1, QStringLiteral("是")}})
                .editable()
                .centred(),
            TGridColumn(F_Price, QStringLiteral("进价"), QStringLiteral("￥0.00")).money().editable(),
            TGridColumn(F_Num, QStringLiteral("数量")).number().editable().sum(),
            TGridColumn(F_Money, QStringLiteral("金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
        },
        StockLineFields());
    DBGridEh1->setReadOnly(false);
    // Every cell change goes through lineChanged.
    connect(MemTableEh1, &TGridModel::valueChanged, this, &TStockFrm::lineChanged);
    // Quantities and prices typed into the grid take no minus sign.
    DBGridEh1->view()->viewport()->installEventFilter(this);
    connect(DBGridEh1, &TDataGrid::deleteKeyPressed, this, [this] { deleteLine(true); });
    return box;
}

TStockFrm::~TStockFrm() = default;

// Replaces the factory for every form from now on.
void TStockFrm::SetSettleFactory(TSettleFactory factory)
{
    settleFactory() = std::move(factory);
}

// One flag for the whole process, not per form; save reads it after an accepted settlement.
void TStockFrm::CheckPrint(bool print)
{
    g_printFlag = print;
}

bool TStockFrm::PrintFlag()
{
    return g_printFlag;
}

QString TStockFrm::Title() const
{
    return isPurchase() ? QStringLiteral("采购进货") : QStringLiteral("采购退货");
}

void TStockFrm::FormShow()
{
    ApplyOperRights(this);
    // The serial counts today's documents, whatever date the document carries.
    setCodePrefix(isPurchase() ? QStringLiteral("CG") : QStringLiteral("CT"), TCodeDate::Today);
    setWindowTitle(Title());
    lblTitle->setText(Title());
    // A return's title is shown in red.
    lblTitle->setStyleSheet(isPurchase() ? QString() : QStringLiteral("color: red;"));
    {
        // Signals are blocked so setting today's date does not trigger the date's change handlers.
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    GuardSlot(this, [&] {
        DBL_Supplier->setCurrentKey(DefaultSupplierID(DBOperator()));
        DBL_Staff->setCurrentKey(DefaultStaffID(DBOperator()));
    });
    // The prefix must be set before newCode makes the code.
    newCode();
    txtGoodsName->setFocus();
}

void TStockFrm::loadSuppliers()
{
    // The current choice is kept across the reload; signals are blocked so refilling the list does
    // not look like a new choice.
    const QString keep = supplierID();
    FSuppliers = LoadPurchaseSuppliers(DBOperator());
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < FSuppliers.count(); ++i)
        rows.append({FSuppliers.text(i, QStringLiteral("supplierid")), FSuppliers.text(i, QStringLiteral("supplier"))});
    const QSignalBlocker block(DBL_Supplier);
    DBL_Supplier->setRows(rows);
    DBL_Supplier->setCurrentKey(keep);
}

// The staff list again, keeping the one chosen.
void TStockFrm::reloadStaff()
{
    const QString keep = staffID();
    FillStaffCombo(DBL_Staff, LoadActiveStaff(DBOperator()), keep);
}

QString TStockFrm::supplierID() const
{
    // The box is editable: only a name or number of the list chooses a supplier.
    return DBL_Supplier->currentKey();
}

bool TStockFrm::eventFilter(QObject *watched, QEvent *event)
{
    // When an editor is polished, its field is found through the current column, so view and model
    // columns must be in the same order. Quantity accepts up to 15 integer and 8 decimal digits,
    // price 14 and 4; neither accepts a minus sign, so "12.5" is taken and "-1" is not.
    if (event->type() == QEvent::ChildPolished && DBGridEh1 && watched == DBGridEh1->view()->viewport()) {
        auto *le = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child());
        const int col = DBGridEh1->view()->currentIndex().column();
        if (le && col >= 0 && col < MemTableEh1->columns().size()) {
            const QString f = MemTableEh1->columns().at(col).field;
            if (f == F_Num)
                le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}(\\.\\d{0,8})?")), le));
            else if (f == F_Price)
                le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,14}(\\.\\d{0,4})?")), le));
        }
    }
    return TDocumentForm::eventFilter(watched, event);
}

RowSet TStockFrm::findGoods(const QString &text)
{
    // At most StockLookupLimit matches, for this shop.
    return LookupGoods(DBOperator(), text, StockLookupLimit, shopID());
}

void TStockFrm::goodsTaken(const RowSet &rows, int row)
{
    // The look-up row's reference price, after the unit's cost price the unit change put there.
    ceInprice->setValue(Money::fromVariant(rows.value(row, QStringLiteral("inprice"))));
    // Stock shown for the chosen goods; the quantity starts at 1 and the focus moves to the unit.
    cneStorage->setValue(rows.value(row, QStringLiteral("storagecount")).toDouble());
    cneAmount->setValue(1);
    DBL_Unit->setFocus();
}

RowSet TStockFrm::findScaleGoods(const TScaleUnit &unit)
{
    // A scale label is looked up by its goods unit code.
    return LookupGoodsUnit(DBOperator(), unit.GUinCode, shopID());
}

void TStockFrm::scaleQuantityTaken(double quantity)
{
    // The label weighed what arrives; the price is the purchase price, as for goods typed in.
    cneAmount->setValue(quantity);
    // Weighed goods are added straight away, with no Enter needed.
    addToList();
}

void TStockFrm::unitChosen(int u)
{
    // Example: cost 2.00 and unit rate 12 give 24.00.
    ceInprice->setValue(FGoodsCost.times(unitRate(u)));
}

void TStockFrm::addToList()
{
    // Checked in order, each failure moving the focus: goods and unit, then quantity, then price.
    const int unit = DBL_Unit->currentIndex();
    if (txtGoodsName->text().trimmed().isEmpty() || txtGoodsID->text().trimmed().isEmpty() || FUnits.isEmpty()
        || unit < 0 || unit >= FUnits.count()) {
        ShowError(this, QStringLiteral("商品信息不正确！"));
        return;
    }
    // Empty text counts as 0, left for ParseQuantity to judge rather than the edit's last value.
    const auto qty = ParseQuantity(cneAmount->text().trimmed().isEmpty() ? QVariant(0.0) : QVariant(cneAmount->value()));
    if (!qty) {
        ShowError(this, QStringLiteral("数量不正确！"));
        cneAmount->setFocus();
        return;
    }
    const Money price = ceInprice->value();
    if (price < Money()) {
        ShowError(this, QStringLiteral("进价不正确！"));
        ceInprice->setFocus();
        return;
    }
    // Price and F_InPrice start equal, so the gift path in lineChanged can restore the price.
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
                {F_Rates, unitRate(unit)},
                {F_Gift, 0}});
    // The new line becomes current, and the entry row is cleared for the next goods.
    DBGridEh1->setCurrentRow(MemTableEh1->recordCount() - 1);
    clearEntry();
    txtGoodsName->setFocus();
}

void TStockFrm::clearEntry()
{
    clearGoods();
    ceInprice->setValue(Money());
    cneAmount->setValue(1);
}

void TStockFrm::appendPicked(const TGridModel &m, int r)
{
    // A picker row comes with quantity 1, this shop as storage and a missing rate taken as 1.
    const QVariant rates = m.value(r, F_Rates);
    const Money price = Money::fromVariant(m.value(r, F_InPrice));
    appendLine({{QStringLiteral("guincode"), m.value(r, QStringLiteral("guincode"))},
                {F_GoodsID, m.value(r, F_GoodsID)},
                {QStringLiteral("goodsname"), m.value(r, QStringLiteral("goodsname"))},
                {QStringLiteral("spec"), m.value(r, QStringLiteral("spec"))},
                {QStringLiteral("barcode"), m.value(r, QStringLiteral("barcode"))},
                {QStringLiteral("unit"), m.value(r, QStringLiteral("unit"))},
                {F_Price, QVariant::fromValue(price)},
                {F_InPrice, QVariant::fromValue(price)},
                {F_Rates, rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble()},
                {F_Num, 1.0},
                {F_Gift, 0},
                {QStringLiteral("storageid"), shopID()},
                {QStringLiteral("costprice"), QVariant::fromValue(Money::fromVariant(m.value(r, QStringLiteral("costprice"))))}});
}

void TStockFrm::deleteLine(bool ask)
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    if (ask && !AskYesNo(this, QStringLiteral("确定要删除当前记录吗？")))
        return;
    MemTableEh1->deleteRow(r);
}

void TStockFrm::openPicker()
{
    openGoodsPicker(int(TPickerGoods::Stocked));
}

void TStockFrm::addSupplier()
{
    // The supplier list is reloaded afterwards, so a supplier added there can be chosen at once.
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TSupplierEditFrm"), 0);
    GuardSlot(this, [&] { loadSuppliers(); });
}

void TStockFrm::addStaff()
{
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TStaffEditFrm"), 0);
    GuardSlot(this, [&] {
        reloadStaff();
        // Nobody chosen yet (the first staff member of a new store): the default one, or the
        // only one there is.
        if (staffID().isEmpty()) {
            // Example: no default staff and exactly one active staff member: that member is
            // chosen.
            QString id = DefaultStaffID(DBOperator());
            const RowSet rs = LoadActiveStaff(DBOperator());
            if (id.isEmpty() && rs.count() == 1)
                id = rs.text(0, QStringLiteral("staffid"));
            DBL_Staff->setCurrentKey(id);
        }
    });
}

void TStockFrm::addGoods()
{
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TGoodsEditFrm"), 0);
}

void TStockFrm::save()
{
    // The first check passes a count of 1, so only the header is judged and the lines stay
    // untouched when it fails.
    std::optional<TRefusal> refused = ValidateStockDoc(supplierID(), staffID(), 1);
    if (!refused) {
        // A line still being edited in the grid is posted first; rows without goods go.
        postGridEdit();
        // Backwards, so deleting a row does not shift rows still to be checked.
        for (int r = MemTableEh1->recordCount() - 1; r >= 0; --r)
            if (MemTableEh1->text(r, F_GoodsID).trimmed().isEmpty())
                MemTableEh1->deleteRow(r);
        // Now with the real line count, so a document whose lines were all empty is refused.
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

    // Owned by the unique_ptr and deleted on every return path.
    std::unique_ptr<QDialog> dlg(settleFactory() ? settleFactory()()
                                                 : CreateModuleForm(QStringLiteral("结帐"), QStringLiteral("TTradeSettleFrm")));
    if (!dlg)
        return;

    const QString sup = supplierID();
    Money balance;
    // A failed code check or balance read stops the save.
    if (!GuardSlot(this, [&] {
            // Another workstation may have taken this code meanwhile; a fresh one avoids a refusal.
            if (txtNo->text().isEmpty() || TransCodeTaken(DBOperator(), txtNo->text()))
                newCode();
            // The prepayment as it stands now, not as it stood when the list was loaded.
            balance = SupplierBalance(DBOperator(), sup);
        }))
        return;
    // Still no code: none could be made, so nothing is settled.
    if (txtNo->text().isEmpty())
        return;

    // The settlement multiplies every quantity and amount by this sign: only 1 or -1 will do.
    const int sign = int(isPurchase() ? TStockDirection::Purchase : TStockDirection::Return);
    // The document's date with the current time.
    const QDateTime when(dtpDate->date(), QTime::currentTime());
    dlg->setProperty("Tag", sign);
    dlg->setProperty("MemTableEh", QVariant::fromValue<QObject *>(MemTableEh1));
    dlg->setProperty("BillNo", txtNo->text());
    dlg->setProperty("BillMoney", QVariant::fromValue(Money::fromVariant(MemTableEh1->sum(F_Money))));
    dlg->setProperty("StorageID", shopID());
    dlg->setProperty("CSID", sup);
    dlg->setProperty("StaffID", staffID());
    dlg->setProperty("Balance", QVariant::fromValue(balance));
    dlg->setProperty("ReckonType", sign == 1 ? 4 : 5);
    // The dialog gets this form as its CheckPrint target; PrintFlag is read below.
    dlg->setProperty("CheckPrint", QVariant::fromValue<QObject *>(this));
    dlg->setProperty("TransDate", when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    dlg->setProperty("TransRemark", txtRemark->text().trimmed());

    if (dlg->exec() == 1) {
        // Printing comes before the rows are cleared, because the report reads MemTableEh1.
        if (PrintFlag())
            print();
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

void TStockFrm::fillReport(TReport &report)
{
    report.LoadFromFile(QStringLiteral("Stockio"));
    report.AddDataSet(QStringLiteral("frxDB_List"), MemTableEh1);
    report.SetVariable(QStringLiteral("单据名称"), Title());
    report.SetVariable(QStringLiteral("经办人"), DBL_Staff->currentText());
    report.SetVariable(QStringLiteral("操作员"), HostState().CurOperName);
    report.SetVariable(QStringLiteral("供货商"), QStringLiteral("[%1] %2").arg(supplierID(), DBL_Supplier->currentText()));
    report.SetVariable(QStringLiteral("单据编号"), txtNo->text());
    report.SetVariable(QStringLiteral("开单日期"), dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    try {
        report.SetCompanyInfo(CompanyInfoRows(DBOperator()));
        // Printed after the save: what was paid and what is still owed.
        const QVariantMap money = StoredPurchaseMoney(DBOperator(), txtNo->text());
        // Set after the header values, so a key equal to one of their names replaces it.
        for (auto it = money.begin(); it != money.end(); ++it)
            report.SetVariable(it.key(), it.value());
    } catch (const DbError &) {
    }
}
