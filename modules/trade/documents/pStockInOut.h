#pragma once
// The purchase document screen: goods received from a supplier (Tag 1) or sent back to one
// (Tag -1), entered line by line and handed to the settlement dialog, which stores them.
#include "DocumentForm.h"
#include "GridModel.h"
#include "LookupCombo.h"
#include "StockRules.h"

#include <functional>

class QLabel;
class TMoneyEdit;

// The fields of the document's line table (the settlement reads them by name).
QStringList StockLineFields();

class TStockFrm : public TDocumentForm {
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

    TGridModel *Lines() const { return MemTableEh1; }
    QString Title() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void save() override;
    void fillReport(TReport &report) override;
    RowSet findGoods(const QString &text) override;
    void goodsTaken(const RowSet &rows, int row) override;
    RowSet findScaleGoods(const TScaleUnit &unit) override;
    void scaleQuantityTaken(double quantity) override;
    void unitChosen(int unitRow) override;
    void appendPicked(const TGridModel &picked, int row) override;
    void addToList() override;
    void openPicker() override;

private:
    void buildToolbar();
    QGroupBox *buildHeader();
    QGroupBox *buildEntry();
    QGroupBox *buildLines();
    // The keys the entry group's caption names: F3 the picker, F4 the reference price, F6 the
    // quantity.
    void addEntryKeys();
    // `Tag` 1 is a purchase; anything else a purchase return.
    bool isPurchase() const { return TagAs<TStockDirection>() == TStockDirection::Purchase; }
    void loadSuppliers();
    void reloadStaff();
    QString supplierID() const;
    void clearEntry();
    void lineChanged(int row, const QString &field);
    void appendLine(const QVariantMap &values);
    void deleteLine(bool ask);
    void addSupplier();
    void addGoods();
    void addStaff();

    QAction *actAddSupplier;
    QAction *actAddGoods;
    QAction *actAddStaff;
    QLabel *lblTitle;
    TLookupCombo *DBL_Supplier;
    TMoneyEdit *ceInprice;
    TNumberEdit *cneAmount;

    RowSet FSuppliers;
    bool FFollowing = false; // the form itself is changing dependent fields of a line
};
