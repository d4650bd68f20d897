#pragma once
// The front counter: the cashier rings up a sale or a sales return with the keyboard alone and
// hands it to the settlement dialog, which stores it and prints the receipt. Works as a modal
// window (Tag 0) and as a borderless child filling the main window.
#include "BaseForm.h"
#include "PosRules.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TCounterLink;
class TCustomerDisplay;
class TDBOperator;
class TDataGrid;
class TGridModel;
class TlumPopDBGrid;

class TPosSaleFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPosSaleFrm(QWidget *parent = nullptr);
    ~TPosSaleFrm() override;

    // Creates the settlement dialog; by default through this library's module table.
    using TSettleFactory = std::function<QDialog *(QWidget *parent)>;
    static void SetSettleFactory(TSettleFactory factory);

    // The settlement dialog's report of the stored sale, shown as the last sale's figures.
    Q_INVOKABLE void SetLastTransInfo(double bill, double discount, double tendered, double change);

    TGridModel *lines() const;
    bool holdsUnsavedSale() const;
    bool isReturn() const { return FReturn; }
    const TPosMember &member() const { return FMember; }
    // Online or selling from the outbox (server mode).
    TCounterLink *link() const { return FLink; }
    // The window facing the customer; null while the settings keep it off.
    TCustomerDisplay *customerDisplay() const { return FDisplay; }

    // Keys, also shown on the screen.
    static const QString KeyHints;

    void reject() override;

protected:
    void FormShow() override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool handleKey(int key, QObject *watched);
    void entryEntered();
    void addGoods(const TPosGoods &goods, double num);
    void addScaleGoods(const TPosScaleGoods &scanned);
    void showLineOnDisplay(int row);
    void openDrawer();
    void qtyEntered();
    void rebateEntered();
    void priceEntered();
    // The price of a unit for the current customer at this moment.
    TLinePrice priceOf(const TPosGoods &goods);
    void memberEntered();
    void deleteLine();
    void clearSale(bool ask);
    void toggleReturn();
    void settle();
    void moveRow(int step);
    void setMember(const TPosMember &m);
    void loadStaff();
    void refresh();
    int currentLine() const;
    void focusEntry();
    QString storageID() const;
    // Where goods, members and promotions are read: the server, or the outbox while offline.
    TDBOperator &counterDb();
    void showLinkState();
    void showOutbox();
    // GuardSlot for work that reads the counter's database: a server lost on the way turns the
    // counter offline and the work runs once more, on the outbox, without bothering the cashier.
    template <typename F>
    bool guardCounter(F &&work);

    QLabel *lblMode;
    QLabel *lblTotal;
    QLabel *lblCount;
    QLabel *lblMember;
    QLabel *lblLast;
    QLabel *lblLink;
    QLineEdit *edtEntry;
    QLineEdit *edtQty;
    QLineEdit *edtRebate;
    QLineEdit *edtPrice;
    QLineEdit *edtMember;
    QComboBox *cbStaff;
    TDataGrid *DBGridEh1;
    TlumPopDBGrid *popGoods;

    TPosMember FMember;
    TPosPromotions FPromos;
    bool FReturn = false;
    bool FClosing = false;
    TCustomerDisplay *FDisplay = nullptr;
    TCounterLink *FLink = nullptr;
    QString FTitle;
    bool FPaidShown = false; // the display shows the last sale's payment until the next line
};
