/*
 * Holds the rules behind the member windows: listing and counting members, showing how long ago a
 * member last bought, loading, checking, saving and deleting one member, and making cards in
 * batches. LoadMemberList first tries the in-memory member index and, when it cannot use the
 * index, reads through LoadMemberListByStatement. That function and MemberListSummary build the
 * same conditions in memberListWhere, so the count and the sum always match the list's filter.
 * SaveMember and CreateBatchCards write inside a TransGuard and reach commit only when no refusal
 * was thrown. The introducer reward in SaveMember changes the introducer's points and logs them in
 * the same transaction.
 */
#include "MemberRules.h"

#include "pCommon.h"
#include "pDBOperator.h"
#include "pMemberRow.h"
#include "pSearch.h"
#include "pSearchIndex.h"

namespace {

// Whole months from `from` to `to` (a month counts once its day is reached).
int WholeMonths(const QDate &from, const QDate &to)
{
    // From day 20 of one month to day 10 two months later, the months differ by 2 and the earlier
    // day lowers it to 1.
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    if (to.day() < from.day())
        --months;
    return months;
}

// The columns the member editor writes, in both of its modes.
TRowValues EditorColumns(const TMemberRow &r)
{
    // Edit and insert write the same columns; balance, points and the default flag are left to
    // NewMemberRow or to the stored row.
    return TRowValues{{QStringLiteral("MemName"), r.MemName.trimmed()},
                      {QStringLiteral("SimpleCode"), r.SimpleCode.trimmed()},
                      {QStringLiteral("MemLevelID"), r.MemLevelID},
                      {QStringLiteral("psw"), r.psw},
                      {QStringLiteral("Sex"), r.Sex.trimmed()},
                      {QStringLiteral("BirthdayType"), r.BirthdayType},
                      {QStringLiteral("Birthday"), r.Birthday},
                      {QStringLiteral("tel"), r.tel.trimmed()},
                      {QStringLiteral("Address"), r.Address.trimmed()},
                      {QStringLiteral("EMail"), r.EMail.trimmed()},
                      {QStringLiteral("CardType"), r.CardType.trimmed()},
                      {QStringLiteral("CardID"), r.CardID.trimmed()},
                      {QStringLiteral("State"), r.State},
                      {QStringLiteral("mcategoryid"), r.mcategoryid.isEmpty() ? QVariant() : QVariant(r.mcategoryid)},
                      {QStringLiteral("InDate"), r.InDate},
                      {QStringLiteral("exprisedate"), r.exprisedate},
                      {QStringLiteral("AutoUpgrade"), r.AutoUpgrade ? 1 : 0},
                      {QStringLiteral("Remark"), r.Remark},
                      {QStringLiteral("MemRebate"), r.MemRebate},
                      {QStringLiteral("IMCode"), r.IMCode.trimmed()},
                      {QStringLiteral("PostCode"), r.PostCode.trimmed()},
                      {QStringLiteral("IntroMemID"), r.IntroMemID},
                      {QStringLiteral("useprice"), r.useprice}};
}

} // namespace

// ---- The list ---------------------------------------------------------------------------

namespace {
// The list's columns. The level name comes through a left join, so a member whose level is missing
// still appears with an empty name.
const QString MemberListColumns = QStringLiteral(
    "select T1.memid,T1.memname,T1.sex,T1.birthday,T1.birthdaytype,T2.levelname,T1.useprice,T1.memrebate,T1.state,"
    "T1.indate,T1.balance,T1.integral,T1.cardtype,T1.cardid,T1.tel,T1.address,T1.email,T1.exprisedate,T1.lastdate,"
    "T1.remark,T1.isdef,T1.mcategoryid,T1.simplecode");
const QString MemberListFrom = QStringLiteral("from memberinfo T1 left join memlevel T2 on T1.memlevelid=T2.levelid ");
} // namespace

RowSet LoadMemberList(TDBOperator &db, const TMemberListQuery &q, const TRowPage &page)
{
    // The in-memory search is used only for a non-empty search text while the search index is
    // switched on.
    const QString text = q.Search.trimmed().toUpper();
    if (text.isEmpty() || !SearchIndexEnabled())
        return LoadMemberListByStatement(db, q, page);
    // The cards that match, found in memory; a text most cards hold is read in one pass instead
    // of key by key.
    constexpr int MostByKey = 1000;
    QStringList ids;
    bool many = false;
    // WithMemberIndex returns false when the index cannot be used, and the statement path then
    // answers instead.
    const bool indexed = WithMemberIndex(db, [&](const TMemberIndex &ix) {
        // The database compares texts as if padded with spaces: trailing ones do not count.
        const auto unpadded = [](QString v) {
            while (v.endsWith(u' '))
                v.chop(1);
            return v;
        };
        // The exact pattern is cut to the longest text the statement path accepts, and its
        // trailing spaces are removed.
        const QString pattern = unpadded(text.left(MaxSearchText));
        ids = ix.Find(text, {TMemberIndex::MemID, TMemberIndex::MemName, TMemberIndex::SimpleCode, TMemberIndex::Tel,
                             TMemberIndex::CardID},
                      {true, true},
                      [&](int m) {
                          // The category and state filters repeat memberListWhere: a category is
                          // matched by prefix, and the state that means all states does not
                          // filter.
                          if (!q.CategoryID.isEmpty()
                              && (ix.IsNull(m, TMemberIndex::Category) || !ix.Text(m, TMemberIndex::Category).startsWith(q.CategoryID)))
                              return false;
                          if (!q.State.isEmpty() && q.State != QStringLiteral("所有")
                              && (ix.IsNull(m, TMemberIndex::State) || ix.Text(m, TMemberIndex::State) != q.State))
                              return false;
                          if (!q.Exact)
                              return true;
                          // the exact search: a whole column equal to the text
                          for (const TMemberIndex::Field f : {TMemberIndex::MemID, TMemberIndex::MemName, TMemberIndex::SimpleCode,
                                                               TMemberIndex::Tel, TMemberIndex::CardID}) {
                              // The stored value is put through DatabaseUpper so that it compares
                              // in the same case as the upper-cased search text.
                              if (!ix.IsNull(m, f) && unpadded(DatabaseUpper(ix.Text(m, f))) == pattern)
                                  return true;
                          }
                          return false;
                      },
                      page.Offset, page.Limit > 0 && page.Limit <= MostByKey ? page.Limit : MostByKey + 1);
        many = ids.size() > MostByKey;
    });
    if (!indexed || many)
        return LoadMemberListByStatement(db, q, page);
    // The ids found are read back with the list's columns, in one statement for the whole set.
    return RowsByIds(db, MemberListColumns, MemberListFrom + QStringLiteral("where "), QStringLiteral("T1.memid"), ids);
}

namespace {

// The conditions of the member list after "where 1=1", with their values.
QString memberListWhere(const TMemberListQuery &q, SqlArgs &args)
{
    QString sql;
    const QString text = q.Search.trimmed().toUpper();
    if (!text.isEmpty()) {
        const QStringList cols = {QStringLiteral("T1.memid"), QStringLiteral("T1.memname"), QStringLiteral("T1.simplecode"),
                                  QStringLiteral("T1.tel"), QStringLiteral("T1.cardid")};
        QStringList conds;
        for (const QString &c : cols) {
            // One parameter "p" serves all five columns. An exact search casts it to the same
            // length the text was cut to.
            conds << (q.Exact ? QStringLiteral("upper(%1)=cast(:p as varchar(%2))").arg(c).arg(MaxSearchText)
                              : LikeCondition(c, QStringLiteral("p")));
        }
        sql += QStringLiteral(" and (") + conds.join(QStringLiteral(" or ")) + u')';
        args.add(QStringLiteral("p"), q.Exact ? text.left(MaxSearchText) : ContainsPattern(text));
    }
    if (!q.CategoryID.isEmpty()) {
        // starting with selects the category together with every sub-category, whose ids continue
        // its own.
        sql += QStringLiteral(" and T1.mcategoryid starting with :mcid");
        args.add(QStringLiteral("mcid"), q.CategoryID);
    }
    if (!q.State.isEmpty() && q.State != QStringLiteral("所有")) {
        sql += QStringLiteral(" and T1.state=:st");
        args.add(QStringLiteral("st"), q.State);
    }
    return sql;
}

} // namespace

RowSet LoadMemberListByStatement(TDBOperator &db, const TMemberListQuery &q, const TRowPage &page)
{
    SqlArgs args;
    // This gives "columns from ... where 1=1", so every condition from memberListWhere can begin
    // with " and".
    const QString sql = QStringLiteral("%1 %2 1=1").arg(MemberListColumns, MemberListFrom + QStringLiteral("where"))
        + memberListWhere(q, args) + QStringLiteral(" order by T1.memid") + page.Clause();
    return db.Query(sql, args);
}

TMemberListSummary MemberListSummary(TDBOperator &db, const TMemberListQuery &q)
{
    SqlArgs args;
    // coalesce turns the sum over no rows into 0, so an empty filter still yields a count of 0 and
    // a balance of 0.
    const RowSet rs = db.Query(QStringLiteral("select count(*),coalesce(sum(T1.balance),0) from memberinfo T1 where 1=1")
                                   + memberListWhere(q, args),
                               args);
    TMemberListSummary s;
    if (!rs.isEmpty()) {
        // The first column of the single row is the count, and the second is the balance.
        s.Count = rs.rows.constFirst().at(0).toInt();
        s.Balance = Money::fromVariant(rs.rows.constFirst().at(1));
    }
    return s;
}

QString ChineseCount(int n)
{
    static const QString digits[] = {QString(), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                     QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                     QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九")};
    // Zero or less is spelled as zero, and 2 uses the counting form instead of the plain digit.
    if (n <= 0)
        return QStringLiteral("零");
    if (n == 2)
        return QStringLiteral("两");
    if (n < 10)
        return digits[n];
    // From 10 to 19 the tens digit is left out: 10 gives "十" and 15 gives "十五". From 20 on it is
    // written: 20 gives "二十" and 32 gives "三十二".
    if (n < 100) {
        const QString tens = n / 10 == 1 ? QString() : digits[n / 10];
        return tens + QStringLiteral("十") + digits[n % 10];
    }
    // From 100 on, the number is written in Arabic digits.
    return QString::number(n);
}

TLastSaleAge LastSaleAge(const QString &lastDate, const QDate &today)
{
    // Only the date part of the stored text is used; an empty text gives the default age, with no
    // text.
    const QString day = lastDate.trimmed().left(10);
    if (day.isEmpty())
        return {};
    QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    // An unreadable date or a date in the future counts as today, so its span is 0 days.
    if (!d.isValid() || d > today)
        d = today;
    const qint64 days = d.daysTo(today);
    TLastSaleAge age;
    QString span;
    if (days == 0) {
        span = QStringLiteral("今天");
    } else if (days < 7) {
        span = ChineseCount(int(days)) + QStringLiteral("天前");
    } else if (days / 7 <= 4) {
        span = ChineseCount(int(days / 7)) + QStringLiteral("周前");
        age.Band = TAgeBand::Weeks;
    } else {
        // From 35 days on, the span is counted in whole months but is never less than one; 12
        // months or more is shown as whole years.
        const int months = std::max(1, WholeMonths(d, today));
        if (months < 12) {
            span = ChineseCount(months) + QStringLiteral("个月前");
            age.Band = TAgeBand::Months;
        } else {
            span = ChineseCount(months / 12) + QStringLiteral("年前");
            age.Band = TAgeBand::Years;
        }
    }
    // The result is the date, two spaces, then the span.
    age.Text = day + QStringLiteral("  ") + span;
    return age;
}

// ---- One member -------------------------------------------------------------------------

std::optional<TMemberRow> LoadMember(TDBOperator &db, const QString &memID)
{
    // An unknown member gives nullopt; text columns are copied as text and the numeric ones
    // converted.
    const RowSet rs = db.Query(QStringLiteral("select * from memberinfo where memid=:mid"), SqlArgs{{QStringLiteral("mid"), memID}});
    if (rs.isEmpty())
        return std::nullopt;
    auto t = [&](const char *c) { return rs.text(0, QLatin1StringView(c)); };
    TMemberRow r;
    r.MemID = t("memid");
    r.MemName = t("memname");
    r.SimpleCode = t("simplecode");
    r.MemLevelID = t("memlevelid");
    r.psw = t("psw");
    r.Sex = t("sex");
    r.BirthdayType = t("birthdaytype");
    r.Birthday = t("birthday");
    r.tel = t("tel");
    r.Address = t("address");
    r.EMail = t("email");
    r.CardType = t("cardtype");
    r.CardID = t("cardid");
    r.State = t("state");
    r.mcategoryid = t("mcategoryid");
    r.InDate = t("indate");
    r.exprisedate = t("exprisedate");
    r.AutoUpgrade = rs.value(0, QStringLiteral("autoupgrade")).toInt() != 0;
    r.Remark = t("remark");
    r.MemRebate = rs.value(0, QStringLiteral("memrebate")).toDouble();
    r.IMCode = t("imcode");
    r.PostCode = t("postcode");
    r.IntroMemID = t("intromemid");
    r.useprice = rs.value(0, QStringLiteral("useprice")).toInt();
    r.balance = Money::fromVariant(rs.value(0, QStringLiteral("balance")));
    r.Integral = rs.value(0, QStringLiteral("integral")).toInt();
    r.IsDef = rs.value(0, QStringLiteral("isdef")).toInt() != 0;
    return r;
}

QString ProposeMemberID(TDBOperator &db, const QString &localFlag)
{
    // An empty table gives an empty proposal.
    const QVariant max = db.Scalar(QStringLiteral("select max(memid) from memberinfo"), SqlArgs{});
    if (max.isNull() || !max.isValid())
        return {};
    const QString s = max.toString().trimmed();
    const qsizetype zero = s.indexOf(u'0');
    bool ok = false;
    // The number is read from the first '0' on. For "10025" that is "0025", or 25, and with flag
    // "1" the proposal is "1" + "0026". Text that is not a number counts as 1.
    qint64 n = (zero < 0 ? s : s.mid(zero)).toLongLong(&ok);
    if (!ok)
        n = 1;
    // The flag is read as a number, so flag text that is not a number gives the prefix 0.
    return QString::number(localFlag.toInt()) + QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
}

std::optional<TRefusal> CheckMember(const TMemberRow &r)
{
    // Checks run in order, and the first failure is returned with the field to focus: a card
    // number made only of digits and at most 30 long, a name, a level, a discount between 0 and 1,
    // and an introducer other than the member.
    const QString id = r.MemID.trimmed();
    if (id.isEmpty())
        return TRefusal{QStringLiteral("请填写会员卡号！"), QStringLiteral("edtMemID")};
    if (!IsDigitsOnly(id))
        return TRefusal{QStringLiteral("会员卡号只能由数字组成！"), QStringLiteral("edtMemID")};
    if (id.size() > 30)
        return TRefusal{QStringLiteral("会员卡号不能超过30位！"), QStringLiteral("edtMemID")};
    if (r.MemName.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请填写会员姓名！"), QStringLiteral("edtMemName")};
    if (r.MemLevelID.isEmpty())
        return TRefusal{QStringLiteral("请选择会员级别！"), QStringLiteral("cbLevel")};
    if (r.MemRebate < 0 || r.MemRebate > 1)
        return TRefusal{QStringLiteral("指定折扣必须在0到1之间！"), QStringLiteral("edtRebate")};
    if (!r.IntroMemID.isEmpty() && r.IntroMemID == id)
        return TRefusal{QStringLiteral("介绍人编号不能与改会员编号一致！"), QStringLiteral("cbIntro")};
    return std::nullopt;
}

void SaveMember(TDBOperator &db, const TWorkContext &ctx, const TMemberRow &r, bool editMode, const TIntroReward &reward)
{
    if (auto refused = CheckMember(r))
        throw TRefused(*refused);
    const QString id = r.MemID.trimmed();
    TransGuard tg(db);
    if (editMode) {
        UpdateRow(db, QStringLiteral("memberinfo"), EditorColumns(r), QStringLiteral("memid"), id);
        // An update that changes no row means the member was removed meanwhile; the refusal is
        // thrown before commit.
        if (db.lastAffected() != 1)
            throw TRefused(QStringLiteral("该会员已经不存在！"), QStringLiteral("edtMemID"));
        tg.commit();
        return;
    }
    // A new member's id must not be taken yet; the insert starts from NewMemberRow's values and
    // overlays the editor's columns.
    if (!db.Query(QStringLiteral("select memid from memberinfo where memid=:mid"), SqlArgs{{QStringLiteral("mid"), id}}).isEmpty())
        throw TRefused(QStringLiteral("此会员编号已存在！"), QStringLiteral("edtMemID"));
    InsertRow(db, QStringLiteral("memberinfo"), NewMemberRow(id).set(EditorColumns(r)));
    // The reward is paid only when there is an introducer, the setting is on, and the points are
    // not zero.
    if (!r.IntroMemID.isEmpty() && reward.On && reward.Points != 0) {
        // The points are added to both the current and the total points.
        db.Exec(QStringLiteral("update memberinfo set integral=integral+:p1,TotalIntegral=TotalIntegral+:p1 where memid=:p3"),
                SqlArgs{{QStringLiteral("p1"), reward.Points}, {QStringLiteral("p3"), r.IntroMemID}});
        // When no row changes, the introducer does not exist, and the whole save, the new member
        // included, is refused before commit.
        if (db.lastAffected() != 1)
            throw TRefused(QStringLiteral("介绍人不存在，请重新选择！"), QStringLiteral("cbIntro"));
        // The reward is also written to the points log and the system log, in the same
        // transaction.
        InsertRow(db, QStringLiteral("mintegralchangelog"),
                  TRowValues{{QStringLiteral("memid"), r.IntroMemID},
                             {QStringLiteral("changetype"), QStringLiteral("积分奖励")},
                             {QStringLiteral("mcintegral"), reward.Points},
                             {QStringLiteral("mctranscode"), QString()},
                             {QStringLiteral("mcdate"), NowText()},
                             {QStringLiteral("remark"), QStringLiteral("介绍会员【%1】").arg(id)}});
        WriteSysLog(db, ctx.OperID, QStringLiteral("会员【%1】介绍新会员【%2】，奖励积分：%3").arg(r.IntroMemID, id).arg(reward.Points));
    }
    tg.commit();
}

std::optional<TRefusal> MemberDeleteRefusal(TDBOperator &db, const QString &memID)
{
    const RowSet rs = db.Query(QStringLiteral("select isdef,balance from memberinfo where memid=:memid"),
                               SqlArgs{{QStringLiteral("memid"), memID}});
    // A member that does not exist gets no refusal; the delete then removes nothing.
    if (rs.isEmpty())
        return std::nullopt;
    // The checks run in order: a default member, then sales, exchanges or member payments, then
    // recharges with flag 0, then a balance that is not zero.
    if (rs.value(0, QStringLiteral("isdef")).toInt() == 1)
        return TRefusal{QStringLiteral("该会员为系统默认，不能删除！"), {}};
    const TRefusal used{QStringLiteral("该会员已经发生业务，不能删除，只能停用！"), {}};
    // The front counter here stores its sales as "销售" documents: they count as business
    // like its own "POS" ones, and so do exchanges and member payments.
    if (db.Scalar(QStringLiteral("select count(*) as ct from transinfo where (transtype like :tt or transtype like :ts "
                                 "or transtype=:tx) and csid=:cid"),
                  SqlArgs{{QStringLiteral("tt"), QStringLiteral("POS%")},
                          {QStringLiteral("ts"), QStringLiteral("销售%")},
                          {QStringLiteral("tx"), QStringLiteral("积分兑换")},
                          {QStringLiteral("cid"), memID}})
                .toInt()
            > 0
        || db.Scalar(QStringLiteral("select count(*) as ct from paymenttransinfo where objectflag=2 and csid=:cid"),
                     SqlArgs{{QStringLiteral("cid"), memID}})
            .toInt()
        > 0)
        return used;
    // A recharge with flag 0 counts as business, just like a sale.
    if (db.Scalar(QStringLiteral("select count(*) as ct from FillMoneyLog where memid=:cid and flag=0"),
                  SqlArgs{{QStringLiteral("cid"), memID}})
            .toInt()
        > 0)
        return used;
    // Stored value that came by a transfer has no recharge behind it; deleting the card would
    // lose the money.
    if (!Money::fromVariant(rs.value(0, QStringLiteral("balance"))).isZero())
        return TRefusal{QStringLiteral("该会员卡内还有余额，不能删除！"), {}};
    return std::nullopt;
}

void DeleteMember(TDBOperator &db, const QString &memID)
{
    // Deletion goes through the same refusal check that a window can call beforehand.
    if (auto refused = MemberDeleteRefusal(db, memID))
        throw TRefused(*refused);
    db.Exec(QStringLiteral("delete from memberinfo where memid=:mid"), SqlArgs{{QStringLiteral("mid"), memID}});
}

void ResetAllPoints(TDBOperator &db, const TWorkContext &ctx)
{
    // Current points go to zero and the whole points log is emptied in one transaction; total
    // points are left as they are.
    TransGuard tg(db);
    db.Exec(QStringLiteral("update memberinfo set integral=0"), SqlArgs{});
    db.Exec(QStringLiteral("delete from  mIntegralChangeLog"), SqlArgs{});
    WriteSysLog(db, ctx.OperID, QStringLiteral("会员积分清零"));
    tg.commit();
}

RowSet LoadLevelChoices(TDBOperator &db)
{
    return db.Query(QStringLiteral("select levelid,levelname,deflevel from memlevel order by levelid"), SqlArgs{});
}

RowSet LoadCategoryChoices(TDBOperator &db)
{
    // Categories with a higher display index come first, then the list follows id order.
    return db.Query(QStringLiteral("select mcategoryid,mcategory,parentid,isdef from memcategory "
                                   "order by dspidx desc,mcategoryid,parentid"),
                    SqlArgs{});
}

RowSet LoadPriceItems(TDBOperator &db)
{
    return db.Query(QStringLiteral("select itemid,itemname from sysiteminfo where itemflag=0 order by itemid"), SqlArgs{});
}

RowSet LoadIntroducerChoices(TDBOperator &db, const QString &exceptID)
{
    // Default members and the member being edited are never offered as introducers.
    return db.Query(QStringLiteral("select memid,memname from memberinfo where isdef=0 and memid<>:p1 order by memid"),
                    SqlArgs{{QStringLiteral("p1"), exceptID}});
}

std::optional<QString> BirthdayFromMask(const QString &digits)
{
    QString d = digits;
    d.remove(u'-');
    d = d.trimmed();
    // An empty mask gives an empty string, meaning no birthday; nullopt means the input is wrong.
    if (d.isEmpty())
        return QString();
    if (d.size() != 4 || !IsDigitsOnly(d))
        return std::nullopt;
    // 2000 is a leap year, so 02-29 is a birthday.
    if (!QDate(2000, d.left(2).toInt(), d.mid(2).toInt()).isValid())
        return std::nullopt;
    // The month and day are checked in a leap year, so "0229" gives "02-29" and "0230" gives
    // nullopt.
    return d.left(2) + u'-' + d.mid(2);
}

std::optional<QString> DateFromMask(const QString &digits)
{
    QString d = digits;
    d.remove(u'-');
    d = d.trimmed();
    // An empty mask gives an empty string, and a wrong one gives nullopt.
    if (d.isEmpty())
        return QString();
    if (d.size() != 8 || !IsDigitsOnly(d))
        return std::nullopt;
    // Eight digits are read as year, month and day; a month of 13 makes the date invalid.
    const QDate date(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// ---- Batch cards ------------------------------------------------------------------------

TOutcome<QStringList> BatchCardNumbers(const TBatchCards &b)
{
    if (b.LevelID.isEmpty())
        return TRefusal{QStringLiteral("请先添加会员级别！"), QStringLiteral("cbLevel")};
    const QString prefix = b.Prefix.trimmed();
    if (prefix.isEmpty())
        return TRefusal{QStringLiteral("请设置卡号前缀！"), QStringLiteral("edtPrefix")};
    if (!IsDigitsOnly(prefix))
        return TRefusal{QStringLiteral("卡号前缀只能由数字组成！"), QStringLiteral("edtPrefix")};
    if (b.Width.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请设置卡号长度！"), QStringLiteral("edtWidth")};
    bool ok = false;
    // A width that is not a number becomes 1, which the next check refuses.
    int width = b.Width.trimmed().toInt(&ok);
    if (!ok)
        width = 1;
    if (width <= 2)
        return TRefusal{QStringLiteral("请设置卡号最低为3！"), QStringLiteral("edtWidth")};
    if (b.Start.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请设置起始值！"), QStringLiteral("edtStart")};
    if (b.Quantity.trimmed().isEmpty())
        return TRefusal{QStringLiteral("请设置制作数量！"), QStringLiteral("edtCount")};
    // A start or quantity that is not a number becomes 1.
    qint64 start = b.Start.trimmed().toLongLong(&ok);
    if (!ok)
        start = 1;
    qint64 qty = b.Quantity.trimmed().toLongLong(&ok);
    if (!ok)
        qty = 1;
    // The quantity is capped before the list is reserved, so the loop never builds more than
    // 100000 numbers.
    if (qty < 1 || qty > 100000)
        return TRefusal{QStringLiteral("制作数量必须在1到100000之间！"), QStringLiteral("edtCount")};
    if (b.Rebate < 0 || b.Rebate > 1)
        return TRefusal{QStringLiteral("指定折扣必须在0到1之间！"), QStringLiteral("edtRebate")};
    QStringList numbers;
    numbers.reserve(qty);
    for (qint64 i = start; i < start + qty; ++i) {
        // Prefix "8", width 4, start 7 and quantity 3 give "80007", "80008" and "80009". A wider
        // number keeps all its digits.
        const QString number = prefix + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
        // A single number over 30 characters refuses the whole batch, so no partial list is
        // returned.
        if (number.size() > 30)
            return TRefusal{QStringLiteral("卡号不能超过30位！"), QStringLiteral("edtWidth")};
        numbers << number;
    }
    return numbers;
}

int CreateBatchCards(TDBOperator &db, const TBatchCards &b, const std::function<void(int, int)> &progress)
{
    // Every number is built and checked before the transaction opens.
    const TOutcome<QStringList> numbers = BatchCardNumbers(b);
    const QStringList &list = numbers.orThrow();
    TransGuard tg(db);
    int done = 0;
    for (const QString &number : list) {
        // One number that is already taken refuses the whole batch, and commit is not reached.
        if (!db.Query(QStringLiteral("select memid from memberinfo where memid=:mid"), SqlArgs{{QStringLiteral("mid"), number}})
                 .isEmpty())
            throw TRefused(QStringLiteral("卡号%1已经存在，本批会员卡没有制作！").arg(number), QStringLiteral("edtStart"));
        // Each card starts from NewMemberRow, with the batch's level, sex, state, category, dates,
        // upgrade flag and discount laid over it.
        InsertRow(db, QStringLiteral("memberinfo"),
                  NewMemberRow(number)
                      .set(QStringLiteral("MemLevelID"), b.LevelID)
                      .set(QStringLiteral("Sex"), b.Sex)
                      .set(QStringLiteral("State"), b.State)
                      .set(QStringLiteral("mcategoryid"), b.CategoryID.isEmpty() ? QVariant() : QVariant(b.CategoryID))
                      .set(QStringLiteral("InDate"), b.InDate)
                      .set(QStringLiteral("exprisedate"), b.ExpireDate)
                      .set(QStringLiteral("AutoUpgrade"), b.AutoUpgrade ? 1 : 0)
                      .set(QStringLiteral("MemRebate"), b.Rebate));
        ++done;
        // When a progress callback is set, it receives the cards made so far and the total after
        // each insert.
        if (progress)
            progress(done, int(list.size()));
    }
    tg.commit();
    return done;
}
