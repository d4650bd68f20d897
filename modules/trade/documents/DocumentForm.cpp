/*
 * Base dialog of the storage documents: a derived form builds its widgets with the make and add
 * steps, then places them with layoutForm. The base supplies the goods look-up, the unit choice,
 * bill numbering, the staff list, printing and the check made on close. Enter in the goods name
 * box goes to lookupGoods, which tries a scale label first, then findGoods and the pick list, and
 * ends in takeGoods, which loads the goods' units into the unit box. Hooks such as goodsTaken,
 * unitChosen, scaleQuantityTaken, appendPicked, addToList and openPicker do nothing here. The line
 * grid's model holds the lines, and lineCount, print and reject all count them there.
 */
#include "DocumentForm.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "FormLayout.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "NumberEdit.h"
#include "PopDBGrid.h"
#include "Report.h"
#include "StorageEntry.h"
#include "StorageRules.h"
#include "pCommandIds.h"
#include "pCommandUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pScaleBarcode.h"
#include "pSelGoods.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TDocumentForm::TDocumentForm(const QString &caption, QWidget *parent)
    : TBaseForm(parent)
    , FCloseQuestion(QStringLiteral("单据没有保存，确定关闭窗口吗？"))
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(900, 620);
    // The tool bar is made here but placed by layoutForm as the layout's menu bar; the add…Command
    // steps fill it.
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

TDocumentForm::~TDocumentForm() = default;

// ---- Steps of the constructors ---------------------------------------------------------

QAction *TDocumentForm::addSaveCommand(const QString &text)
{
    actSave = AddToolCommand(ToolBar, {text, "actSave", {}, Qt::Key_F5});
    ConnectBusy(actSave, [this] { save(); });
    return actSave;
}

QAction *TDocumentForm::addPrintCommand(const QString &text, const char *name)
{
    // GuardSlot runs the work and returns false when it failed; print's result is not needed here.
    actPrint = AddToolCommand(ToolBar, {text, name}, [this] { GuardSlot(this, [&] { print(); }); });
    return actPrint;
}

QAction *TDocumentForm::addDesignCommand(const QString &text)
{
    actDesign = AddToolCommand(ToolBar, {text, "actDesign", {CommandId::DesignDocumentReport}},
                               [this] { GuardSlot(this, [&] { design(); }); });
    return actDesign;
}

QAction *TDocumentForm::addCloseCommand()
{
    ToolBar->addSeparator();
    // Close goes through reject, so the question about unsaved lines is asked here too.
    actClose = AddToolCommand(ToolBar, {QStringLiteral("关闭窗口"), "actClose"}, [this] { reject(); });
    return actClose;
}

void TDocumentForm::addPickerKey()
{
    auto *key = new QAction(this);
    key->setObjectName(QStringLiteral("actPickerKey"));
    key->setShortcut(QKeySequence(Qt::Key_F3));
    key->setShortcutContext(Qt::WindowShortcut);
    // The F3 action sits on no tool bar, so it has to be added to the form for its window shortcut
    // to fire.
    addAction(key);
    connect(key, &QAction::triggered, this, [this] { openPicker(); });
}

void TDocumentForm::makeHeaderFields()
{
    txtNo = FormUi::Edit(this, "txtNo", 30);
    FormUi::MakeUpperCase(txtNo);
    dtpDate = FormUi::DateEdit(this, "dtpDate");
    DBL_Staff = new TLookupCombo(this);
    DBL_Staff->setObjectName(QStringLiteral("DBL_Staff"));
    DBL_Staff->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("经办人"));
    // Sized for a name, not for the empty list a new store starts with.
    DBL_Staff->setMinimumContentsLength(8);
    DBL_Staff->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    OpenListOnEnter(DBL_Staff);
    txtRemark = FormUi::Edit(this, "txtRemark", 100);
    // A new date draws a new bill number; newCode uses this date only when the code follows the
    // document date.
    connect(dtpDate, &QDateEdit::dateChanged, this, &TDocumentForm::newCode);
}

void TDocumentForm::makeGoodsEntry()
{
    auto readOnly = [this](const char *name) {
        QLineEdit *e = FormUi::Edit(this, name);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    txtGoodsID = readOnly("txtGoodsID");
    txtGoodsName = FormUi::Edit(this, "txtGoodsName");
    // Set together with the event filter below, which takes Enter in this box for the goods
    // look-up.
    txtGoodsName->setProperty("ownEnter", true);
    FormUi::MakeUpperCase(txtGoodsName);
    QAction *pick = txtGoodsName->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                            QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actPickGoods"));
    pick->setToolTip(QStringLiteral("选择商品"));
    connect(pick, &QAction::triggered, this, [this] { openPicker(); });
    txtBarcode = readOnly("txtBarcode");
    txtSpec = readOnly("txtSpec");
    DBL_Unit = FormUi::Combo(this, "DBL_Unit");
    cneStorage = new TNumberEdit(this);
    cneStorage->setObjectName(QStringLiteral("cneStorage"));
    cneStorage->setReadOnly(true);
    cneStorage->setFocusPolicy(Qt::NoFocus);
    // Stock can fall below zero, and the box has to show it.
    cneStorage->setAllowNegative(true);
    cneStorage->setDecimals(4);
    cneStorage->setDisplayFormat(QStringLiteral("0.####"));
    connect(DBL_Unit, &QComboBox::currentIndexChanged, this, &TDocumentForm::unitChanged);
    txtGoodsName->installEventFilter(this);
    // The pick list is anchored to the goods name box.
    makeGoodsPopup(txtGoodsName);
}

void TDocumentForm::makeGoodsPopup(QWidget *owner)
{
    popGoods = new TlumPopDBGrid(this);
    popGoods->setObjectName(QStringLiteral("popGoods"));
    if (owner)
        popGoods->setOwnerCtl(owner);
    popGoods->setPopWidth(550);
    popGoods->setPopHeight(250);
    popGoods->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("barcode"), QStringLiteral("条码")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格"))});
}

FormUi::TFieldGrid &TDocumentForm::addGoodsFields(FormUi::TFieldGrid &grid) const
{
    return grid.field(QStringLiteral("商品编号："), txtGoodsID)
        .field(QStringLiteral("商品名称："), txtGoodsName)
        .field(QStringLiteral("商品条码："), txtBarcode)
        .field(QStringLiteral("规格型号："), txtSpec);
}

QList<TGridColumn> TDocumentForm::goodsColumns()
{
    return {TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
            TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
            TGridColumn(QStringLiteral("barcode"), QStringLiteral("商品条码")),
            TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")).centred(),
            TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号"))};
}

QGroupBox *TDocumentForm::makeOperations()
{
    auto *ops = new QGroupBox(QStringLiteral("操作功能"), this);
    btnAdd = new QPushButton(QStringLiteral("添加"), ops);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("删除"), ops);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *l = new QVBoxLayout(ops);
    l->addWidget(btnAdd);
    l->addWidget(btnDelete);
    connect(btnAdd, &QPushButton::clicked, this, [this] { addToList(); });
    connect(btnDelete, &QPushButton::clicked, this, &TDocumentForm::deleteCurrentLine);
    return ops;
}

QGroupBox *TDocumentForm::makeLineGrid(const QString &title, const QList<TGridColumn> &columns, const QStringList &fields)
{
    auto *box = new QGroupBox(title, this);
    DBGridEh1 = new TDataGrid(box);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(columns);
    // The model belongs to the grid; MemTableEh1 only points at it, and a form without a grid
    // counts as having no lines.
    MemTableEh1 = DBGridEh1->model();
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    MemTableEh1->setFields(fields);
    (new QVBoxLayout(box))->addWidget(DBGridEh1);
    return box;
}

void TDocumentForm::addOnEnter(QWidget *edit)
{
    // Only one widget is remembered: a later call replaces it, and Enter on the earlier one is no
    // longer caught, although its filter stays installed.
    FAddOnEnter = edit;
    edit->setProperty("ownEnter", true);
    edit->installEventFilter(this);
}

void TDocumentForm::setTabChain(std::initializer_list<QWidget *> chain)
{
    // Example: {a, b, c} sets a→b and then b→c.
    QWidget *previous = nullptr;
    for (QWidget *w : chain) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

void TDocumentForm::layoutForm(const QList<QObject *> &parts)
{
    auto *root = new QVBoxLayout(this);
    root->setMenuBar(ToolBar);
    for (int i = 0; i < parts.size(); ++i) {
        // The last part takes the spare height. A part that is neither a widget nor a layout is
        // skipped.
        const int stretch = i == parts.size() - 1 ? 1 : 0;
        if (auto *w = qobject_cast<QWidget *>(parts.at(i)))
            root->addWidget(w, stretch);
        else if (auto *l = qobject_cast<QLayout *>(parts.at(i)))
            root->addLayout(l, stretch);
    }
}

void TDocumentForm::setCodePrefix(const QString &prefix, TCodeDate date)
{
    FCodePrefix = prefix;
    FCodeDate = date;
}

// ---- Defaults of what each document says ------------------------------------------------

int TDocumentForm::lineCount() const
{
    return MemTableEh1 ? MemTableEh1->recordCount() : 0;
}

QWidget *TDocumentForm::lineView() const
{
    return DBGridEh1;
}

void TDocumentForm::goodsTaken(const RowSet &, int) {}

void TDocumentForm::unitChosen(int) {}

void TDocumentForm::scaleQuantityTaken(double) {}

RowSet TDocumentForm::findScaleGoods(const TScaleUnit &unit)
{
    // findGoods matches on contained text, so the result is cut down to rows whose goods number
    // equals the label's exactly. With no goodsid column (g < 0), every row is dropped.
    RowSet rs = findGoods(unit.GoodsID);
    const int g = rs.col(QStringLiteral("goodsid"));
    rs.rows.removeIf([&](const QVariantList &r) { return g < 0 || r.value(g).toString().trimmed() != unit.GoodsID; });
    return rs;
}

void TDocumentForm::appendPicked(const TGridModel &, int) {}

void TDocumentForm::addToList() {}

void TDocumentForm::openPicker() {}

// ---- Shared work -------------------------------------------------------------------------

QString TDocumentForm::BillNo() const
{
    return txtNo ? txtNo->text() : QString();
}

QString TDocumentForm::staffID() const
{
    return DBL_Staff->currentKey();
}

QString TDocumentForm::shopID() const
{
    // The host names the storage; "001" until it does.
    const QString shop = CurrentWorkContext().ShopID;
    return shop.isEmpty() ? QStringLiteral("001") : shop;
}

QString TDocumentForm::transDate() const
{
    // The date box holds only a day, so the current clock time fills in the time part.
    return QDateTime(dtpDate->date(), QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TDocumentForm::newCode()
{
    // A code tied to today uses the clock's date; otherwise it uses the date box.
    const QDate day = FCodeDate == TCodeDate::Today ? QDate::currentDate() : dtpDate->date();
    // When no number can be made, the box is left empty rather than showing an old number.
    if (!GuardSlot(this, [&] { txtNo->setText(NewTransCode(DBOperator(), FCodePrefix, day, CurrentWorkContext().LocalFlag)); }))
        txtNo->clear();
}

void TDocumentForm::loadStaff()
{
    GuardSlot(this, [&] { FillStaffCombo(DBL_Staff, ActiveStaff(DBOperator()), DefaultStaffID(DBOperator())); });
}

bool TDocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // The null check keeps a form without a goods box, or without an add-on-Enter widget, from
        // matching a null field.
        if (enter && watched && watched == txtGoodsName) {
            lookupGoods(txtGoodsName, [this](const RowSet &rows, int row) { takeGoods(rows, row); });
            // Enter is consumed here, so nothing else acts on it.
            return true;
        }
        if (enter && watched && watched == FAddOnEnter) {
            addToList();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TDocumentForm::lookupGoods(QLineEdit *edit, const std::function<void(const RowSet &, int)> &take)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        if (FLookupNeedsText) {
            ShowInfo(this, QStringLiteral("请填写查询内容！"));
            edit->setFocus();
        }
        return;
    }
    // Labels are read where goods are entered line by line, not in the boxes that name one goods.
    if (edit == txtGoodsName && readScaleLabel(text))
        return;
    RowSet rs;
    if (!GuardSlot(this, [&] { rs = findGoods(text); }))
        return;
    if (rs.isEmpty()) {
        // Silence here looks like a scanner that does not work.
        ShowInfo(this, QStringLiteral("查无此记录！"));
        FormUi::FocusAll(edit);
        return;
    }
    // -1 means the operator cancelled the pick list, and then nothing is taken.
    const int row = ChooseRow(popGoods, edit, rs);
    if (row >= 0)
        take(rs, row);
}

bool TDocumentForm::readScaleLabel(const QString &text)
{
    const QList<TScaleLayout> layouts = SysConf().ScaleLayouts();
    if (layouts.isEmpty())
        return false;
    // label stays empty when the text is no scale label. read is false when GuardSlot caught a
    // failure, including the refusal thrown below.
    std::optional<TOutcome<TScaleHit>> label;
    TScaleHit hit;
    RowSet rs;
    int row = -1;
    const bool read = GuardSlot(this, [&] {
        label = LookupScaleBarcode(DBOperator(), text, layouts);
        if (!label)
            return;
        hit = label->orThrow();
        rs = findScaleGoods(hit.Unit);
        const int g = rs.col(QStringLiteral("goodsid"));
        const int u = rs.col(QStringLiteral("guincode"));
        // First pass: the goods together with the unit that carries the scale code. Second pass:
        // any unit of that goods. With no guincode column, the first pass takes the goods alone.
        for (int i = 0; i < rs.count() && row < 0; ++i)
            if (rs.rows[i].value(g).toString().trimmed() == hit.Unit.GoodsID
                && (u < 0 || rs.rows[i].value(u).toString().trimmed() == hit.Unit.GUinCode))
                row = i;
        for (int i = 0; i < rs.count() && row < 0; ++i)
            if (rs.rows[i].value(g).toString().trimmed() == hit.Unit.GoodsID)
                row = i;
        // Weighed goods that keep no stock, or are no longer sold, have no place on this document.
        if (row < 0)
            throw TRefused(QStringLiteral("商品“%1”（秤码 %2）不管理库存或已停用，不能录入本单据！")
                               .arg(hit.Unit.GoodsName, hit.Read.ScaleCode));
    });
    if (!read) {
        FormUi::FocusAll(txtGoodsName);
        // true stops lookupGoods from also searching the label text as goods text.
        return true;
    }
    if (!label)
        return false;
    takeGoods(rs, row);
    // takeGoods leaves the old goods shown when its units could not be read.
    if (txtGoodsID->text().trimmed() != hit.Unit.GoodsID)
        return true; // the goods' units could not be read; shown already
    // The label's quantity is in the unit that carries the scale code.
    for (int u = 0; u < DBL_Unit->count(); ++u)
        if (DBL_Unit->itemData(u).toString().trimmed() == hit.Unit.GUinCode && u != DBL_Unit->currentIndex())
            DBL_Unit->setCurrentIndex(u);
    scaleQuantityTaken(hit.Quantity);
    return true;
}

void TDocumentForm::takeGoods(const RowSet &rows, int row)
{
    const QString gid = rows.text(row, QStringLiteral("goodsid"));
    RowSet units;
    if (!GuardSlot(this, [&] { units = GoodsUnits(DBOperator(), gid); }))
        return;
    FUnits = units;
    FGoodsCost = Money::fromVariant(rows.value(row, QStringLiteral("costprice")));
    // Stock is kept in the base unit. stockInUnit divides it by the unit's rate.
    FStockBase = rows.value(row, QStringLiteral("storagecount")).toDouble();
    txtGoodsID->setText(gid);
    txtGoodsName->setText(rows.text(row, QStringLiteral("goodsname")));
    txtBarcode->setText(rows.text(row, QStringLiteral("barcode")));
    txtSpec->setText(rows.text(row, QStringLiteral("spec")));
    {
        const QSignalBlocker block(DBL_Unit);
        DBL_Unit->clear();
        for (int i = 0; i < FUnits.count(); ++i)
            DBL_Unit->addItem(FUnits.text(i, QStringLiteral("unit")), FUnits.text(i, QStringLiteral("guincode")));
        DBL_Unit->setCurrentIndex(-1);
    }
    DBL_Unit->setCurrentIndex(DBL_Unit->findData(rows.text(row, QStringLiteral("guincode"))));
    goodsTaken(rows, row);
}

void TDocumentForm::unitChanged()
{
    const int u = DBL_Unit->currentIndex();
    // Also guards against the -1 of an empty box and against a box holding more entries than
    // FUnits.
    if (u < 0 || u >= FUnits.count())
        return;
    txtSpec->setText(FUnits.text(u, QStringLiteral("spec")));
    txtBarcode->setText(FUnits.text(u, QStringLiteral("barcode")));
    unitChosen(u);
}

double TDocumentForm::unitRate(int unitRow) const
{
    const QVariant rates = FUnits.value(unitRow, QStringLiteral("crates"));
    const double r = rates.isNull() ? 1.0 : Money::fromVariant(rates).toDouble();
    // A missing or non-positive rate counts as 1, so stockInUnit never divides by zero. Example: a
    // base stock of 24 with a rate of 12 gives 2 in that unit.
    return r > 0 ? r : 1.0;
}

double TDocumentForm::stockInUnit(int unitRow) const
{
    return FStockBase / unitRate(unitRow);
}

void TDocumentForm::clearGoods()
{
    for (QLineEdit *e : {txtGoodsID, txtGoodsName, txtBarcode, txtSpec})
        e->clear();
    // Resets every value takeGoods filled, so no stale units, cost or stock carry over to the next
    // goods.
    FUnits = {};
    FGoodsCost = Money();
    FStockBase = 0;
    {
        const QSignalBlocker block(DBL_Unit);
        DBL_Unit->clear();
    }
    cneStorage->setValue(0);
}

void TDocumentForm::AppendRecord(QObject *sender)
{
    // openGoodsPicker passes this method's name as AppendMtd. A sender that is not a TDataGrid, or
    // a grid without a valid current row, adds nothing.
    auto *grid = qobject_cast<TDataGrid *>(sender);
    if (!grid)
        return;
    const int r = grid->currentRow();
    if (r < 0 || r >= grid->model()->recordCount())
        return;
    appendPicked(*grid->model(), r);
}

void TDocumentForm::openGoodsPicker(int pickerTag)
{
    TSelGoodsFrm picker(this);
    picker.setTag(pickerTag);
    picker.setProperty("StorageID", shopID());
    picker.setProperty("Grid", QVariant::fromValue<QObject *>(lineView()));
    picker.setProperty("ParentFrm", QVariant::fromValue<QObject *>(this));
    picker.setProperty("AppendMtd", QStringLiteral("AppendRecord"));
    // The picker runs modally and is gone when exec returns.
    picker.exec();
}

void TDocumentForm::print()
{
    // A document with no lines prints nothing; design still opens on an empty one.
    if (lineCount() == 0)
        return;
    beforePrint();
    TReport report;
    fillReport(report);
    report.ShowPreview(this);
}

void TDocumentForm::design()
{
    TReport report;
    fillReport(report);
    report.Design(this);
}

void TDocumentForm::postGridEdit()
{
    QWidget *grid = lineView();
    QWidget *f = QApplication::focusWidget();
    // Only acts when focus is inside the line grid, such as in a cell editor.
    if (!grid || !f || !grid->isAncestorOf(f))
        return;
    if (auto *dg = qobject_cast<TDataGrid *>(grid)) {
        // Moving focus off the cell editor to the grid's view lets Qt commit the edited value to
        // the model.
        if (f != dg->view())
            dg->view()->setFocus();
    } else if (f != grid) {
        grid->setFocus();
    }
}

void TDocumentForm::deleteCurrentLine()
{
    // Nothing happens without a grid or without a current row.
    if (DBGridEh1 && DBGridEh1->currentRow() >= 0)
        MemTableEh1->deleteRow(DBGridEh1->currentRow());
}

void TDocumentForm::reject()
{
    // The question is asked only when lines exist. A no keeps the form open.
    if (lineCount() > 0 && !AskYesNo(this, FCloseQuestion))
        return;
    TBaseForm::reject();
}
