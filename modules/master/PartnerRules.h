#pragma once
// The rules behind the supplier, staff and storage lists and their dialogs: number proposals,
// saves with their checks and default marks, the use checks before a delete, the list queries.
// Every save runs in one transaction and writes nothing when a check refuses it; a database
// failure rolls back and throws DbError.
#include "Money.h"
#include "RowSet.h"
#include "pRefusal.h"

#include <QString>
#include <optional>

class TDBOperator;

// ---- Outcome of a save ------------------------------------------------------------------
// A save answers nullopt when it stored the row, else the refusal as the dialog shows it,
// with the field to correct: the row member's name ("SupplierID", "Supplier", ...).

// One more than the largest stored number of the table, zero-padded to `width` ("001").
// Numbers are compared as numbers, so "1000" follows "999"; numbers that are not made of
// digits are passed over.
QString ProposeNumber(TDBOperator &db, const QString &table, const QString &column, int width);
QString ProposeSupplierID(TDBOperator &db); // "000"
QString ProposeStaffID(TDBOperator &db);    // "00"
QString ProposeStorageID(TDBOperator &db);  // "000"

// ---- Suppliers ----------------------------------------------------------------------------

struct TSupplierRow {
    QString SupplierID;
    QString Supplier;
    QString SimpleCode;
    QString Linker;
    QString Tel;
    QString Fax;
    QString Address;
    QString Email;
    QString BankName;
    QString BankCode;
    QString TaxCode;
    QString Remark;
    bool IsDef = false;
    bool IsStop = false;
    Money Balance; // read only: kept by payments
};

std::optional<TSupplierRow> LoadSupplier(TDBOperator &db, const QString &supplierID);

// Saves a supplier (texts trimmed). Adding writes balance 0, not stopped. Ticking the default
// box takes the mark from every other supplier; leaving it unticked only clears this one's.
std::optional<TRefusal> SaveSupplier(TDBOperator &db, const TSupplierRow &row, bool editMode);

enum class SupplierState { Active, Stopped, All }; // "在用", "禁用", "所有"
// The list for a search text matched anywhere in number, name, simple code, phone or contact.
RowSet LoadSupplierList(TDBOperator &db, const QString &search, SupplierState state);
void SetSupplierStopped(TDBOperator &db, const QString &supplierID, bool stopped);

// A purchase document or a prepayment names the supplier.
bool SupplierInUse(TDBOperator &db, const QString &supplierID);
void DeleteSupplier(TDBOperator &db, const QString &supplierID);

// ---- Staff --------------------------------------------------------------------------------

struct TStaffRow {
    QString StaffID;
    QString StaffName;
    QString IDNumber;
    QString Tel;
    QString Address;
    QString Remark;
    double TiCheng = 0; // commission ratio, 0.05 for five per cent
    bool IsDef = false;
    bool IsStop = false; // not written when adding: a new staff member is never stopped
};

std::optional<TStaffRow> LoadStaff(TDBOperator &db, const QString &staffID);
std::optional<TRefusal> SaveStaff(TDBOperator &db, const TStaffRow &row, bool editMode);

enum class StaffFilter { All, Normal, Stopped }; // "显示全部", "显示正常", "显示停用"
RowSet LoadStaffList(TDBOperator &db, StaffFilter filter);

// A document names the staff member.
bool StaffInUse(TDBOperator &db, const QString &staffID);
void DeleteStaff(TDBOperator &db, const QString &staffID);

// ---- Storages -----------------------------------------------------------------------------

struct TStorageRow {
    QString StorageID;
    QString Storage;
    QString Linker;
    QString Tel;
    QString Address;
    QString Remark;
    bool IsDef = false;
};

std::optional<TStorageRow> LoadStorage(TDBOperator &db, const QString &storageID);
std::optional<TRefusal> SaveStorage(TDBOperator &db, const TStorageRow &row, bool editMode);
RowSet LoadStorageList(TDBOperator &db);

// A document names the storage, as its storage or as the receiving storage of a transfer.
bool StorageInUse(TDBOperator &db, const QString &storageID);
void DeleteStorage(TDBOperator &db, const QString &storageID);

// ---- Messages -----------------------------------------------------------------------------

inline const QString SupplierInUseText = QStringLiteral("该供货商已经有业务记录，无法删除！");
inline const QString StaffInUseText = QStringLiteral("该员工已经有业务记录，无法删除！");
inline const QString StorageInUseText = QStringLiteral("该仓库已经有业务记录，无法删除！");
inline const QString PartnerDeleteAskText = QStringLiteral("确定要删除您选择的记录吗？");
