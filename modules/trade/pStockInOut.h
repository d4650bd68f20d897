#pragma once
// The purchase document screen: goods received from a supplier (Tag 1) or sent back to one
// (Tag -1), entered line by line and handed to the settlement dialog, which stores them.
#include "BaseForm.h"
#include "GridModel.h"
#include "LookupCombo.h"
#include "Money.h"
#include "RowSet.h"
#include "StockRules.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;
class QToolBar;
class TDataGrid;
class TMoneyEdit;
class TNumberEdit;
class TlumPopDBGrid;
class TReport;

// The fields of the document's line table (the settlement reads them by name).
QStringList StockLineFields();

class TStockFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TStockFrm(QWidget *parent = nullptr);
    ~TStockFrm() override;

    // Creates the settlement dialog; by default through TradeDesk's module table ("结帐").
    // Null: no settlement available, the save stops silently.
    using TSettleFactory = std::function<QDialog *()>;
    static void SetSettleFactory(TSettleFactory factory);

    // The print flag the settlement dialog reports back, shared by TradeDesk's documents.
    Q_INVOKABLE void CheckPrint(bool print);
    static bool PrintFlag();

    // Called by the goods picker once per chosen row, with the picker's grid as sender.
    Q_INVOKABLE void AppendRecord(QObject *sender);

    TGridModel *Lines() const { return MemTableEh1; }
    QString BillNo() const;
    QString Title() const;

public slots:
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    QGroupBox *buildHeader();
    QGroupBox *buildEntry();
    QGroupBox *buildLines();
    void wireCommands();
    // `Tag` 1 is a purchase; anything else a purchase return.
    bool isPurchase() const { return TagAs<TStockDirection>() == TStockDirection::Purchase; }
    void loadSuppliers();
    void loadStaff();
    void newCode();
    QString supplierID() const;
    QString staffID() const;
    void lookupGoods();
    void takeGoods(const RowSet &rows, int row);
    void unitChanged();
    void addToList();
    void clearEntry();
    void lineChanged(int row, const QString &field);
    void appendLine(const QVariantMap &values);
    void deleteLine(bool ask);
    void openPicker();
    void addSupplier();
    void addGoods();
    void addStaff();
    void save();
    void preview();
    void design();
    bool fillReport(TReport &report) const;
    bool askClose();

    QToolBar *ToolBar;
    QAction *actAddSupplier;
    QAction *actAddGoods;
    QAction *actAddStaff;
    QAction *actSave;
    QAction *actPreview;
    QAction *actDesign;
    QAction *actClose;
    QLabel *lblTitle;
    TLookupCombo *DBL_Supplier;
    TLookupCombo *DBL_Staff;
    QDateEdit *dtpDate;
    QLineEdit *txtNo;
    QLineEdit *txtRemark;
    QLineEdit *txtGoodsID;
    QLineEdit *txtGoodsName;
    QLineEdit *txtBarcode;
    QLineEdit *txtSpec;
    QComboBox *DBL_Unit;
    TMoneyEdit *ceInprice;
    TNumberEdit *cneStorage;
    TNumberEdit *cneAmount;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    QWidget *entryGroup;
    TDataGrid *DBGridEh1;
    TGridModel *MemTableEh1; // the grid's own table
    TlumPopDBGrid *popGoods;

    RowSet FSuppliers;
    RowSet FUnits;
    Money FGoodsCost; // cost price of the goods being entered
    bool FFollowing = false; // the form itself is changing dependent fields of a line
};
