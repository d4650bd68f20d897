#pragma once
// Business rules of the settlement of one goods document: what the settlement dialog offers,
// how the amounts follow the operator's entries, and the save that stores the whole document.
// The dialog only gathers input and shows results; everything here runs without a window.
#include "Money.h"
#include "pEscPos.h"
#include "pRefusal.h"
#include "pWorkContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

class QObject;
class TDBOperator;
class TSysConfCls;

// ---- Document kinds -------------------------------------------------------------------
// The dialog's published `ReckonType` is the number of the kind: 0 front-counter sale,
// 1 front-counter sales return, 2 sale document, 3 sales return document, 4 purchase in,
// 5 purchase return. Any other number is an unknown kind that the save refuses.
enum class SettleKind : int {
    PosSale = 0,
    PosReturn = 1,
    Sale = 2,
    SaleReturn = 3,
    Purchase = 4,
    PurchaseReturn = 5,
};

bool IsValidSettleKind(SettleKind kind);
bool IsSaleKind(SettleKind kind);     // 0..3: the partner is a member, payment modes with issale
bool IsReturnKind(SettleKind kind);   // 1, 3, 5: the type text is painted red
bool IsCounterKind(SettleKind kind);  // 0, 1: the remark row, the receipt and the spend-over promotion
// "销售出库", "销售退货", "采购进货", "采购退货"; empty for an unknown kind.
QString SettleTypeText(SettleKind kind);
// "XS" / "XT" for sales; empty for purchases, whose code comes from the caller.
QString SettleCodePrefix(SettleKind kind);

// The stored-value mode: money from a member's stored value or a supplier's prepayment.
inline const QString StoredValueModeID = QStringLiteral("02");
// The mode a deposit made from change is booked under.
inline const QString CashModeID = QStringLiteral("01");

// ---- Settings the settlement reads ----------------------------------------------------
struct TSettleSettings {
    bool AllowArrearsReckon = false; // part of the amount may be left owing
    bool ChangeToFill = true;        // change may be turned into a deposit
    bool SaleIntegral = true;        // sales earn member points
    double NMoneyToOne = 1.0;        // sales amount that earns one point (whole part used)
    bool MemBirthdayDbl = true;      // double points on the member's birthday
};
TSettleSettings SettleSettingsFrom(const TSysConfCls &conf);

// ---- Payment modes --------------------------------------------------------------------
struct TPayMode {
    QString ID;   // CheckOutID
    QString Name; // CheckOutName
};
// The modes not stopped that the kind may use (issale for sales, isStock for purchases),
// ordered by id.
QList<TPayMode> OfferedModes(TDBOperator &db, SettleKind kind);
// The mode to preselect: the one marked isdefpay, else "01".
QString DefaultModeID(TDBOperator &db);

// ---- Spend-over promotion ("超额直减") -------------------------------------------------
struct TSpendOver {
    Money Threshold; // sprice
    Money Reduction; // nprice
    bool PerMultiple = false; // beijian
    bool MembersOnly = false; // ismem
    Money Discount;  // what it takes off this document
    QString Remark;  // "超额直减【满100.00直减10.00】"
};
// The discount of a rule on a document amount: nothing below the threshold; otherwise the
// reduction once, or once per whole multiple of the threshold (both rounded to whole yuan
// before the division, as the counter always did).
Money SpendOverDiscount(Money amount, Money threshold, Money reduction, bool perMultiple);
// The current rule for a counter document of `amount` on `today`, when one applies to this
// customer (a members-only rule skips the walk-in customer) and the amount reaches it.
std::optional<TSpendOver> FindSpendOver(TDBOperator &db, const QDate &today, Money amount, bool walkInMember);

// ---- The document to store ------------------------------------------------------------
struct TSettleLine {
    QString GoodsID;
    QString GUinCode;    // the line's unit
    double CRates = 1;   // base units per unit of the line
    Money CostPrice;     // stored as transdetail.goodscost
    Money GoodsPrice;    // list price of one unit; a purchase's unit price
    double Rebate = 1;   // sales only; purchases store 1
    Money RePrice;       // sales only; purchases store GoodsPrice
    double Num = 0;      // quantity in the line's unit, unsigned
    Money NMoney;        // line amount, unsigned
    bool IsGift = false; // iszs
    int Integral = -1;   // points rule of the goods: -1 none, 0 by money, n >= 1 per base unit
    QString Remark;
    // The quantity in base units as the caller worked it out (its factnum); unset: Num x CRates.
    std::optional<double> Fact;

    double FactNum() const; // the quantity in base units
};

// The lines of a caller's line table, first row to last. The table is any object with the
// invokable methods fields() -> QStringList, recordCount() -> int and value(int, QString) ->
// QVariant (the in-memory line table of a document screen); fields are found by name without
// regard to case: goodsid, guincode, costprice (or goodscost), goodsprice, num, factnum (or
// num x CRates), nmoney, remark, iszs, and for sales also rebate, reprice and integral.
// Throws TSettleError when the object is not such a table or a line's numbers do not read.
QList<TSettleLine> ReadSettleLines(const QObject *table, SettleKind kind);

struct TSettlePayment {
    QString CheckOutID;
    QString CheckOutName;
    Money Amount; // unsigned; what the document takes from this mode
    QString Remark;
};

struct TSettleInput {
    SettleKind ReckonType = SettleKind::PosSale;
    int Sign = 1;          // the dialog's Tag: 1 forward, -1 return; every stored amount is multiplied by it
    QString BillNo;        // sales: empty means a new "XS"/"XT" code; purchases: required
    Money BillMoney;       // document amount, unsigned
    QString StorageID;
    QString CSID;          // member (sales) or supplier (purchases)
    QString StaffID;
    Money Balance;         // partner's stored value / prepayment as the caller read it
    QString TransDate;     // "YYYY-MM-DD HH:MM:SS", stored unchanged
    QString Remark;
    bool DefMem = false;   // bDefMem: the walk-in customer (sales only)
    bool Birthday = false; // iBirthday: today is the member's birthday
    QList<TSettleLine> Lines;

    QList<TSettlePayment> Payments; // the payment list, first to last
    Money Discount;                 // offersmoney, unsigned
    std::optional<Money> Tendered;  // money handed over; unset: the payment list's total
    bool Arrears = false;           // "此单据欠款 [F5]" ticked
    bool ChangeToDeposit = false;   // "找零转存预付 [F6]" ticked

    QString OperID;    // empty: the work context's operator
    QString LocalFlag; // transinfo.fromflag and the flag in a generated code; empty: the context's
    TSettleSettings Settings;

    Money Due() const { return BillMoney - Discount; }
    Money ListTotal() const;
    Money TenderedMoney() const { return Tendered.value_or(ListTotal()); }
    Money Change() const { return Discount + TenderedMoney() - BillMoney; }
};

struct TSettleResult {
    QString BillNo;       // the code stored (generated for sales without one)
    QString TypeText;
    int Points = 0;       // this sale's points, signed
    Money Paid;           // payment list total, unsigned
    Money Tendered;
    Money Change;         // negative: still owed
    QString DepositCode;  // "CZ"/"YF" code when the change went to the balance, else empty
    Money BalanceAfter;   // Balance less the stored-value payments (times the sign)
    QString LogText;
};

// Why a settlement was not stored.
enum class TSettleFailure {
    Refused,   // the input breaks a rule; the operator corrects it
    CodeTaken, // the document code is already stored (another workstation with the same flag)
    Busy,      // another workstation is changing the same stock, balance or points right now
    Database,  // any other failing statement
};

// A settlement that was refused or could not be stored. Nothing of it is in the database.
// It is the system's refusal (GuardSlot shows it) that also says why it was not stored.
class TSettleError : public TRefused {
public:
    explicit TSettleError(const QString &message, TSettleFailure failure = TSettleFailure::Refused)
        : TRefused(message), m_failure(failure) {}
    TSettleFailure failure() const { return m_failure; }

private:
    TSettleFailure m_failure;
};

// Refusals that need no database; none when the input may be stored.
std::optional<TRefusal> CheckSettleInput(const TSettleInput &in);

// Stores the whole document in one transaction of its own: lines, stock, last purchase and
// cost prices or member points and level, header, deposit of the change, money lines,
// balances and the log line. Throws TSettleError with a readable message when the input is
// refused or any statement fails; then nothing is stored. A generated code that another
// workstation took meanwhile is replaced by the next one once.
// Empty OperID and LocalFlag of the input are taken from `ctx`, and a generated code carries
// the flag that is stored in fromflag; the overload without a context uses this library's.
TSettleResult SaveSettlement(TDBOperator &db, const TSettleInput &in, const TWorkContext &ctx);
TSettleResult SaveSettlement(TDBOperator &db, const TSettleInput &in);

// ---- Receipt --------------------------------------------------------------------------
struct TSettleReceiptContext {
    int PrintStyle = 0;  // iPrintStyle
    int CurIntegral = 0; // the member's points before this sale
    QString MemName;
    QString OperName;
    QString SmallTitle;  // PosSmallTitle; "/" starts a new line
    QString SmallFooter; // PosSmallFooter
    bool PrintOperName = true; // PrintDspOperName
};
// The receipt variables of a stored counter document, by their template names.
QVariantMap SettleReceiptValues(TDBOperator &db, const TSettleInput &in, const TSettleResult &r,
                                const TSettleReceiptContext &ctx);

// The same document as a receipt for a printer driven directly: the goods' names and units read
// by their unit codes, the payments by their mode names, the title lines and footer of `ctx`.
TReceipt SettleReceipt(TDBOperator &db, const TSettleInput &in, const TSettleResult &r,
                       const TSettleReceiptContext &ctx);
// A counter document paid wholly or partly in cash: the cash drawer opens.
bool PaidInCash(const TSettleInput &in);

// ---- The dialog's arithmetic ----------------------------------------------------------
// What the settlement dialog holds while the operator enters payments. Invariant:
// Change() = discount + tendered + amount being entered - document amount.
class TSettleSession {
public:
    TSettleSession() = default;
    TSettleSession(SettleKind kind, Money billMoney, Money balance, bool walkInMember, const TSettleSettings &settings,
                   const QList<TPayMode> &modes, const QString &defaultModeID);

    // Showing: the amount being entered starts as the document amount, the spend-over rule
    // (counter kinds only) takes its discount, and a positive balance preselects "02" for a
    // forward document.
    void Start(const std::optional<TSpendOver> &spendOver = std::nullopt);

    // Mode box change; a non-empty message means it was refused and the mode is unchanged.
    QString SelectMode(const QString &modeID);
    const QString &ModeID() const { return m_modeID; }

    Money PayMoney() const { return m_payMoney; }
    void SetPayMoney(Money m) { m_payMoney = m; }

    struct Outcome {
        QString Message;        // refusal to show, empty when none
        bool FocusMode = false; // put the focus on the mode box
        bool FocusNext = false; // nothing entered and nothing owed: move on
    };
    // Enter in "支付金额：": adds the amount being entered to the payment list.
    Outcome Enter();
    // F12 confirmed. A non-empty message means the discount was refused.
    QString SetDiscount(Money discount);
    // F8: empty list, no discount, nothing tendered, the whole amount owed.
    void Reset();

    bool ArrearsEnabled() const;
    // Leaving part owed is not possible only because the store's setting forbids it.
    bool ArrearsForbiddenBySetting() const;
    // The setting was switched while the dialog is open.
    void SetAllowArrears(bool on);
    // Nothing more to take: the payment covers the amount due, or the rest is left owed.
    bool Complete() const { return m_payMoney.isZero() && (m_arrears || Due() <= m_tendered); }
    bool DepositEnabled() const;
    bool Arrears() const { return m_arrears; }
    bool Deposit() const { return m_deposit; }
    // Ticking needs the box enabled; unticking always works.
    bool SetArrears(bool on);
    bool SetDeposit(bool on);
    QString ChangeLabel() const; // "找    零：" or "预    付：" while the deposit box is ticked

    // "确定": enters a pending amount and checks the payment is complete. Empty when the
    // save may go ahead.
    QString PrepareSave();
    // Copies the payments, discount, tendered money and the two boxes into the input.
    void FillInput(TSettleInput &in) const;

    SettleKind Kind() const { return m_kind; }
    Money BillMoney() const { return m_billMoney; }
    Money Balance() const { return m_balance; }
    Money Discount() const { return m_discount; }
    Money Tendered() const { return m_tendered; }
    Money Due() const { return m_billMoney - m_discount; }
    Money Change() const { return m_discount + m_tendered + m_payMoney - m_billMoney; }
    Money ListTotal() const;
    Money StoredValueListed() const; // the "02" amount already in the list
    const QList<TSettlePayment> &Payments() const { return m_payments; }
    const QString &SpendOverRemark() const { return m_spendOverRemark; }
    const QList<TPayMode> &Modes() const { return m_modes; }

private:
    bool walkInSale() const;
    const TPayMode *mode(const QString &id) const;

    SettleKind m_kind = SettleKind::PosSale;
    Money m_billMoney;
    Money m_balance;
    bool m_walkIn = false;
    TSettleSettings m_settings;
    QList<TPayMode> m_modes;
    QString m_defaultModeID;
    QString m_modeID;
    Money m_payMoney;
    Money m_discount;
    Money m_tendered;
    QList<TSettlePayment> m_payments;
    bool m_arrears = false;
    bool m_deposit = false;
    QString m_spendOverRemark;
};
