/*
 * Extends the partner list with a search bar, a state choice, and commands to stop or restart
 * suppliers. QueryClick copies the trimmed search text and the chosen state into FSearch and
 * FState, and queryRows passes those two to LoadSupplierList whenever LoadData runs. The grid
 * therefore follows the search box and combo only after a query, not while typing. Stopping or
 * restarting the current supplier asks by name, writes the flag, and reloads through
 * ReloadAfterSave, which drops the search text but keeps the state.
 */
#include "pSupplierMng.h"

#include "pCommandUI.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridPrint.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pKernel.h"
#include "pSupplierEdit.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TSupplierMngFrm::TSupplierMngFrm(QWidget *parent)
    : TPartnerListFrm(parent)
{
    auto *bar = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("请输入查询内容："), this);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("编号、名称、联系人、电话、简码"));
    edtSearch->setToolTip(edtSearch->placeholderText());
    edtSearch->setProperty("ownEnter", true);
    caption->setBuddy(edtSearch);
    cbState = new QComboBox(this);
    cbState->setObjectName(QStringLiteral("cbState"));
    // The item order has to follow SupplierState: QueryClick casts index 0 (在用), 1 (禁用) and 2 (所有)
    // straight to the enum.
    cbState->addItems({QStringLiteral("在用"), QStringLiteral("禁用"), QStringLiteral("所有")});
    btnQuery = new QPushButton(QStringLiteral("查询"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    // Enter in the search box is wired to this button's click below, so the button is kept from
    // becoming a default button as well.
    btnQuery->setAutoDefault(false);
    bar->addWidget(caption);
    bar->addWidget(edtSearch, 1);
    bar->addWidget(cbState);
    bar->addWidget(btnQuery);
    topArea()->addLayout(bar);

    const QList<QPair<QVariant, QString>> yesNo{{0, QStringLiteral("否")}, {1, QStringLiteral("是")}};
    setupList(QStringLiteral("供货商资料管理"), QStringLiteral("supplierid"),
              {TGridColumn(QStringLiteral("supplierid"), QStringLiteral("供货商编号")).footerLabel(QStringLiteral("合计")),
               TGridColumn(QStringLiteral("supplier"), QStringLiteral("供货商名称")).count(),
               TGridColumn(QStringLiteral("linker"), QStringLiteral("联系人")),
               TGridColumn(QStringLiteral("balance"), QStringLiteral("预付余额"), QStringLiteral("0.00")).money().sum(),
               TGridColumn(QStringLiteral("tel"), QStringLiteral("联系电话")),
               TGridColumn(QStringLiteral("fax"), QStringLiteral("传真")),
               TGridColumn(QStringLiteral("address"), QStringLiteral("联系地址")),
               TGridColumn(QStringLiteral("email"), QStringLiteral("电子信箱")),
               TGridColumn(QStringLiteral("bankname"), QStringLiteral("开户行")),
               TGridColumn(QStringLiteral("bankcode"), QStringLiteral("帐号")),
               TGridColumn(QStringLiteral("taxcode"), QStringLiteral("税号")),
               TGridColumn(QStringLiteral("isdef"), QStringLiteral("默认")).picks(yesNo),
               TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))},
              true);

    // "禁用" and "反禁用" sit before the export and close commands. They change a supplier, so
    // they need the right of "修改".
    ActStop = AddToolCommand(ToolBar1, {QStringLiteral("禁用"), "ActStop", {CommandId::MasterEdit}, {}, true}, [this] { StopClick(); });
    ActRestart =
        AddToolCommand(ToolBar1, {QStringLiteral("反禁用"), "ActRestart", {CommandId::MasterEdit}, {}, true}, [this] { RestartClick(); });
    // AddToolCommand appends both actions; re-inserting each in turn before ActPrint puts 禁用
    // first, then 反禁用, ahead of print.
    for (QAction *a : {ActStop, ActRestart}) {
        ToolBar1->removeAction(a);
        ToolBar1->insertAction(ActPrint, a);
    }

    // Only the list of all suppliers mixes both states; there the stopped ones are in red.
    DBGrid->setCellStyleRule([this](int row, int, TCellStyle &style) {
        // The rule reads FState, the state of the last query, not the combo, so changing the combo
        // alone does not change the colouring.
        if (FState == SupplierState::All && DBGrid->model()->value(row, QStringLiteral("isstop")).toInt() == 1)
            style.foreground = Qt::red;
    });

    // Pressing Enter in the search box clicks the query button, so both paths run QueryClick
    // through ConnectBusy.
    connect(edtSearch, &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
    ConnectBusy(btnQuery, [this] { QueryClick(); });
}

RowSet TSupplierMngFrm::queryRows()
{
    return LoadSupplierList(DBOperator(), FSearch, FState);
}

void TSupplierMngFrm::QueryClick()
{
    FSearch = edtSearch->text().trimmed();
    // The index is clamped to 0..2, so a combo with no current item (index -1) queries state 0,
    // 在用.
    FState = static_cast<SupplierState>(qBound(0, cbState->currentIndex(), 2));
    LoadData();
}

void TSupplierMngFrm::ReloadAfterSave()
{
    // Clears the search text but keeps FState, so after a save the list shows every supplier of
    // the last queried state.
    edtSearch->clear();
    FSearch.clear();
    LoadData();
}

TBaseForm *TSupplierMngFrm::createEditor()
{
    return new TSupplierEditFrm(this);
}

bool TSupplierMngFrm::deleteRow(const QString &key)
{
    // Asks before checking use, so a confirmed deletion can still be refused; returns true only
    // when the supplier was deleted.
    if (!AskYesNo(this, PartnerDeleteAskText))
        return false;
    TDBOperator &db = DBOperator();
    if (SupplierInUse(db, key)) {
        ShowError(this, SupplierInUseText);
        return false;
    }
    DeleteSupplier(db, key);
    return true;
}

void TSupplierMngFrm::setStopped(bool stopped)
{
    const int row = DBGrid->currentRow();
    // With no current row the command does nothing and asks nothing.
    if (row < 0)
        return;
    // The trimmed supplier name goes into the question, for example 您确定要禁用【X】吗？ for a supplier
    // named X.
    const QString name = DBGrid->model()->text(row, QStringLiteral("supplier")).trimmed();
    const QString ask = stopped ? QStringLiteral("您确定要禁用【%1】吗？") : QStringLiteral("您确定要解除禁用【%1】吗？");
    if (!AskYesNo(this, ask.arg(name)))
        return;
    SetSupplierStopped(DBOperator(), currentKey(), stopped);
    // The reload after the change also clears the search text.
    ReloadAfterSave();
}

void TSupplierMngFrm::StopClick()
{
    setStopped(true);
}

void TSupplierMngFrm::RestartClick()
{
    setStopped(false);
}

void TSupplierMngFrm::printList()
{
    // The grid itself is printed, scaled to the page width, rather than a report template.
    TGridPrintOptions options;
    options.title = QStringLiteral("供货商资料信息");
    options.fitToPageWidth = true;
    PrintPreviewGrid(this, DBGrid, options);
}
