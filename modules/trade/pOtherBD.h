#pragma once
// Other stock changes: goods taken out of or put into the current storage for a reason of
// the storage change types (damage, loss, overflow, own use), entered line by line.
#include "BaseForm.h"
#include "Money.h"
#include "RowSet.h"
#include "StorageRules.h"

class QAction;
class QComboBox;
class TLookupCombo;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class TDataGrid;
class TGridModel;
class TMoneyEdit;
class TNumberEdit;
class TReport;
class TlumPopDBGrid;


class TOtherBDFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOtherBDFrm(QWidget *parent = nullptr);
    ~TOtherBDFrm() override;

    TGridModel *Lines() const { return MemTableEh1; }
    QString BillNo() const;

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
    void typeChanged();
    void lookupGoods();
    void takeGoods(const RowSet &rows, int row);
    void unitChanged();
    void addToList();
    void appendLine(const QVariantMap &values);
    void lineChanged(int row, const QString &field);
    void clearEntry();
    void openPicker();
    void save();
    void print();
    void design();
    void fillReport(TReport &report);
    TOtherChangeDoc document() const;
    QString shopID() const;

    QToolBar *ToolBar;
    QAction *actSave;
    QAction *actPrint;
    QAction *actDesign;
    QAction *actClose;
    QLineEdit *txtNo;
    QDateEdit *dtpDate;
    TLookupCombo *DBL_Staff;
    TLookupCombo *DBL_Type;
    QLineEdit *txtRemark;
    QLineEdit *txtGoodsID;
    QLineEdit *txtGoodsName;
    QLineEdit *txtBarcode;
    QLineEdit *txtSpec;
    QComboBox *DBL_Unit;
    TMoneyEdit *cePrice;
    TNumberEdit *cneStorage;
    QLabel *lblNum;
    TNumberEdit *cneNum;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    TDataGrid *DBGridEh1;
    TGridModel *MemTableEh1;
    TlumPopDBGrid *popGoods;

    QList<TChangeType> FTypes;
    RowSet FUnits;
    double FStockBase = 0;
    bool FFollowing = false;
};
