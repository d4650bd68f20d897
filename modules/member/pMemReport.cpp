/*
 * Provides the shared frame of the member reports. The constructor lays out the period, the mode
 * box, the search text, the buttons and a read-only grid with a footer. Each report subclass calls
 * setupReport from its own constructor and implements queryRows. QueryClick, run by the button, by
 * Enter in the search text and by FormShow, replaces the grid rows with what queryRows returns.
 * Export and print use FPrintTitle and, when rights tags are set, check the operator right before
 * running.
 */
#include "pMemReport.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "pCommandIds.h"
#include "pCommandUI.h"
#include "PeriodChooser.h"
#include "pCommon.h"
#include "pCommonUI.h"
#include "pFormGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TMemReportFrm::TMemReportFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    Period = new TPeriodChooser(this);
    Period->setObjectName(QStringLiteral("Period"));
    cbMode = Combo(this, "cbMode");
    lblSearch = new QLabel(this);
    edtSearch = Edit(this, "edtSearch", 100);
    edtSearch->setProperty("ownEnter", true);
    btnQuery = Button(this, "btnQuery", QStringLiteral("查询"));
    btnExport = Button(this, "btnExport", QStringLiteral("导出EXCEL"));
    btnPrint = Button(this, "btnPrint", QStringLiteral("打印"));
    btnClose = Button(this, "btnClose", QStringLiteral("关闭窗口"));
    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setReadOnly(true);
    DBGrid->setFooterVisible(true);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(Period);
    row1->addWidget(cbMode);
    row1->addWidget(lblSearch);
    row1->addWidget(edtSearch, 1);
    row1->addWidget(btnQuery);
    row1->addWidget(btnExport);
    row1->addWidget(btnPrint);
    row1->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(row1);
    top->addWidget(DBGrid, 1);
    resize(1000, 560);
    connect(btnQuery, &QPushButton::clicked, this, [this] { QueryClick(); });
    // Enter in the search text runs the same query as the button.
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { QueryClick(); });
    // With rights tags the buttons are enabled by ApplyOperRights and the right is checked
    // again when one fires (a key or code may press a disabled-looking button).
    ConnectBusy(btnExport, [this] {
        if (commandAllowed(btnExport))
            ExportClick();
    });
    ConnectBusy(btnPrint, [this] {
        if (commandAllowed(btnPrint))
            PrintClick();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A mode change only calls the virtual modeChanged, which does nothing unless a subclass
    // overrides it. The query is not rerun until the user asks.
    connect(cbMode, &QComboBox::currentIndexChanged, this, [this](int i) { modeChanged(i); });
}

void TMemReportFrm::setupReport(const QString &caption, const QString &printTitle, const QString &searchCaption,
                                const QList<TGridColumn> &columns, const QStringList &modes, bool rightsTags)
{
    setWindowTitle(caption);
    FPrintTitle = printTitle;
    lblSearch->setText(searchCaption);
    DBGrid->setColumns(columns);
    // The modes are appended, so setupReport is meant to run once per form. An empty list hides
    // the box, and mode() then returns 0.
    cbMode->addItems(modes);
    cbMode->setVisible(!modes.isEmpty());
    if (rightsTags) {
        btnExport->setProperty("Tag", CommandId::DeleteRecordExportReport);
        btnPrint->setProperty("Tag", CommandId::PrintMemberConsumeReport);
    }
}

bool TMemReportFrm::commandAllowed(const QWidget *button)
{
    const QVariant tag = button->property("Tag");
    // A button with no Tag property is always allowed. With a tag, CheckOperRight decides on every
    // press.
    return !tag.isValid() || CheckOperRight(this, tag.toInt());
}

int TMemReportFrm::mode() const
{
    // Maps no selection (-1) to the first mode.
    return cbMode->currentIndex() < 0 ? 0 : cbMode->currentIndex();
}

void TMemReportFrm::FormShow()
{
    // Rights are applied and a first query is run as the form is shown, so the report opens
    // already filled.
    ApplyOperRights(this);
    QueryClick();
    edtSearch->setFocus();
}

void TMemReportFrm::QueryClick()
{
    // If queryRows throws, setRowSet is never reached and the grid keeps its previous rows.
    GuardSlot(this, [&] { DBGrid->setRowSet(queryRows()); });
}

void TMemReportFrm::ExportClick()
{
    ExportGrid(this, DBGrid, FPrintTitle);
}

void TMemReportFrm::PrintClick()
{
    TGridPrintOptions o;
    o.title = FPrintTitle;
    // The header reads 统计日期：<from>至<to> 打印时间：<now>. The period texts are taken at print time, not
    // from the last query.
    o.headerLeft = QStringLiteral("统计日期：") + Period->fromText() + QStringLiteral("至") + Period->toText()
                   + QStringLiteral(" 打印时间：") + NowText();
    o.orientation = QPageLayout::Landscape;
    PrintPreviewGrid(this, DBGrid, o);
}
