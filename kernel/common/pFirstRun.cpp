/*
 * Reads how far a new store has got and fills in its first rows. LoadFirstRunState runs five
 * separate queries, one per figure, so they are not read in a single statement. SetCompanyName
 * writes row ID 1 of companyinfo whether or not that row exists yet. AddFirstStaff adds staff "01"
 * only into an empty staffinfo.
 */
#include "pFirstRun.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pRefusal.h"

namespace {
constexpr int CompanyNameMax = 100;
constexpr int StaffNameMax = 100;
} // namespace

TFirstRunState LoadFirstRunState(TDBOperator &db)
{
    TFirstRunState s;
    const QString name = db.Scalar(QStringLiteral("select companyname from companyinfo where ID=1")).toString().trimmed();
    // A blank name or the schema's default name both count as not set.
    s.CompanySet = !name.isEmpty() && name != DefaultCompanyName;
    s.StaffCount = db.Scalar(QStringLiteral("select count(*) from staffinfo where coalesce(isstop,0)=0")).toInt();
    s.OperatorCount = db.Scalar(QStringLiteral("select count(*) from operinfo")).toInt();
    s.ChangeTypeCount = db.Scalar(QStringLiteral("select count(*) from StorageChangeType")).toInt();
    s.CostTypeCount = db.Scalar(QStringLiteral("select count(*) from CostTypeInfo")).toInt();
    return s;
}

void SetCompanyName(TDBOperator &db, const QString &name)
{
    const QString n = name.trimmed().left(CompanyNameMax);
    if (n.isEmpty())
        return;
    db.Exec(QStringLiteral("update or insert into companyinfo(ID,companyname) values(1,:n) matching(ID)"), SqlArgs{{"n", n}});
}

QString AddFirstStaff(TDBOperator &db, const QString &name)
{
    const QString n = name.trimmed().left(StaffNameMax);
    if (n.isEmpty())
        return {};
    // This counts every staff row, stopped ones too, so a store whose StaffCount is 0 only because
    // all its staff are stopped is still refused.
    if (db.Scalar(QStringLiteral("select count(*) from staffinfo")).toInt() > 0)
        throw TRefused(QStringLiteral("已经有员工资料，请在员工信息管理中添加！"));
    const QString id = QStringLiteral("01");
    db.Exec(QStringLiteral("insert into staffinfo(staffid,staffname,ticheng,isdef,isstop) values(:id,:n,0,1,0)"),
            SqlArgs{{"id", id}, {"n", n}});
    return id;
}
