/*
 * A dialog for searching members and picking one. Pressing Enter in the search box runs
 * SearchClick, which fills the grid from FindMembers. A double click, row activation or OK runs
 * ChooseClick, which copies the memid of the current grid row into FMemID and accepts. Callers
 * should read MemID only after the dialog is accepted; Cancel rejects and leaves it as it was.
 */
#include "pSelMem.h"

#include "DataGrid.h"
#include "MemCardRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TSelMemFrm::TSelMemFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("选择会员"));
    edtSearch = Edit(this, "edtSearch", 100);
    edtSearch->setProperty("ownEnter", true);
    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setColumns({TGridColumn(QStringLiteral("memid"), QStringLiteral("会员编号")).count(),
                        TGridColumn(QStringLiteral("memname"), QStringLiteral("会员名称")),
                        TGridColumn(QStringLiteral("tel"), QStringLiteral("联系电话")),
                        TGridColumn(QStringLiteral("levelname"), QStringLiteral("会员级别")),
                        TGridColumn(QStringLiteral("balance"), QStringLiteral("卡内余额"), QStringLiteral("0.00")).money(),
                        TGridColumn(QStringLiteral("state"), QStringLiteral("状态"))});
    btnOK = Button(this, "btnOK", QStringLiteral("确定"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("会员查询（编号、名称、简码、电话）："), this));
    search->addWidget(edtSearch, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(search);
    top->addWidget(DBGrid, 1);
    top->addLayout(buttons);
    resize(620, 420);
    // Enter in the search box is the only way to start a search, since the form has no search
    // button.
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    connect(DBGrid, &TDataGrid::rowDoubleClicked, this, [this] { ChooseClick(); });
    connect(DBGrid, &TDataGrid::rowActivated, this, [this] { ChooseClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ChooseClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelMemFrm::FormShow()
{
    edtSearch->setFocus();
}

void TSelMemFrm::SearchClick()
{
    // The query runs inside GuardSlot. Focus moves to the grid only when at least one row is
    // shown, so an empty result leaves the cursor in the search box for another try.
    GuardSlot(this, [&] {
        DBGrid->setRowSet(FindMembers(DBOperator(), edtSearch->text()));
        if (DBGrid->shownRowCount() > 0)
            DBGrid->setFocus();
    });
}

void TSelMemFrm::ChooseClick()
{
    // A negative row means nothing is current, for example after a search that found nobody; the
    // dialog then stays open and MemID is left unchanged.
    const int row = DBGrid->currentRow();
    if (row < 0)
        return;
    FMemID = DBGrid->model()->text(row, QStringLiteral("memid"));
    accept();
}
