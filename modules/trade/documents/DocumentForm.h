#pragma once
// What the document screens share: the tool bar (save on F5, print, report design, close), the
// header edits (code, date, staff, remark), the goods entry line with its look-up, pop-up list,
// units and picker, the printout and the question before unsaved lines are thrown away. A
// document screen declares its own header fields, columns, report and save.
//
//     TOtherBDFrm::TOtherBDFrm(QWidget *parent) : TDocumentForm(QStringLiteral("其它库存变动"), parent)
//     {
//         setCodePrefix(QStringLiteral("QT"), TCodeDate::Document);
//         buildToolbar();   // addSaveCommand(); addPrintCommand(...); addCloseCommand();
//         buildHeader();    // FormUi::TFieldGrid over txtNo, dtpDate, DBL_Staff, ...
//         buildEntry();     // makeGoodsEntry() and the screen's own price and quantity
//         buildLines();     // makeLineGrid(columns, fields)
//     }
#include "BaseForm.h"
#include "Money.h"
#include "RowSet.h"

#include <functional>
#include <initializer_list>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class QVBoxLayout;
class TDataGrid;
struct TGridColumn;
class TGridModel;
class TLookupCombo;
class TNumberEdit;
class TReport;
class TlumPopDBGrid;
struct TScaleUnit;
namespace FormUi {
class TFieldGrid;
}

// Which day a new document code counts: the document's own date, or the day it is made on.
enum class TCodeDate { Document, Today };

class TDocumentForm : public TBaseForm {
    Q_OBJECT
public:
    TDocumentForm(const QString &caption, QWidget *parent = nullptr);
    ~TDocumentForm() override;

    QString BillNo() const;

    // Called by the goods picker once per chosen row, with the picker's grid as sender.
    Q_INVOKABLE void AppendRecord(QObject *sender);

public slots:
    // Lines not saved yet are thrown away only when the operator says so.
    void reject() override;

protected:
    // ---- What each document says -------------------------------------------------------
    virtual int lineCount() const;
    // The view of the lines: the line grid unless the screen has its own.
    virtual QWidget *lineView() const;
    virtual void deleteCurrentLine();
    virtual void save() = 0;
    // The template, its data set and variables; print and design share it.
    virtual void fillReport(TReport &report) = 0;
    // The rows a typed text finds; each row one unit of one goods item.
    virtual RowSet findGoods(const QString &text) = 0;
    // After the look-up filled number, name, units and stock: the screen's own fields and focus.
    virtual void goodsTaken(const RowSet &rows, int row);
    // A weighed goods label scanned into the goods name: its goods and unit are in the entry
    // (as the look-up puts them), and the label's quantity (kilograms, or pieces for a count
    // label) goes where the screen takes a quantity, and on into the lines. By default the
    // quantity is left for the operator to type.
    virtual void scaleQuantityTaken(double quantity);
    // The look-up's row of the goods a scale label names (rows as findGoods gives them); the
    // default asks findGoods for the goods number and keeps that goods' rows.
    virtual RowSet findScaleGoods(const TScaleUnit &unit);
    // A unit of FUnits was chosen (after spec and barcode were taken from it).
    virtual void unitChosen(int unitRow);
    // A row handed over by the goods picker.
    virtual void appendPicked(const TGridModel &picked, int row);
    virtual void addToList();
    // Called before the printout reads the lines (a list read in pages reads the rest).
    virtual void beforePrint() {}

    // ---- Steps of the constructors -----------------------------------------------------
    QAction *addSaveCommand(const QString &text = QStringLiteral("保存单据"));
    QAction *addPrintCommand(const QString &text, const char *name = "actPrint");
    QAction *addDesignCommand(const QString &text);
    QAction *addCloseCommand();
    // F3 opens the goods picker, as the button at the end of the goods name does.
    void addPickerKey();
    // txtNo (upper case), dtpDate, DBL_Staff (Enter in an empty box opens its list), txtRemark.
    void makeHeaderFields();
    // txtGoodsID, txtGoodsName (upper case, Enter looks up, a button opens the picker),
    // txtBarcode, txtSpec, DBL_Unit, cneStorage and the pop-up list under the name.
    void makeGoodsEntry();
    // The pop-up list a look-up with several rows opens (made by makeGoodsEntry too).
    void makeGoodsPopup(QWidget *owner);
    // The goods entry's first row: number, name, barcode and 规格.
    FormUi::TFieldGrid &addGoodsFields(FormUi::TFieldGrid &grid) const;
    // The line grid's first columns: number (with "合计" under it), name, barcode, unit, spec.
    static QList<TGridColumn> goodsColumns();
    // "操作功能" with btnAdd ("添加") and btnDelete ("删除" the current line).
    QGroupBox *makeOperations();
    // The line grid and its table, in a group box titled `title`.
    QGroupBox *makeLineGrid(const QString &title, const QList<TGridColumn> &columns, const QStringList &fields);
    // Enter in `edit` adds the entry to the lines.
    void addOnEnter(QWidget *edit);
    // Tab and Enter walk the controls in this order.
    void setTabChain(std::initializer_list<QWidget *> chain);
    // The tool bar on top, then the given parts (a widget or a layout), the last one stretched.
    void layoutForm(const QList<QObject *> &parts);
    void setCodePrefix(const QString &prefix, TCodeDate date);
    // Enter in the goods edit with nothing typed says "请填写查询内容！" instead of nothing.
    void setLookupNeedsText(bool needs) { FLookupNeedsText = needs; }
    // The question before unsaved lines are thrown away.
    void setCloseQuestion(const QString &text) { FCloseQuestion = text; }

    // ---- Work shared by the documents --------------------------------------------------
    void newCode();
    // Staff list with the default staff member chosen.
    void loadStaff();
    // Looks `edit`'s text up and hands the chosen row to `take`; an unmatched text says
    // "查无此记录！".
    void lookupGoods(QLineEdit *edit, const std::function<void(const RowSet &, int)> &take);
    void takeGoods(const RowSet &rows, int row);
    // `text` read as a scale label of the store's layouts: true when it was one (its line is
    // added, or a wrong check digit or unknown scale code was shown in "系统提示").
    bool readScaleLabel(const QString &text);
    void clearGoods();
    void openGoodsPicker(int pickerTag);
    virtual void openPicker();
    void print();
    void design();
    // A value being typed into the line grid is taken before the lines are read.
    void postGridEdit();
    QString staffID() const;
    QString shopID() const;
    QString transDate() const;
    double unitRate(int unitRow) const;
    // The stock of the goods being entered, in the unit `unitRow`.
    double stockInUnit(int unitRow) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    QToolBar *ToolBar = nullptr;
    QAction *actSave = nullptr;
    QAction *actPrint = nullptr;
    QAction *actDesign = nullptr;
    QAction *actClose = nullptr;
    QLineEdit *txtNo = nullptr;
    QDateEdit *dtpDate = nullptr;
    TLookupCombo *DBL_Staff = nullptr;
    QLineEdit *txtRemark = nullptr;
    QLineEdit *txtGoodsID = nullptr;
    QLineEdit *txtGoodsName = nullptr;
    QLineEdit *txtBarcode = nullptr;
    QLineEdit *txtSpec = nullptr;
    QComboBox *DBL_Unit = nullptr;
    TNumberEdit *cneStorage = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    TDataGrid *DBGridEh1 = nullptr;
    TGridModel *MemTableEh1 = nullptr;
    TlumPopDBGrid *popGoods = nullptr;

    RowSet FUnits;       // units of the goods being entered
    Money FGoodsCost;    // its cost price per base unit
    double FStockBase = 0; // its stock in base units

private:
    void unitChanged();

    QString FCodePrefix;
    TCodeDate FCodeDate = TCodeDate::Document;
    bool FLookupNeedsText = false;
    QString FCloseQuestion;
    QWidget *FAddOnEnter = nullptr;
};
