/*
 * Lists points-exchange lines as a report and prints them grouped by member. The constructor
 * declares the columns: a row count on member id, sums on quantity and points, and two search
 * modes, by member and by goods. `queryRows` loads the lines for the chosen period and search
 * text, passing the mode as a flag. `PrintClick` takes the rows shown in the grid, sorts them by
 * member, and marks where each member's run starts and ends. It adds that member's totals on the
 * last line of each run, then hands the rows to the memchangequery template for preview.
 */
#include "pChangeQuery.h"

#include "DataGrid.h"
#include "MemCardRules.h"
#include "PeriodChooser.h"
#include "Report.h"
#include "pDBOperator.h"
#include "pKernel.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

TChangeQueryFrm::TChangeQueryFrm(QWidget *parent)
    : TMemReportFrm(parent)
{
    setupReport(QStringLiteral("积分兑换查询"), QStringLiteral("会员积分兑换统计"), QString(),
                {TGridColumn(QStringLiteral("transdate"), QStringLiteral("兑换日期")).footerLabel(QStringLiteral("合计")),
                 TGridColumn(QStringLiteral("memid"), QStringLiteral("会员编号")).count(),
                 TGridColumn(QStringLiteral("memname"), QStringLiteral("会员名称")),
                 TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")),
                 TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                 TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
                 TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                 TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number().sum(),
                 TGridColumn(QStringLiteral("nmoney"), QStringLiteral("积分")).number().sum(),
                 TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员"))},
                {QStringLiteral("按会员查询"), QStringLiteral("按商品查询")});
    // Sets the member-mode placeholder for the first view, before the user switches modes.
    modeChanged(0);
    Period->setDates(QDate::currentDate(), QDate::currentDate().addMonths(1));
}

void TChangeQueryFrm::modeChanged(int mode)
{
    edtSearch->setPlaceholderText(mode == 1 ? QStringLiteral("请输入商品编号、名称或简码查询")
                                            : QStringLiteral("请输入会员编号、名称、简码或手机号查询"));
}

RowSet TChangeQueryFrm::queryRows()
{
    // The final flag is true only in mode 1, which searches goods; every other mode searches
    // members.
    return LoadExchangeReport(DBOperator(), Period->fromText(), Period->toText(), edtSearch->text(), mode() == 1);
}

void TChangeQueryFrm::PrintClick()
{
    RowSet rows = DBGrid->model()->rowSet();
    // With no rows in the grid there is nothing to print and no preview opens.
    if (rows.isEmpty())
        return;
    const int memCol = rows.col(QStringLiteral("memid"));
    // A stable sort keeps the grid's order inside each member. Ids compare as text, so "10" sorts
    // before "9".
    std::stable_sort(rows.rows.begin(), rows.rows.end(),
                     [memCol](const QVariantList &a, const QVariantList &b) { return a.value(memCol).toString() < b.value(memCol).toString(); });
    // The template prints a member's name before its first line and its sums after its last.
    rows.columns << QStringLiteral("grouphead") << QStringLiteral("groupfoot") << QStringLiteral("sumnum")
                 << QStringLiteral("sumnmoney");
    const int numCol = rows.col(QStringLiteral("num"));
    const int pointsCol = rows.col(QStringLiteral("nmoney"));
    double num = 0, points = 0;
    for (int i = 0; i < rows.count(); ++i) {
        QVariantList &r = rows.rows[i];
        // After sorting, each member forms one contiguous run, so comparing neighbours finds its
        // edges. For ids A, A, B: row 0 is first, row 1 is last and carries the sums of rows 0–1,
        // and row 2 is both first and last.
        const bool first = i == 0 || rows.rows[i - 1].value(memCol) != r.value(memCol);
        const bool last = i + 1 == rows.count() || rows.rows[i + 1].value(memCol) != r.value(memCol);
        if (first)
            num = points = 0;
        num += r.value(numCol).toDouble();
        points += r.value(pointsCol).toDouble();
        // Values are appended in the order of the four columns added above. The sums are filled
        // only on a run's last line and left null elsewhere, so the template prints each total
        // once.
        r << (first ? QStringLiteral("1") : QString()) << (last ? QStringLiteral("1") : QString())
          << (last ? QVariant(num) : QVariant()) << (last ? QVariant(points) : QVariant());
    }
    TReport report;
    report.LoadFromFile(QStringLiteral("memchangequery"));
    report.AddDataSet(QStringLiteral("frxDBDataset1"), rows);
    report.SetVariable(QStringLiteral("打印日期"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    report.ShowPreview(this);
}
