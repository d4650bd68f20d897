#pragma once
// Stocktaking: the goods of the current storage are counted, line by line or all at once
// (batch fill), and the stock is corrected by the differences when the document is saved.
#include "BaseForm.h"
#include "Money.h"
#include "RowSet.h"

class QAction;
class QComboBox;
class TLookupCombo;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class TCountListModel;
class TMoneyEdit;
class TNumberEdit;
class TReport;
class TlumPopDBGrid;
struct TStocktakingDoc;

class TInventoryFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TInventoryFrm(QWidget *parent = nullptr);
    ~TInventoryFrm() override;

    TCountListModel *List() const { return MemTableEh1; }
    QTableView *Grid() const { return DBGridEh1; }
    QString BillNo() const;

    // Fills the list with the goods kept in the current storage: all of them (empty category)
    // or those of exactly one category. Database failures throw.
    void BatchFill(const QString &categoryID);

    // Called by the goods picker once per chosen row, with the picker's grid as sender.
    Q_INVOKABLE void AppendRecord(QObject *sender);

public slots:
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void newDocument();
    void newCode();
    void lookupGoods();
    void takeGoods(const RowSet &rows, int row);
    void unitChanged();
    void countChanged();
    void addToList();
    void clearEntry();
    void deleteLine();
    void openPicker();
    void openBatch();
    void save();
    void print();
    void fillReport(TReport &report);
    void updateFooter();
    TStocktakingDoc document() const;
    QString shopID() const;

    QToolBar *ToolBar;
    QAction *actSave;
    QAction *actPrint;
    QAction *actBatch;
    QAction *actClose;
    QLineEdit *txtNo;
    QDateEdit *dtpDate;
    TLookupCombo *DBL_Staff;
    QLineEdit *txtRemark;
    QLineEdit *txtGoodsID;
    QLineEdit *txtGoodsName;
    QLineEdit *txtBarcode;
    QLineEdit *txtSpec;
    QComboBox *DBL_Unit;
    TMoneyEdit *ceCost;
    TNumberEdit *cneStorage;
    TNumberEdit *cnePD;
    TNumberEdit *cneCY;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    QTableView *DBGridEh1;
    QLabel *lblFooter;
    TCountListModel *MemTableEh1;
    TlumPopDBGrid *popGoods;

    RowSet FUnits;
    Money FGoodsCost;   // cost price of the goods being entered, per base unit
    double FStockBase = 0; // its stock in base units
};
