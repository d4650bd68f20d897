#pragma once
// Money without goods: other income and expense entries ("SZ" codes, a transinfo row of type
// "收入" or "支出" with one money line) and prepayments to suppliers ("YF" codes, the supplier's
// balance grows, with a deposit record and a money line).
#include "Money.h"
#include "RowSet.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>

class TDBOperator;
struct TWorkContext;

// ---- Other income and expense -----------------------------------------------------------
// The form's Tag: 1 income, -1 expense.
QString OtherIOTypeText(int ioFlag); // "收入" / "支出"

// Cost types of one kind (ID, InOutType, remark), by id.
RowSet CostTypes(TDBOperator &db, int ioFlag);
// Staff in service (StaffID, StaffName) and the one marked as default.
// Staff in service, by number (defined with the storage rules).
RowSet ActiveStaff(TDBOperator &db);
// Modes in use for income and expense (isIO) and the default mode among them.
RowSet OtherIOModes(TDBOperator &db);
// The next entry code for the day on this workstation.
QString NewOtherIOCode(TDBOperator &db, const TWorkContext &ctx, const QDate &date);

struct TOtherIOInput {
    int IOFlag = 1;
    QDate Date;
    QString CostTypeID;
    QString StaffID;
    QString ModeID;
    Money Amount; // as entered: positive for income and expense alike
    QString Remark;
};

// Refusals before anything is stored, in the order the form asks.
std::optional<std::pair<QString, QString>> CheckOtherIO(const TOtherIOInput &in);
// Stores the entry in one transaction (header, money line, log line) and returns its code.
// Refused (TRefused): the checks above, and a cost type of the other kind or gone.
QString SaveOtherIO(TDBOperator &db, const TWorkContext &ctx, const TOtherIOInput &in);

// The list: entries dated within the days whose code, remark or cost type name contains
// `text`; `type` "收入", "支出" or anything else for both. IOMoney is ioflag x transmoney.
RowSet OtherIOList(TDBOperator &db, const QString &type, const QDate &from, const QDate &to, const QString &text);
// Removes one entry with its money line in one transaction, and logs it. Refused when the
// code is not an income or expense entry.
void RemoveOtherIO(TDBOperator &db, const TWorkContext &ctx, const QString &code);

// ---- Supplier prepayments ---------------------------------------------------------------
// Suppliers whose number or name contains the text (supplierid, supplier, tel, balance, linker).
RowSet FindSuppliers(TDBOperator &db, const QString &text);
// Modes a prepayment may be made in (isFill), by id.
RowSet PrepayModes(TDBOperator &db);

struct TPrepayResult {
    QString FillCode;
    Money Balance; // the supplier's balance after it
};
// Records a prepayment of `amount` (a negative amount takes money back from the supplier) in
// one transaction: balance, deposit record, money line, log line. Refused (TRefused): no
// supplier, amount 0 or absurd, a supplier that is gone, a take-back larger than the balance.
TPrepayResult SaveSupplierPrepay(TDBOperator &db, const TWorkContext &ctx, const QString &supplierID,
                                 const QString &modeID, Money amount, const QString &remark,
                                 const QDateTime &when = QDateTime::currentDateTime());
// Prepayments and deposits of change of suppliers dated within the days whose number, name or
// simple code contains the text.
RowSet PrepayList(TDBOperator &db, const QDate &from, const QDate &to, const QString &text);
