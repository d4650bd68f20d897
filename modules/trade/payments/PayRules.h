#pragma once
// Open amounts of goods documents: what suppliers are still owed and members still owe, paying
// or collecting one document at a time or one sum spread over a partner's oldest documents,
// and the list of payment records ("FK" codes).
//
// Every payment writes money lines under the document's code with the payment's code, in the
// sign of the document's paidmoney change, so a document's money lines always sum to its
// paidmoney, and no line is ever larger than what was open on its document.
#include "Money.h"
#include "RowSet.h"
#include "TransQueryRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TDBOperator;
struct TWorkContext;

// The open-document list: documents of the family whose open amount (transmoney - paidmoney -
// offersmoney, column Arrears) is not 0, with csname, newest first. `text` is matched as typed
// against the partner's number, name and simple code: without wildcards it must equal one of
// them, with "%" it may stand anywhere; blank lists every partner.
RowSet OpenDocuments(TDBOperator &db, TTransFamily family, const QString &text);
// The partner's open documents, oldest first (transcode, transdate, Arrears).
RowSet PartnerOpenDocuments(TDBOperator &db, TTransFamily family, const QString &partnerID);
// What is open over all the partner's documents of the family (0 when nothing is).
Money PartnerOpenTotal(TDBOperator &db, TTransFamily family, const QString &partnerID);
// The summary payment's partner box: csid and csname (members without the walk-in default).
RowSet PayPartners(TDBOperator &db, TTransFamily family);

struct TPayModeRow {
    QString CheckOutID;
    QString CheckOutName;
};
// Modes in use for sales (issale) or purchases (isstock), by id.
QList<TPayModeRow> PayModes(TDBOperator &db, TTransFamily family);

// Largest amount a payment box takes; anything larger is a slip of the keyboard.
inline const Money MaxPayAmount = Money::fromYuan(100000000);
// Refuses an amount typed into a payment box: negative or absurdly large.
std::optional<QString> CheckPayAmount(Money amount);

// ---- Paying one document ----------------------------------------------------------------
struct TPayShare {
    QString ModeID;
    QString ModeName;
    Money Amount; // what this mode settles of the document (the document's sign)
};

// The single-document form's arithmetic. Invariant:
// Change() = tendered + amount being entered + discount - unpaid.
class TSinglePaySession {
public:
    TSinglePaySession() = default;
    TSinglePaySession(Money billMoney, Money unpaid) : m_bill(billMoney), m_unpaid(unpaid), m_payMoney(unpaid) {}

    Money BillMoney() const { return m_bill; }
    Money Unpaid() const { return m_unpaid; }
    Money Tendered() const { return m_tendered; }
    Money Discount() const { return m_discount; }
    Money PayMoney() const { return m_payMoney; }
    void SetPayMoney(Money m) { m_payMoney = m; }
    Money Change() const { return m_tendered + m_payMoney + m_discount - m_unpaid; }
    Money ListTotal() const;
    const QList<TPayShare> &Shares() const { return m_shares; }

    // Enter in the amount box: adds what the amount settles to the list under the mode (the
    // part beyond what is open is change, not a share). False when nothing was entered.
    bool Enter(const QString &modeID, const QString &modeName);
    // The discount (F4): the amount being entered becomes what is still open after it.
    std::optional<QString> SetDiscount(Money discount);

private:
    Money m_bill;
    Money m_unpaid;
    Money m_tendered;
    Money m_discount;
    Money m_payMoney;
    QList<TPayShare> m_shares;
};

struct TSinglePayInput {
    QString TransCode;
    QList<TPayShare> Shares;
    Money Discount;
    Money Tendered;
    QString StaffID;
    QString Remark;
    QDateTime When = QDateTime::currentDateTime();
};

struct TPayResult {
    QString PayCode;
    Money Paid;   // what was settled (paymoney)
    Money Change; // tendered beyond it
};

// Stores one document's payment in one transaction: paidmoney and offersmoney grow, one
// payment record, one money line per mode, stored value ("02") taken from the partner, a log
// line. Refused (TRefused, nothing stored): no staff, nothing paid, a document that is gone
// or not a goods document, more than is open on it, stored value the partner has not got.
TPayResult PaySingleDocument(TDBOperator &db, const TWorkContext &ctx, const TSinglePayInput &in);

// ---- One sum spread over a partner's documents --------------------------------------------
struct TSpreadShare {
    QString TransCode;
    Money Amount;
};
// Walks the open documents (transcode, Arrears; oldest first) with `amount`: a return
// (negative open amount) is always settled whole and adds to what is left; any other
// document takes what is left up to its open amount. Stops when nothing is left.
QList<TSpreadShare> SpreadPayment(const RowSet &openDocs, Money amount);

struct TSpreadInput {
    TTransFamily Family = TTransFamily::Purchase;
    QString PartnerID;
    QString PartnerName;
    QString ModeID;
    Money Tendered;
    QString StaffID;
    QString Remark;
    QDateTime When = QDateTime::currentDateTime();
};

struct TSpreadResult {
    TPayResult Pay;
    QList<TSpreadShare> Shares;
};

// Stores a summary payment in one transaction: one payment record for the smaller of the
// tendered sum and the partner's open total, spread over the oldest documents first, a money
// line per document, stored value taken, a log line. nullopt: the partner has nothing open,
// nothing is stored. Refused as the single payment is, and when the partner's documents
// together are not owed in this direction (returns outweigh them).
std::optional<TSpreadResult> PaySpread(TDBOperator &db, const TWorkContext &ctx, const TSpreadInput &in);

// Payment records of suppliers (objectflag 1) or members (2) dated within the days, with
// csname, opername and staffname.
RowSet PaymentRecords(TDBOperator &db, int objectFlag, const QDate &from, const QDate &to);
