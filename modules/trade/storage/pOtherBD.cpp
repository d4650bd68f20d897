/*
 * The form for other stock changes, with codes starting "QT". Each line holds goods, unit, price
 * and an unsigned quantity, and the chosen change type gives the direction; the type's in/out text
 * also labels the quantity field. Lines live in the grid model MemTableEh1, and lineChanged keeps
 * each line's money and base quantity in step with its quantity, putting back the last accepted
 * quantity when a typed one is refused. Before any line can be added there must be goods, a staff
 * member and a type. Saving builds a TOtherChangeDoc, checks it, asks for confirmation, stores it
 * and starts a new document.
 */
#include "pOtherBD.h"

#include "DataGrid.h"
#include "FormLayout.h"
#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "Report.h"
#include "StockRules.h"
#include "StorageEntry.h"
#include "pCommandIds.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pModuleForms.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {
const QString F_GoodsID = QStringLiteral("goodsid");
const QString F_Price = QStringLiteral("goodsprice");
const QString F_Num = QStringLiteral("num");
const QString F_Rates = QStringLiteral("crates");
const QString F_Money = QStringLiteral("nmoney");
// The base-unit quantity of a line: the quantity times the rate, without a sign.
const QString F_Fact = QStringLiteral("factnum");
const QString F_LastNum = QStringLiteral("lastnum"); // a refused quantity is put back from it
} // namespace

TOtherBDFrm::TOtherBDFrm(QWidget *parent)
    : TDocumentForm(QStringLiteral("其它库存变动"), parent)
{
    setCodePrefix(QStringLiteral("QT"), TCodeDate::Document);
    buildToolbar();
    QGroupBox *head = buildHeader();
    QGroupBox *entry = buildEntry();
    auto *mid = new QHBoxLayout;
    mid->addWidget(entry, 1);
    mid->addWidget(makeOperations());
    QGroupBox *lines = buildLines();
    layoutForm({head, mid, lines});
    // The type box comes right after the staff, since entryReady requires both before a line can
    // be added.
    setTabChain({dtpDate, DBL_Staff, DBL_Type, txtRemark, txtGoodsName, DBL_Unit, cePrice, cneNum, btnAdd});
}

TOtherBDFrm::~TOtherBDFrm() = default;

void TOtherBDFrm::buildToolbar()
{
    addSaveCommand();
    addPrintCommand(QStringLiteral("打印单据"));
    addDesignCommand(QStringLiteral("报表设计"));
    addCloseCommand();
    addPickerKey();
}

QGroupBox *TOtherBDFrm::buildHeader()
{
    makeHeaderFields();
    DBL_Staff->setToolTip(QStringLiteral("输入编号、名称并按回车键确认"));
    DBL_Type = new TLookupCombo(this);
    DBL_Type->setObjectName(QStringLiteral("DBL_Type"));
    DBL_Type->setToolTip(QStringLiteral("输入编号、名称并按回车键确认"));
    OpenListOnEnter(DBL_Type);
    // A new store may have no types yet: they are added here, in their own editor.
    btnAddType = FormUi::Button(this, "btnAddType", QStringLiteral("添加类型"));
    auto *type = new QHBoxLayout;
    type->addWidget(DBL_Type, 1);
    type->addWidget(btnAddType);
    connect(btnAddType, &QPushButton::clicked, this, &TOtherBDFrm::addType);
    // Changing the type relabels the quantity field as an out or in quantity.
    connect(DBL_Type, &QComboBox::currentTextChanged, this, &TOtherBDFrm::typeChanged);
    return FormUi::TFieldGrid(3)
        .field(QStringLiteral("单据编号："), txtNo)
        .field(QStringLiteral("单据日期："), dtpDate)
        .field(QStringLiteral("经 办 人："), DBL_Staff)
        .field(QStringLiteral("变动类型："), type)
        .field(QStringLiteral("备注信息："), txtRemark, 2)
        .box(QStringLiteral("单据信息"), this, "gbHeader");
}

QGroupBox *TOtherBDFrm::buildEntry()
{
    makeGoodsEntry();
    cePrice = new TMoneyEdit(this);
    cePrice->setObjectName(QStringLiteral("cePrice"));
    cePrice->setAllowNegative(false);
    cneNum = new TNumberEdit(this);
    cneNum->setObjectName(QStringLiteral("cneNum"));
    cneNum->setAllowNegative(false);
    cneNum->setDecimals(SysConf().AmountDecimal());
    cneNum->setDisplayFormat(QStringLiteral("0.####"));
    cneNum->setValue(1);
    addOnEnter(cneNum);
    lblNum = new QLabel(QStringLiteral("出库数量："), this);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    lblNum->setBuddy(cneNum);
    auto *num = new QHBoxLayout;
    num->setContentsMargins(0, 0, 0, 0);
    num->addWidget(lblNum);
    num->addWidget(cneNum, 1);
    FormUi::TFieldGrid grid(4);
    return addGoodsFields(grid)
        .field(QStringLiteral("单    位："), DBL_Unit)
        .field(QStringLiteral("单    价："), cePrice)
        .field(QStringLiteral("当前库存："), cneStorage)
        .field(QString(), num)
        .box(QStringLiteral("商品信息(说明：F3打开商品查找窗口)"), this, "gbEntry");
}

QGroupBox *TOtherBDFrm::buildLines()
{
    QGroupBox *box = makeLineGrid(
        QStringLiteral("商品列表"),
        goodsColumns() + QList<TGridColumn>{
            TGridColumn(F_Price, QStringLiteral("单价"), QStringLiteral("￥0.00")).money(),
            TGridColumn(F_Num, QStringLiteral("数量")).number().editable().sum(),
            TGridColumn(F_Money, QStringLiteral("合计金额"), QStringLiteral("￥0.00")).money().sum(QStringLiteral("￥0.00")),
        },
        {F_GoodsID, QStringLiteral("goodsname"), QStringLiteral("unit"), QStringLiteral("spec"), F_Price, F_Num,
         QStringLiteral("barcode"), QStringLiteral("guincode"), F_Rates, F_Money, F_Fact, F_LastNum});
    // Only the quantity column is marked editable among the listed columns.
    DBGridEh1->setReadOnly(false);
    // Every cell change goes through lineChanged, but only changes to the quantity are acted on
    // there.
    connect(MemTableEh1, &TGridModel::valueChanged, this, &TOtherBDFrm::lineChanged);
    return box;
}

void TOtherBDFrm::FormShow()
{
    ApplyOperRights(this);
    loadTypes();
    newDocument();
    txtGoodsName->setFocus();
}

void TOtherBDFrm::loadTypes()
{
    GuardSlot(this, [&] {
        // The chosen type is remembered by its key and set again after the list is reloaded.
        const QString keep = DBL_Type->currentKey();
        FTypes = ChangeTypes(DBOperator());
        QList<std::pair<QString, QString>> rows;
        for (const TChangeType &t : std::as_const(FTypes))
            rows.append({t.SChangeID, t.SChange});
        // Signals are blocked while the rows are replaced; typeChanged then runs once at the end,
        // even if the reload failed.
        const QSignalBlocker block(DBL_Type);
        DBL_Type->setRows(rows);
        DBL_Type->setCurrentKey(keep);
    });
    typeChanged();
}

void TOtherBDFrm::addType()
{
    // Adding a type needs the rights of both commands.
    if (!CheckOperRights(this, {CommandId::StorageChangeTypes, CommandId::MasterAdd}))
        return;
    // The type IDs before the editor opens are kept, so a new one can be recognised afterwards.
    QStringList before;
    for (const TChangeType &t : std::as_const(FTypes))
        before << t.SChangeID;
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TStorageChangeTypeEditFrm"), 0);
    loadTypes();
    // Nothing chosen yet: the type just added is the one meant.
    if (DBL_Type->currentKey().isEmpty())
        for (const TChangeType &t : std::as_const(FTypes))
            if (!before.contains(t.SChangeID))
                DBL_Type->setCurrentKey(t.SChangeID);
    DBL_Type->setFocus();
}

void TOtherBDFrm::newDocument()
{
    MemTableEh1->clearRows();
    clearEntry();
    txtRemark->clear();
    {
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(QDate::currentDate());
    }
    // Staff are reloaded with each new document; the stocktaking form loads them only once, in
    // FormShow.
    loadStaff();
    newCode();
}

void TOtherBDFrm::typeChanged()
{
    QString inOut;
    const QString id = DBL_Type->currentKey();
    for (const TChangeType &t : std::as_const(FTypes))
        if (t.SChangeID == id)
            inOut = t.SCInOut;
    // For example, a type with SCInOut "入库" gives the label "入库数量：", and no type gives "出库数量：".
    lblNum->setText((inOut.isEmpty() ? QStringLiteral("出库") : inOut) + QStringLiteral("数量："));
}

// The type box is the first thing a line needs; an empty list offers to add one.
bool TOtherBDFrm::typeChosen()
{
    if (!DBL_Type->currentKey().isEmpty())
        return true;
    if (FTypes.isEmpty()) {
        // If the operator declines, or closes the editor without adding a type, the key stays
        // empty and false is returned.
        if (AskYesNo(this, QStringLiteral("还没有库存变动类型（如报损、报溢），现在添加吗？"), true))
            addType();
        return !DBL_Type->currentKey().isEmpty();
    }
    ShowError(this, QStringLiteral("请选择变动类型！"));
    DBL_Type->setFocus();
    return false;
}

RowSet TOtherBDFrm::findGoods(const QString &text)
{
    return LookupStorageGoods(DBOperator(), text, shopID(), TStorageGoodsKind::Counted);
}

void TOtherBDFrm::goodsTaken(const RowSet &, int)
{
    // For a newly chosen goods item the quantity is reset to 1 and the focus goes to the price,
    // since each line has its own price.
    cneNum->setValue(1);
    cePrice->setFocus();
}

void TOtherBDFrm::unitChosen(int u)
{
    // The price is preset from the unit row's inprice; the stock is shown in that unit.
    cePrice->setValue(Money::fromVariant(FUnits.value(u, QStringLiteral("inprice"))));
    cneStorage->setValue(stockInUnit(u));
}

void TOtherBDFrm::appendLine(const QVariantMap &values)
{
    const int row = MemTableEh1->appendRow(values);
    // lastnum is seeded with the starting quantity, so a later refused edit has a value to return
    // to.
    MemTableEh1->setValue(row, F_LastNum, MemTableEh1->value(row, F_Num));
    // Computes the money and base quantity of the new row at once.
    lineChanged(row, F_Num);
}

void TOtherBDFrm::lineChanged(int row, const QString &field)
{
    // FFollowing stops the re-entry caused by the setValue calls below, which change the row
    // again. Field names are compared without regard to case, and only the quantity triggers the
    // update.
    if (FFollowing || row < 0 || row >= MemTableEh1->recordCount() || field.compare(F_Num, Qt::CaseInsensitive) != 0)
        return;
    FFollowing = true;
    // The flag is cleared on every exit, including a throw.
    const auto done = qScopeGuard([this] { FFollowing = false; });
    // A quantity typed into the grid that is not a plain number of the allowed decimals is
    // refused: the last one stays.
    const auto q = ParseCountQuantity(MemTableEh1->value(row, F_Num), SysConf().AmountDecimal());
    // For example, if "-3" is typed while lastnum is 2, the parse refuses it and the quantity goes
    // back to 2.
    const double num = q ? *q : MemTableEh1->value(row, F_LastNum).toDouble();
    MemTableEh1->setValue(row, F_Num, num);
    MemTableEh1->setValue(row, F_LastNum, num);
    // The line is built only to compute its money and base quantity from the accepted quantity.
    const TChangeLine l{MemTableEh1->text(row, F_GoodsID), MemTableEh1->text(row, QStringLiteral("guincode")),
                        MemTableEh1->value(row, F_Rates).toDouble(), MemTableEh1->money(row, F_Price), num};
    MemTableEh1->setValue(row, F_Money, QVariant::fromValue(l.NMoney()));
    MemTableEh1->setValue(row, F_Fact, l.FactNum());
}

RowSet TOtherBDFrm::findScaleGoods(const TScaleUnit &unit)
{
    return StorageGoodsByID(DBOperator(), unit.GoodsID, shopID(), TStorageGoodsKind::Counted);
}

void TOtherBDFrm::scaleQuantityTaken(double quantity)
{
    // A weighed quantity is taken to the gram, whatever the decimals a typed one may have.
    const int u = DBL_Unit->currentIndex();
    if (u >= 0 && u < FUnits.count() && entryReady())
        appendEntry(u, quantity);
}

bool TOtherBDFrm::entryReady()
{
    if (txtGoodsName->text().trimmed().isEmpty() || txtGoodsID->text().isEmpty()) {
        ShowError(this, QStringLiteral("请选择商品！"));
        txtGoodsName->setFocus();
        return false;
    }
    // The staff member is required at entry already, not only when saving.
    if (staffID().isEmpty()) {
        ShowError(this, QStringLiteral("请选择经办人！"));
        DBL_Staff->setFocus();
        return false;
    }
    return typeChosen();
}

void TOtherBDFrm::addToList()
{
    if (!entryReady())
        return;
    const int u = DBL_Unit->currentIndex();
    // A blank quantity field counts as 0.
    const auto qty = ParseCountQuantity(cneNum->text().trimmed().isEmpty() ? QStringLiteral("0") : cneNum->text(),
                                        SysConf().AmountDecimal());
    // An invalid unit row and a refused quantity get the same message.
    if (u < 0 || u >= FUnits.count() || !qty) {
        ShowError(this, QStringLiteral("数量不正确！"));
        cneNum->setFocus();
        return;
    }
    appendEntry(u, *qty);
}

void TOtherBDFrm::appendEntry(int u, double qty)
{
    // The unit code is the unit box's current data; the rate comes from unitRate for the same row.
    appendLine({{F_GoodsID, txtGoodsID->text()},
                {QStringLiteral("guincode"), DBL_Unit->currentData().toString()},
                {F_Rates, unitRate(u)},
                {QStringLiteral("goodsname"), txtGoodsName->text()},
                {QStringLiteral("unit"), DBL_Unit->currentText()},
                {QStringLiteral("spec"), txtSpec->text()},
                {F_Num, qty},
                {F_Price, QVariant::fromValue(cePrice->value())},
                {QStringLiteral("barcode"), txtBarcode->text()}});
    // The new line becomes the current row of the grid.
    DBGridEh1->setCurrentRow(MemTableEh1->recordCount() - 1);
    clearEntry();
    txtGoodsName->setFocus();
}

void TOtherBDFrm::clearEntry()
{
    clearGoods();
    cePrice->setValue(Money());
    // Unlike the stocktaking entry, the quantity goes back to 1 here, not 0.
    cneNum->setValue(1);
}

void TOtherBDFrm::appendPicked(const TGridModel &m, int r)
{
    const QVariant rates = m.value(r, QStringLiteral("CRates"));
    appendLine({{F_GoodsID, m.value(r, F_GoodsID)},
                {QStringLiteral("guincode"), m.value(r, QStringLiteral("guincode"))},
                {QStringLiteral("goodsname"), m.value(r, QStringLiteral("goodsname"))},
                {QStringLiteral("spec"), m.value(r, QStringLiteral("spec"))},
                {F_Rates, rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble()},
                {QStringLiteral("barcode"), m.value(r, QStringLiteral("barcode"))},
                {QStringLiteral("unit"), m.value(r, QStringLiteral("unit"))},
                {F_Price, QVariant::fromValue(Money::fromVariant(m.value(r, QStringLiteral("inprice"))))},
                {F_Num, 1.0}});
}

void TOtherBDFrm::openPicker()
{
    // The picker opens only after a type is chosen or has just been added.
    if (typeChosen())
        openGoodsPicker(int(TPickerGoods::Stocked));
}

TOtherChangeDoc TOtherBDFrm::document() const
{
    TOtherChangeDoc doc;
    doc.TransCode = txtNo->text().trimmed();
    doc.TransDate = transDate();
    doc.StaffID = staffID();
    doc.ChangeTypeID = DBL_Type->currentKey();
    doc.Remark = txtRemark->text().trimmed();
    for (int r = 0; r < MemTableEh1->recordCount(); ++r) {
        // Rows with a blank goods ID are skipped.
        if (MemTableEh1->text(r, F_GoodsID).trimmed().isEmpty())
            continue;
        // The quantity is read as it stands in the grid, where lineChanged has already put back
        // any refused entry.
        doc.Lines << TChangeLine{MemTableEh1->text(r, F_GoodsID), MemTableEh1->text(r, QStringLiteral("guincode")),
                                 MemTableEh1->value(r, F_Rates).toDouble(), MemTableEh1->money(r, F_Price),
                                 MemTableEh1->value(r, F_Num).toDouble()};
    }
    return doc;
}

void TOtherBDFrm::save()
{
    // A quantity still being typed into the grid is committed first, so it reaches the document.
    postGridEdit();
    GuardSlot(this, [&] {
        const TOtherChangeDoc doc = document();
        if (const auto refusal = CheckOtherChange(doc))
            throw TRefused(*refusal);
        if (!AskYesNo(this, QStringLiteral("确定保存单据吗？")))
            return;
        // The stored code is not shown or printed; newDocument right away proposes a fresh code.
        SaveOtherChange(DBOperator(), CurrentWorkContext(), doc);
        newDocument();
        txtGoodsName->setFocus();
    });
}

void TOtherBDFrm::fillReport(TReport &report)
{
    report.LoadFromFile(QStringLiteral("OtherBD"));
    report.AddDataSet(QStringLiteral("frxDBDataset1"), MemTableEh1);
    report.SetVariable(QStringLiteral("仓库"), StorageName(DBOperator(), shopID()));
    report.SetVariable(QStringLiteral("单据编号"), txtNo->text());
    report.SetVariable(QStringLiteral("单据日期"), dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.SetVariable(QStringLiteral("变动类型"), DBL_Type->currentText());
    report.SetVariable(QStringLiteral("经办人"), DBL_Staff->currentText());
    report.SetVariable(QStringLiteral("备注信息"), txtRemark->text().trimmed());
    // The printout also names the operator of the current work context.
    report.SetVariable(QStringLiteral("操作员"), CurrentWorkContext().OperName);
    report.SetCompanyInfo(CompanyInfo(DBOperator()));
}
