/*
 * Works out a shift's takings per payment mode, lists the operators who may take over, checks the
 * next operator's password and writes the handover record. Each function runs its own statements
 * through the caller's `db`. The refusals carry the name of the form field they concern.
 * AppendShiftLog repeats only the operator and amount checks and does not look at the password,
 * which CheckHandover handles.
 */
#include "pShift.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pPassword.h"
#include "pPasswordTries.h"

// The three branches share the same bound `:s`, `:e` and `:o`. Sales documents are picked by a
// prefix of `transtype`, so every document type beginning with '销售' counts. The outer join to
// CheckOutModeInfo is an inner join, so money lines whose `checkoutid` has no mode row are
// dropped.
QList<TShiftMoneyRow> ShiftMoney(TDBOperator &db, const QString &operID, const QString &start, const QString &end)
{
    // Joins rather than "transcode in (...)": the document headers of the shift are found by
    // their date index and lead to their few money lines, instead of every money line ever
    // written being tested against the shift.
    const RowSet rs = db.Query(
        QStringLiteral(
            "select iotype,totalmoney,checkoutname from ("
            " select '销售收入' as iotype,M.checkoutid,sum(M.checkoutmoney) as totalmoney"
            " from transinfo T join TransMoneyList M on M.transcode=T.transcode"
            " where T.transtype starting with '销售' and T.transdate>=:s and T.transdate<=:e and T.operid=:o"
            " and M.checkoutid<>'02' group by M.checkoutid"
            " union all"
            " select '会员充值',M.checkoutid,sum(M.checkoutmoney)"
            " from fillmoneylog F join TransMoneyList M on M.transcode=F.fillcode"
            " where F.flag=0 and F.filldate>=:s and F.filldate<=:e and F.operid=:o group by M.checkoutid"
            " union all"
            " select '其它收入',M.checkoutid,sum(M.checkoutmoney)"
            " from transinfo T join TransMoneyList M on M.transcode=T.transcode"
            " where T.transtype='收入' and T.transdate>=:s and T.transdate<=:e and T.operid=:o group by M.checkoutid"
            ") as t1, CheckOutModeInfo T2 where t1.checkoutid=T2.checkoutid order by checkoutname,iotype"),
        SqlArgs{{"s", start}, {"e", end}, {"o", operID}});
    QList<TShiftMoneyRow> rows;
    // Each row's name joins the income kind and the mode's name with "--". The amount is read
    // through Money::fromVariant.
    for (int i = 0; i < rs.count(); ++i)
        rows.append({rs.text(i, QStringLiteral("iotype")) + QStringLiteral("--") + rs.text(i, QStringLiteral("checkoutname")),
                     Money::fromVariant(rs.value(i, QStringLiteral("totalmoney")))});
    return rows;
}

RowSet NextOperators(TDBOperator &db, const QString &curOperID)
{
    return db.Query(QStringLiteral("select operid,opername from operinfo where operid<>:p1 order by operid"),
                    SqlArgs{{"p1", curOperID}});
}

// Checks run in order: a chosen operator, then a stored password, then the password try.
std::optional<TRefusal> CheckHandover(TDBOperator &db, const QString &nextOperID, const QString &password)
{
    if (nextOperID.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请选择操作员！"), QStringLiteral("DBLookupComboboxEh1")};
    const QVariant psw = db.Scalar(QStringLiteral("select psw from operinfo where operid=:p1"), SqlArgs{{"p1", nextOperID}});
    // An invalid result means no operinfo row. A null result means the row's `psw` is NULL. Both
    // give the same refusal as an empty id, so the form shows the same message for all three.
    if (!psw.isValid() || psw.isNull())
        return TRefusal{QStringLiteral("请选择操作员！"), QStringLiteral("DBLookupComboboxEh1")};
    const TPasswordTry t = TryOperatorPassword(db, nextOperID, psw.toString(), password, QStringLiteral("交班"));
    // Wait is tested before Wrong, so an operator under a pause sees how long to wait. Any other
    // verdict passes.
    if (t.Verdict == TPasswordVerdict::Wait)
        return TRefusal{PasswordWaitMessage(t.WaitSeconds), QStringLiteral("LabeledEdit2")};
    if (t.Verdict == TPasswordVerdict::Wrong)
        return TRefusal{QStringLiteral("操作员密码不正确，请重新输入！"), QStringLiteral("LabeledEdit2")};
    return std::nullopt;
}

void AppendShiftLog(TDBOperator &db, const TShiftLogRow &row)
{
    // All refusals come before the transaction opens, so a refused row writes nothing.
    if (row.NextOperID.trimmed().isEmpty())
        throw TRefused(QStringLiteral("请选择操作员！"), QStringLiteral("DBLookupComboboxEh1"));
    if (row.ShiftMoney < Money())
        throw TRefused(QStringLiteral("上交金额不能小于0！"), QStringLiteral("ATCurrencyEdit1"));
    if (row.Withdrawal < Money())
        throw TRefused(QStringLiteral("下放备用金不能小于0！"), QStringLiteral("ATCurrencyEdit2"));
    // Both the insert and the log line run under the guard. Only the commit after both have
    // succeeded makes them stick.
    TransGuard tg(db);
    db.Exec(QStringLiteral("insert into opershiftlog(operid,starttime,endtime,shifttime,SHIFTMONEY,WITHDRAWAL,nextoperid,remark) "
                           "values(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8)"),
            SqlArgs{{"p1", row.OperID},
                    {"p2", row.StartTime},
                    {"p3", row.EndTime},
                    {"p4", row.ShiftTime},
                    {"p5", row.ShiftMoney},
                    {"p6", row.Withdrawal},
                    {"p7", row.NextOperID},
                    {"p8", row.Remark.trimmed().left(500)}});
    WriteSysLog(db, row.OperID,
                QStringLiteral("操作员交班：交给%1，上交金额%2，下放备用金%3")
                    .arg(row.NextOperID, row.ShiftMoney.toString(), row.Withdrawal.toString()));
    tg.commit();
}
