#pragma once
// The settlement dialog: takes the payment for one goods document and stores the whole
// document. The caller sets the properties below by name, hands over its line table and shows
// the dialog modally; the result is 1 when the document was stored (BillNo and Balance then
// hold what was stored) and 2 when the operator cancelled. The rules and the save live in
// SettleRules; this form gathers the operator's entries and shows where they stand.
#include "BaseForm.h"
#include "pDBOperator.h"
#include "Money.h"
#include "SettleRules.h"

#include <QPointer>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TMoneyEdit;
class TReport;

class TTradeSettleFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(int ReckonType READ ReckonType WRITE setReckonType)
    // The caller's line table: an object with invokable fields(), recordCount() and
    // value(int, QString), such as a TGridModel.
    Q_PROPERTY(QObject *MemTableEh READ MemTableEh WRITE setMemTableEh)
    Q_PROPERTY(QString BillNo READ BillNo WRITE setBillNo)
    // Amounts hold Money; they also take decimal text or a number.
    Q_PROPERTY(QVariant BillMoney READ BillMoneyVariant WRITE setBillMoneyVariant)
    Q_PROPERTY(QString StorageID READ StorageID WRITE setStorageID)
    Q_PROPERTY(QString CSID READ CSID WRITE setCSID)
    Q_PROPERTY(QString StaffID READ StaffID WRITE setStaffID)
    Q_PROPERTY(QVariant Balance READ BalanceVariant WRITE setBalanceVariant)
    Q_PROPERTY(QString TransDate READ TransDate WRITE setTransDate)
    Q_PROPERTY(QString TransRemark READ TransRemark WRITE setTransRemark)
    // Print callback for kinds 2 to 5: CheckPrintMethod (default "CheckPrint") is invoked on
    // the CheckPrint object with one bool, the state of "打印单据 [F7]".
    Q_PROPERTY(QObject *CheckPrint READ CheckPrint WRITE setCheckPrint)
    Q_PROPERTY(QString CheckPrintMethod READ CheckPrintMethod WRITE setCheckPrintMethod)
    // Optional for sales: SetLastTransInfoMethod (default "SetLastTransInfo") is invoked on the
    // SetLastTransInfo object with four doubles: document amount, discount, tendered, change,
    // each with the document's sign.
    Q_PROPERTY(QObject *SetLastTransInfo READ SetLastTransInfo WRITE setSetLastTransInfo)
    Q_PROPERTY(QString SetLastTransInfoMethod READ SetLastTransInfoMethod WRITE setSetLastTransInfoMethod)
    Q_PROPERTY(int bDefMem READ bDefMem WRITE setbDefMem)
    Q_PROPERTY(int iBirthday READ iBirthday WRITE setiBirthday)
    Q_PROPERTY(int CurIntegral READ CurIntegral WRITE setCurIntegral)
    Q_PROPERTY(QString MemName READ MemName WRITE setMemName)
    Q_PROPERTY(int iPrintStyle READ iPrintStyle WRITE setiPrintStyle)
    Q_PROPERTY(QString MemType READ MemType WRITE setMemType)
    Q_PROPERTY(QString PosComputer READ PosComputer WRITE setPosComputer)
    Q_PROPERTY(int iMode READ iMode WRITE setiMode)
    // After a stored sale: its points (signed). Read only.
    Q_PROPERTY(int Points READ Points)
    // A counter in server mode names its outbox's connection. With Offline set the dialog reads
    // from the outbox and queues the sale there; a save that finds the server gone queues it
    // too and sets Offline, which the counter reads back.
    Q_PROPERTY(QString OutboxConnection READ OutboxConnection WRITE setOutboxConnection)
    Q_PROPERTY(bool Offline READ Offline WRITE setOffline)

public:
    Q_INVOKABLE explicit TTradeSettleFrm(QWidget *parent = nullptr);
    ~TTradeSettleFrm() override;

    static const QString IdleCaption;
    static const QString SavingCaption;
    static const QString ArrearsHintText;

    // Where the receipt of a counter document goes: the named printer, copies, no dialog.
    // Replaceable so that a receipt can be written elsewhere (a PDF file in the tests).
    using TReceiptPrinter = std::function<bool(const TReport &report, const QString &printerName, int copies)>;
    static void SetReceiptPrinter(TReceiptPrinter printer);

    int ReckonType() const { return int(FReckonType); }
    void setReckonType(int kind);
    QObject *MemTableEh() const { return FMemTableEh; }
    void setMemTableEh(QObject *table) { FMemTableEh = table; }
    QString BillNo() const { return FBillNo; }
    void setBillNo(const QString &code) { FBillNo = code; }
    Money BillMoney() const { return FBillMoney; }
    void setBillMoney(const Money &m);
    QVariant BillMoneyVariant() const { return QVariant::fromValue(FBillMoney); }
    void setBillMoneyVariant(const QVariant &v) { setBillMoney(Money::fromVariant(v)); }
    QString StorageID() const { return FStorageID; }
    void setStorageID(const QString &id) { FStorageID = id; }
    QString CSID() const { return FCSID; }
    void setCSID(const QString &id) { FCSID = id; }
    QString StaffID() const { return FStaffID; }
    void setStaffID(const QString &id) { FStaffID = id; }
    Money Balance() const { return FBalance; }
    void setBalance(const Money &m) { FBalance = m; }
    QVariant BalanceVariant() const { return QVariant::fromValue(FBalance); }
    void setBalanceVariant(const QVariant &v) { FBalance = Money::fromVariant(v); }
    QString TransDate() const { return FTransDate; }
    void setTransDate(const QString &d) { FTransDate = d; }
    QString TransRemark() const;
    void setTransRemark(const QString &remark);
    QObject *CheckPrint() const { return FCheckPrint; }
    void setCheckPrint(QObject *o) { FCheckPrint = o; }
    QString CheckPrintMethod() const { return FCheckPrintMethod; }
    void setCheckPrintMethod(const QString &m) { FCheckPrintMethod = m; }
    QObject *SetLastTransInfo() const { return FSetLastTransInfo; }
    void setSetLastTransInfo(QObject *o) { FSetLastTransInfo = o; }
    QString SetLastTransInfoMethod() const { return FSetLastTransInfoMethod; }
    void setSetLastTransInfoMethod(const QString &m) { FSetLastTransInfoMethod = m; }
    int bDefMem() const { return FbDefMem; }
    void setbDefMem(int v) { FbDefMem = v; }
    int iBirthday() const { return FiBirthday; }
    void setiBirthday(int v) { FiBirthday = v; }
    int CurIntegral() const { return FCurIntegral; }
    void setCurIntegral(int v) { FCurIntegral = v; }
    QString MemName() const { return FMemName; }
    void setMemName(const QString &n) { FMemName = n; }
    int iPrintStyle() const { return FiPrintStyle; }
    void setiPrintStyle(int v) { FiPrintStyle = v; }
    QString MemType() const { return FMemType; }
    void setMemType(const QString &v) { FMemType = v; }
    QString PosComputer() const { return FPosComputer; }
    void setPosComputer(const QString &v) { FPosComputer = v; }
    int iMode() const { return FiMode; }
    void setiMode(int v) { FiMode = v; }
    QString OutboxConnection() const { return FOutboxConnection; }
    void setOutboxConnection(const QString &v) { FOutboxConnection = v; }
    bool Offline() const { return FOffline; }
    void setOffline(bool v) { FOffline = v; }
    int Points() const { return FPoints; }

    const TSettleSession &Session() const { return FSession; }

    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QHBoxLayout *buildKindRow();
    QHBoxLayout *buildAmounts();
    QWidget *buildRemark();
    QHBoxLayout *buildChecks();
    QWidget *buildArrearsHint();
    QHBoxLayout *buildKeyHints();
    QHBoxLayout *buildButtons();
    void wireKeys();
    bool handleKey(int key);
    bool saving() const;
    void loadModes();
    void showSession();
    void showPayments();
    void showChange();
    void focusPayMoney();
    void modeChosen(int index);
    void payMoneyEdited(const Money &m);
    bool enterPayment();
    void toggleIfUsable(QCheckBox *box);
    void arrearsToggled(bool on);
    void allowArrears();
    void depositToggled(bool on);
    void askDiscount();
    void resetPayment();
    void save();
    TSettleInput gatherInput() const;
    // The counter's receipt settings and who printed it, as both receipt paths need them.
    TSettleReceiptContext receiptContext() const;
    void printReceipt(const TSettleInput &in, const TSettleResult &r);
    void printReceiptDirect(const TSettleInput &in, const TSettleResult &r, bool openDrawer);
    void afterSave(const TSettleInput &in, const TSettleResult &r);

    QLineEdit *edtTransType;
    TMoneyEdit *aceTransMoney;
    TMoneyEdit *ATCurrencyEdit1;
    TMoneyEdit *acePaiedMoney;
    TMoneyEdit *acePayMoney;
    TMoneyEdit *aceChangeMoney;
    QLabel *lblChange;
    QComboBox *DBL_PAY;
    TDataGrid *DBGridEh_PayList;
    QWidget *pnlRemark;
    QLineEdit *txtRMK;
    QCheckBox *chkArrears;
    QCheckBox *chkToFill;
    QCheckBox *chkPrint;
    QWidget *pnlArrearsHint;
    QLabel *lblArrearsHint;
    QPushButton *btnAllowArrears;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    TSettleSession FSession;
    bool FShowing = false; // the form itself is changing its boxes: no change events

    SettleKind FReckonType = SettleKind::PosSale;
    QPointer<QObject> FMemTableEh;
    QString FBillNo;
    Money FBillMoney;
    QString FStorageID;
    QString FCSID;
    QString FStaffID;
    Money FBalance;
    QString FTransDate;
    QPointer<QObject> FCheckPrint;
    QString FCheckPrintMethod = QStringLiteral("CheckPrint");
    QPointer<QObject> FSetLastTransInfo;
    QString FSetLastTransInfoMethod = QStringLiteral("SetLastTransInfo");
    int FbDefMem = 0;
    int FiBirthday = 0;
    int FCurIntegral = 0;
    QString FMemName;
    int FiPrintStyle = 0;
    QString FMemType;
    QString FPosComputer;
    int FiMode = 0;
    QString FOutboxConnection;
    bool FOffline = false;
    TDBOperator FOutbox;
    // Where the dialog reads modes, promotions and receipt names: the outbox while offline.
    TDBOperator &readDb();
    TSettleResult storeSale(const TSettleInput &in);
    int FPoints = 0;
};
