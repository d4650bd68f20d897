/*
 * Implements the supplier, staff and storage rules over a TDBOperator. Each family has four parts:
 * a loader that maps one row to its struct, and a save that checks number and name, then, inside a
 * TransGuard, refuses a duplicate on adding, moves the default mark and inserts or updates. The
 * other two parts are a list query and an in-use check that a delete is meant to follow. A refused
 * save returns before the guard's commit. The number proposals share ProposeNumber, which scans
 * the whole key column.
 */
#include "PartnerRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pSearch.h"

namespace {

// The checks every family makes on its number; `emptyText` is the family's own message.
std::optional<TRefusal> CheckNumber(const QString &number, const char *field, const QString &emptyText,
                                    const QString &digitsText)
{
    // The empty test comes before the digit test, so a blank number gets the family's own "fill
    // in" text rather than the digits text.
    if (number.isEmpty())
        return TRefusal{emptyText, QLatin1StringView(field)};
    if (!IsDigitsOnly(number))
        return TRefusal{digitsText, QLatin1StringView(field)};
    return std::nullopt;
}

} // namespace

// Reads every value of the column, whatever its type, and keeps the largest all-digit one. For
// example, stored '001', '007' and 'A3' give largest 7, and with width 3 the result is '008'.
QString ProposeNumber(TDBOperator &db, const QString &table, const QString &column, int width)
{
    // Table and column names come from this file only, never from input.
    const RowSet rs = db.Query(QStringLiteral("select %1 from %2").arg(column, table));
    // Starts at zero, so an empty table or one with no numeric ids proposes 1, e.g. '001' for
    // width 3.
    qint64 largest = 0;
    for (int i = 0; i < rs.count(); ++i) {
        const QString id = rs.value(i, 0).toString().trimmed();
        // At most 18 digits keeps toLongLong below qint64's 19-digit limit; longer or non-digit
        // ids are passed over as if absent.
        if (!IsDigitsOnly(id) || id.size() > 18)
            continue;
        largest = std::max(largest, id.toLongLong());
    }
    // Field width pads on the left with zeros but never cuts, so with width 2 a largest of 99
    // gives '100'.
    return QStringLiteral("%1").arg(largest + 1, width, 10, QLatin1Char('0'));
}

QString ProposeSupplierID(TDBOperator &db)
{
    // Supplier numbers are padded to three digits, e.g. '012'.
    return ProposeNumber(db, QStringLiteral("supplierinfo"), QStringLiteral("supplierid"), 3);
}

QString ProposeStaffID(TDBOperator &db)
{
    // Staff numbers are padded to two digits, e.g. '07'.
    return ProposeNumber(db, QStringLiteral("staffinfo"), QStringLiteral("staffid"), 2);
}

QString ProposeStorageID(TDBOperator &db)
{
    // Storage numbers are padded to three digits.
    return ProposeNumber(db, QStringLiteral("storageinfo"), QStringLiteral("storageid"), 3);
}

// ---- Suppliers ----------------------------------------------------------------------------

std::optional<TSupplierRow> LoadSupplier(TDBOperator &db, const QString &supplierID)
{
    const RowSet rs = db.Query(QStringLiteral("select * from supplierinfo where supplierid=:si"), SqlArgs{{"si", supplierID}});
    // An unknown number yields nullopt rather than an empty row; otherwise only the first returned
    // row is read.
    if (rs.isEmpty())
        return std::nullopt;
    TSupplierRow r;
    r.SupplierID = rs.text(0, QStringLiteral("supplierID"));
    r.Supplier = rs.text(0, QStringLiteral("supplier"));
    r.SimpleCode = rs.text(0, QStringLiteral("simplecode"));
    r.Linker = rs.text(0, QStringLiteral("linker"));
    r.Tel = rs.text(0, QStringLiteral("tel"));
    r.Fax = rs.text(0, QStringLiteral("fax"));
    r.Address = rs.text(0, QStringLiteral("address"));
    r.Email = rs.text(0, QStringLiteral("email"));
    r.BankName = rs.text(0, QStringLiteral("bankname"));
    r.BankCode = rs.text(0, QStringLiteral("bankcode"));
    r.TaxCode = rs.text(0, QStringLiteral("taxcode"));
    r.Remark = rs.text(0, QStringLiteral("remark"));
    r.IsDef = FlagOf(rs, "isdef");
    r.IsStop = FlagOf(rs, "isstop");
    // Balance is only read here: the edit update in SaveSupplier leaves the column alone and the
    // insert writes 0.
    r.Balance = Money::fromVariant(rs.value(0, QStringLiteral("balance")));
    return r;
}

// The name is checked before the number, so a row missing both is refused on the Supplier field
// first.
std::optional<TRefusal> SaveSupplier(TDBOperator &db, const TSupplierRow &in, bool editMode)
{
    // Trimmed values are both checked and stored, so '  007 ' is saved as '007'.
    const QString id = in.SupplierID.trimmed();
    const QString name = in.Supplier.trimmed();
    if (name.isEmpty())
        return TRefusal{QStringLiteral("请填写供货商名称！"), QStringLiteral("Supplier")};
    if (auto refused = CheckNumber(id, "SupplierID", QStringLiteral("请填写供货商编号！"), QStringLiteral("供货商编号只能由数字组成！")))
        return *refused;

    // From here the statements run in the guard's transaction; the duplicate refusal below returns
    // before commit.
    TransGuard tg(db);
    // The duplicate test runs only when adding: in edit mode the id names the row being updated
    // and would always find itself.
    if (!editMode && RowExists(db, QStringLiteral("select supplierid from supplierinfo where supplierid=:sid"), SqlArgs{{"sid", id}}))
        return TRefusal{QStringLiteral("该编号已经存在，请更换编号！"), QStringLiteral("SupplierID")};
    if (editMode) {
        // The update leaves balance, isdef and isstop alone: the default mark is written after
        // this branch, and stopping has SetSupplierStopped.
        db.Exec(QStringLiteral("update supplierinfo set supplier=:sp,simplecode=:sc,linker=:lk,tel=:tel,fax=:fax,"
                               "address=:addr,email=:em,bankname=:bn,bankcode=:bc,taxcode=:tc,remark=:rm "
                               "where supplierID=:sid"),
                SqlArgs{{"sp", name}, {"sc", in.SimpleCode.trimmed()}, {"lk", in.Linker.trimmed()}, {"tel", in.Tel.trimmed()}, {"fax", in.Fax.trimmed()}, {"addr", in.Address.trimmed()}, {"em", in.Email.trimmed()}, {"bn", in.BankName.trimmed()}, {"bc", in.BankCode.trimmed()}, {"tc", in.TaxCode.trimmed()}, {"rm", in.Remark.trimmed()}, {"sid", id}});
    } else {
        // A new supplier starts with balance 0, isdef 0 and isstop 0; the default-mark update
        // after this branch may then set isdef to 1.
        db.Exec(QStringLiteral("insert into supplierinfo(supplierID,supplier,simplecode,linker,tel,fax,address,email,"
                               "bankname,bankcode,taxcode,balance,remark,isdef,isstop) "
                               "values(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14,:p15)"),
                SqlArgs{{"p1", id}, {"p2", name}, {"p3", in.SimpleCode.trimmed()}, {"p4", in.Linker.trimmed()}, {"p5", in.Tel.trimmed()}, {"p6", in.Fax.trimmed()}, {"p7", in.Address.trimmed()}, {"p8", in.Email.trimmed()}, {"p9", in.BankName.trimmed()}, {"p10", in.BankCode.trimmed()}, {"p11", in.TaxCode.trimmed()}, {"p12", 0}, {"p13", in.Remark.trimmed()}, {"p14", 0}, {"p15", 0}});
    }
    // Only a ticked box moves the default mark; an unticked one must not take it from
    // another supplier the operator did not touch.
    if (in.IsDef)
        db.Exec(QStringLiteral("update supplierinfo set isDef=:def"), SqlArgs{{"def", 0}});
    // Runs whether ticked or not. Ticked sets 1 on this row after all rows were cleared; unticked
    // writes 0 to this row only.
    db.Exec(QStringLiteral("update supplierinfo set isDef=:def where supplierid=:sid"), SqlArgs{{"def", FlagValue(in.IsDef)}, {"sid", id}});
    // The commit follows both default-mark updates, so the clearing and the new mark land
    // together.
    tg.commit();
    return {};
}

RowSet LoadSupplierList(TDBOperator &db, const QString &search, SupplierState state)
{
    // Compared as stored, as the list always did.
    QString sql = QStringLiteral("select * from supplierinfo where (");
    // The loop joins the five LIKE conditions with ' or ' and closes the parenthesis after the
    // last one. The state test appended below therefore applies to the whole group.
    const QStringList columns{QStringLiteral("supplierid"), QStringLiteral("supplier"), QStringLiteral("SimpleCode"),
                              QStringLiteral("tel"), QStringLiteral("Linker")};
    for (const QString &c : columns)
        sql += LikeCondition(c, QStringLiteral("p"), SearchCase::Exact)
               + (c == columns.constLast() ? QStringLiteral(")") : QStringLiteral(" or "));
    // SupplierState::All appends no isstop test.
    if (state == SupplierState::Active)
        sql += QStringLiteral(" and isstop=0");
    else if (state == SupplierState::Stopped)
        sql += QStringLiteral(" and isstop=1");
    sql += QStringLiteral(" order by supplierid");
    // All five conditions share the one parameter 'p', built from the trimmed search text.
    return db.Query(sql, SqlArgs{{"p", ContainsPattern(search.trimmed(), SearchCase::Exact)}});
}

void SetSupplierStopped(TDBOperator &db, const QString &supplierID, bool stopped)
{
    // Only isstop changes; a stopped supplier still shows under SupplierState::Stopped and All.
    db.Exec(stopped ? QStringLiteral("update supplierinfo set isstop=1 where supplierid=:sid")
                    : QStringLiteral("update supplierinfo set isstop=0 where supplierid=:sid"),
            {{"sid", supplierID}});
}

bool SupplierInUse(TDBOperator &db, const QString &supplierID)
{
    // The first test looks for a transinfo row naming the supplier as csid whose transtype starts
    // with the purchase prefix. 'first 1' asks for at most one row, and a hit returns true without
    // the second query.
    if (!db.Query(QStringLiteral("select first 1 csid from transinfo where csid=:csid and transtype like :tt"),
                  SqlArgs{{"csid", supplierID}, {"tt", QStringLiteral("采购%")}})
             .isEmpty())
        return true;
    // Then any fillmoneylog row with flag 1 for this number counts as use.
    return RowExists(db, QStringLiteral("select first 1 memid from fillmoneylog where flag=1 and memid=:p1"), SqlArgs{{"p1", supplierID}});
}

void DeleteSupplier(TDBOperator &db, const QString &supplierID)
{
    // Deletes by number with no use check of its own; SupplierInUse is a separate call.
    db.Exec(QStringLiteral("delete from supplierinfo where supplierid=:cid"), SqlArgs{{"cid", supplierID}});
}

// ---- Staff --------------------------------------------------------------------------------

std::optional<TStaffRow> LoadStaff(TDBOperator &db, const QString &staffID)
{
    const RowSet rs = db.Query(QStringLiteral("select * from staffinfo where staffid=:sid"), SqlArgs{{"sid", staffID}});
    if (rs.isEmpty())
        return std::nullopt;
    TStaffRow r;
    r.StaffID = rs.text(0, QStringLiteral("staffid"));
    r.StaffName = rs.text(0, QStringLiteral("staffname"));
    r.IDNumber = rs.text(0, QStringLiteral("IDNumber"));
    r.Tel = rs.text(0, QStringLiteral("tel"));
    r.Address = rs.text(0, QStringLiteral("address"));
    r.Remark = rs.text(0, QStringLiteral("remark"));
    r.TiCheng = rs.value(0, QStringLiteral("ticheng")).toDouble();
    r.IsDef = FlagOf(rs, "isdef");
    r.IsStop = FlagOf(rs, "isstop");
    return r;
}

// Unlike the supplier save, no name is required: only the number is checked.
std::optional<TRefusal> SaveStaff(TDBOperator &db, const TStaffRow &in, bool editMode)
{
    const QString id = in.StaffID.trimmed();
    if (auto refused = CheckNumber(id, "StaffID", QStringLiteral("请填写员工编号！"), QStringLiteral("员工编号只能由数字组成！")))
        return *refused;

    TransGuard tg(db);
    // The number is checked before the default mark moves, so a refused save leaves it alone.
    if (!editMode && RowExists(db, QStringLiteral("select staffid from staffinfo where staffid=:sid"), SqlArgs{{"sid", id}}))
        return TRefusal{QStringLiteral("该编号已经存在，请更换编号！"), QStringLiteral("StaffID")};
    // Ticked clears every staff row's mark first, and the statement below then writes this row's
    // own flag. An unticked save therefore clears only this row's mark.
    if (in.IsDef)
        db.Exec(QStringLiteral("update staffinfo set isdef=0"));
    if (editMode) {
        // The edit writes isstop from the row, unlike the supplier save, which leaves stopping to
        // its own call.
        db.Exec(QStringLiteral("update staffinfo set staffname=:sn,IDNumber=:idn,tel=:tel,address=:addr,remark=:rm,"
                               "ticheng=:tc,isdef=:def,isstop=:stp where staffid=:sid"),
                SqlArgs{{"sn", in.StaffName.trimmed()}, {"idn", in.IDNumber.trimmed()}, {"tel", in.Tel.trimmed()}, {"addr", in.Address.trimmed()}, {"rm", in.Remark.trimmed()}, {"tc", in.TiCheng}, {"def", FlagValue(in.IsDef)}, {"stp", FlagValue(in.IsStop)}, {"sid", id}});
    } else {
        // The insert omits isstop, leaving the column to the table's own default.
        db.Exec(QStringLiteral("insert into staffinfo(staffid,staffname,IDNumber,tel,address,remark,ticheng,isdef) "
                               "values(:sid,:sn,:idn,:tel,:addr,:rm,:tz,:def)"),
                SqlArgs{{"sid", id}, {"sn", in.StaffName.trimmed()}, {"idn", in.IDNumber.trimmed()}, {"tel", in.Tel.trimmed()}, {"addr", in.Address.trimmed()}, {"rm", in.Remark.trimmed()}, {"tz", in.TiCheng}, {"def", FlagValue(in.IsDef)}});
    }
    tg.commit();
    return {};
}

RowSet LoadStaffList(TDBOperator &db, StaffFilter filter)
{
    switch (filter) {
    case StaffFilter::All:
        return db.Query(QStringLiteral("select * from staffinfo order by staffid"));
    case StaffFilter::Stopped:
        return db.Query(QStringLiteral("select * from staffinfo where isstop=1 order by staffid"));
    // Normal leaves the switch and takes the isstop=0 query below, as would any value outside the
    // three enumerators.
    case StaffFilter::Normal:
        break;
    }
    return db.Query(QStringLiteral("select * from staffinfo where isstop=0 order by staffid"));
}

bool StaffInUse(TDBOperator &db, const QString &staffID)
{
    // Any transinfo row naming the staff member counts, whatever its transaction type.
    return RowExists(db, QStringLiteral("select first 1 staffid from transinfo where staffid=:csid"), SqlArgs{{"csid", staffID}});
}

void DeleteStaff(TDBOperator &db, const QString &staffID)
{
    // No use check here; StaffInUse is called separately.
    db.Exec(QStringLiteral("delete from staffinfo where staffid=:cid"), SqlArgs{{"cid", staffID}});
}

// ---- Storages -----------------------------------------------------------------------------

std::optional<TStorageRow> LoadStorage(TDBOperator &db, const QString &storageID)
{
    const RowSet rs = db.Query(QStringLiteral("select * from storageinfo where storageid=:sid"), SqlArgs{{"sid", storageID}});
    if (rs.isEmpty())
        return std::nullopt;
    TStorageRow r;
    r.StorageID = rs.text(0, QStringLiteral("StorageID"));
    r.Storage = rs.text(0, QStringLiteral("Storage"));
    r.Linker = rs.text(0, QStringLiteral("Linker"));
    r.Tel = rs.text(0, QStringLiteral("Tel"));
    r.Address = rs.text(0, QStringLiteral("Address"));
    r.Remark = rs.text(0, QStringLiteral("Remark"));
    // Storages carry no stop flag, so only the default mark is read.
    r.IsDef = FlagOf(rs, "isdef");
    return r;
}

// The number is checked before the name, the reverse order of SaveSupplier.
std::optional<TRefusal> SaveStorage(TDBOperator &db, const TStorageRow &in, bool editMode)
{
    const QString id = in.StorageID.trimmed();
    if (auto refused = CheckNumber(id, "StorageID", QStringLiteral("请填写仓库编号！"), QStringLiteral("仓库编号只能由数字组成！")))
        return *refused;
    if (in.Storage.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请填写仓库名称！"), QStringLiteral("Storage")};

    TransGuard tg(db);
    // Only the presence of a row matters here, so selecting all columns changes nothing.
    if (!editMode && RowExists(db, QStringLiteral("select * from storageinfo where storageid=:sid"), SqlArgs{{"sid", id}}))
        return TRefusal{QStringLiteral("该编号已存在，请更换编号！"), QStringLiteral("StorageID")};
    // This uses the same pattern as staff: ticked clears all marks, then the statement below
    // writes this row's flag.
    if (in.IsDef)
        db.Exec(QStringLiteral("update storageinfo set isdef=0"));
    if (editMode) {
        db.Exec(QStringLiteral("update storageinfo set Storage=:st,Linker=:lk,Tel=:tl,Address=:addr,Remark=:rm,isdef=:def "
                               "where StorageID=:sid"),
                SqlArgs{{"st", in.Storage.trimmed()}, {"lk", in.Linker.trimmed()}, {"tl", in.Tel.trimmed()}, {"addr", in.Address.trimmed()}, {"rm", in.Remark.trimmed()}, {"def", FlagValue(in.IsDef)}, {"sid", id}});
    } else {
        db.Exec(QStringLiteral("insert into storageinfo(StorageID,Storage,Linker,Tel,Address,Remark,isdef) "
                               "values(:sid,:st,:lk,:tel,:addr,:rm,:def)"),
                SqlArgs{{"sid", id}, {"st", in.Storage.trimmed()}, {"lk", in.Linker.trimmed()}, {"tel", in.Tel.trimmed()}, {"addr", in.Address.trimmed()}, {"rm", in.Remark.trimmed()}, {"def", FlagValue(in.IsDef)}});
    }
    tg.commit();
    return {};
}

RowSet LoadStorageList(TDBOperator &db)
{
    // No search or state filter: every storage is listed, ordered by its number.
    return db.Query(QStringLiteral("select * from storageinfo order by storageid"));
}

bool StorageInUse(TDBOperator &db, const QString &storageID)
{
    // A transfer names its receiving storage in istorageid, and the transfer list joins it.
    return RowExists(db, QStringLiteral("select first 1 storageid from transinfo where storageid=:csid or istorageid=:csid"), SqlArgs{{"csid", storageID}});
}

void DeleteStorage(TDBOperator &db, const QString &storageID)
{
    // No use check here; StorageInUse is called separately.
    db.Exec(QStringLiteral("delete from storageinfo where storageid=:cid"), SqlArgs{{"cid", storageID}});
}
