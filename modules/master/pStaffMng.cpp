/*
 * Sets up the staff list on the shared partner-list base: its columns, a red row colour for
 * stopped staff, and three checkable pop-up actions. These actions switch FFilter between all,
 * normal and stopped staff. Each switch goes through ShowStaff, which checks only the matching
 * action and reloads with LoadData, while queryRows reads the staff list under the current filter.
 * Editing opens TStaffEditFrm, deleting asks first and refuses staff still in use, and printing
 * fills the staffinfo template from the rows the grid lists.
 */
#include "pStaffMng.h"

#include "DataGrid.h"
#include "MsgBox.h"
#include "Report.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pStaffEdit.h"

#include <QAction>
#include <QTableView>

TStaffMngFrm::TStaffMngFrm(QWidget *parent)
    : TPartnerListFrm(parent)
{
    // Maps the isdef values 0 and 1 to 否 and 是 in the default column.
    const QList<QPair<QVariant, QString>> yesNo{{0, QStringLiteral("否")}, {1, QStringLiteral("是")}};
    setupList(QStringLiteral("员工信息管理"), QStringLiteral("staffid"),
              {TGridColumn(QStringLiteral("staffid"), QStringLiteral("员工编号")).footerLabel(QStringLiteral("合计")),
               TGridColumn(QStringLiteral("staffname"), QStringLiteral("员工名称")).count(),
               TGridColumn(QStringLiteral("TiCheng"), QStringLiteral("提成比例"), QStringLiteral("0.00")).number(),
               TGridColumn(QStringLiteral("IDNumber"), QStringLiteral("身份证编号")),
               TGridColumn(QStringLiteral("Tel"), QStringLiteral("联系电话")),
               TGridColumn(QStringLiteral("address"), QStringLiteral("联系地址")),
               TGridColumn(QStringLiteral("isdef"), QStringLiteral("默认")).picks(yesNo),
               TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))},
              true);

    // The rule reads isstop from the model, not from a listed column, so a row turns red only when
    // its isstop is 1; rows where it is missing or 0 keep the default colour.
    DBGrid->setRowColorRule([this](int row) {
        return DBGrid->model()->value(row, QStringLiteral("isstop")).toInt() == 1 ? QColor(Qt::red) : QColor();
    });

    // Each action is parented to the grid and added to its view, and the ActionsContextMenu policy
    // set below turns those actions into the pop-up menu; triggering one calls ShowStaff with its
    // filter.
    auto addChoice = [this](const QString &text, StaffFilter f, const char *name) {
        auto *a = new QAction(text, DBGrid);
        a->setObjectName(QLatin1StringView(name));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, f] {
            GuardSlot(this, [&] {
                ShowStaff(f);
            });
        });
        DBGrid->view()->addAction(a);
        return a;
    };
    ActShowAll = addChoice(QStringLiteral("显示全部"), StaffFilter::All, "ActShowAll");
    ActShowNormal = addChoice(QStringLiteral("显示正常"), StaffFilter::Normal, "ActShowNormal");
    ActShowStopped = addChoice(QStringLiteral("显示停用"), StaffFilter::Stopped, "ActShowStopped");
    // Matches the initial FFilter value of Normal.
    ActShowNormal->setChecked(true);
    DBGrid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
}

RowSet TStaffMngFrm::queryRows()
{
    return LoadStaffList(DBOperator(), FFilter);
}

void TStaffMngFrm::ShowStaff(StaffFilter filter)
{
    FFilter = filter;
    // The actions are checkable but not grouped, so clicking the checked one would uncheck it;
    // setting all three here keeps exactly one checked.
    ActShowAll->setChecked(filter == StaffFilter::All);
    ActShowNormal->setChecked(filter == StaffFilter::Normal);
    ActShowStopped->setChecked(filter == StaffFilter::Stopped);
    LoadData();
}

// After a save the list goes back to normal staff whatever filter was chosen, so a stopped member
// who was just edited drops out of view.
void TStaffMngFrm::ReloadAfterSave()
{
    ShowStaff(StaffFilter::Normal);
}

TBaseForm *TStaffMngFrm::createEditor()
{
    return new TStaffEditFrm(this);
}

// Asks before checking use, so a user may confirm and still be refused; returns true only when the
// row was deleted.
bool TStaffMngFrm::deleteRow(const QString &key)
{
    if (!AskYesNo(this, PartnerDeleteAskText))
        return false;
    TDBOperator &db = DBOperator();
    if (StaffInUse(db, key)) {
        ShowError(this, StaffInUseText);
        return false;
    }
    DeleteStaff(db, key);
    return true;
}

void TStaffMngFrm::printList()
{
    // An empty list prints nothing and shows no message.
    if (DBGrid->model()->recordCount() == 0)
        return;
    TReport report;
    if (!report.LoadFromFile(QStringLiteral("report\\staffinfo.fr3"))) {
        ShowError(this, QStringLiteral("报表文件不存在：%1").arg(report.TemplatePath()));
        return;
    }
    // The rows as listed, under the field names the template knows.
    const TGridModel *m = DBGrid->model();
    // Only these five fields reach the template, and each row's values follow this same order.
    const QStringList fields{QStringLiteral("staffid"), QStringLiteral("staffname"), QStringLiteral("IDNumber"),
                             QStringLiteral("tel"), QStringLiteral("address")};
    QList<QVariantList> rows;
    // The rows are read in the order the grid lists them, so the printout follows the screen.
    for (const int r : DBGrid->viewRows()) {
        QVariantList values;
        for (const QString &f : fields)
            values << m->value(r, f);
        rows << values;
    }
    // The dataset name must match the one the template refers to.
    report.AddDataSet(QStringLiteral("frxDBDataset1"), fields, rows);
    report.SetCompanyInfo(CompanyInfoRows(DBOperator()));
    report.ShowPreview(this);
}
