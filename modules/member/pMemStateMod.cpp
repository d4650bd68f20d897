/*
 * Runs the member state dialog. The finder searches whole values with the Refuse not-found
 * setting. A chosen member fills the shown values and keeps its id. OkClick sends the chosen state
 * to ChangeMemberState and closes the dialog only when that call succeeded. Unlike the recharge
 * and points dialogs, it closes after one change.
 */
#include "pMemStateMod.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "MemberRules.h"
#include "FormLayout.h"
#include "MemberFinder.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;

TMemStateModFrm::TMemStateModFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员状态维护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edtSearch = new TMemberFinder(this, "edtSearch", TMemberSearch::Whole, TMemberNotFound::Refuse);
    QGroupBox *search = MemberSearchBox(this, QStringLiteral("会员查询（编号、名称、简码、电话）"), edtSearch);
    Values = TMemberValues(this, {{QStringLiteral("会员编号："), QStringLiteral("memid"), "lblMemID"},
                                  {QStringLiteral("会员名称："), QStringLiteral("memname"), "lblMemName"},
                                  {QStringLiteral("证件类型："), QStringLiteral("cardtype"), "lblCardType"},
                                  {QStringLiteral("证件编号："), QStringLiteral("cardid"), "lblCardID"},
                                  {QStringLiteral("电话号码："), QStringLiteral("tel"), "lblTel"},
                                  {QStringLiteral("当前状态"), QStringLiteral("state"), "lblState"}});
    cbState = Combo(this, "cbState");
    cbState->addItems(MemberStates);
    // No state is preselected. If none is picked, OkClick passes an empty string and leaves the
    // decision to ChangeMemberState.
    cbState->setCurrentIndex(-1);
    QGroupBox *info = Values.grid().field(QStringLiteral("更改状态"), cbState).box(QStringLiteral("会员信息"), this);
    const TSaveCancel buttons = AddOkCancel(this, [this] { OkClick(); });
    auto *top = new QVBoxLayout(this);
    top->addWidget(search);
    top->addWidget(info);
    top->addLayout(buttons.row);
    // Picking a member keeps its id for OkClick and moves focus to the state box.
    connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        FMemID = rs.text(row, QStringLiteral("memid"));
        Values.fill(rs, row);
        cbState->setFocus();
    });
}

void TMemStateModFrm::FormShow()
{
    edtSearch->setFocus();
}

void TMemStateModFrm::SearchEnter()
{
    edtSearch->search();
}

void TMemStateModFrm::OkClick()
{
    // GuardSlot's result tells whether the lambda finished. On false the dialog stays open with
    // the same member and choice, so the user can correct them and try again.
    const bool done = GuardSlot(this, [&] {
        ChangeMemberState(DBOperator(), CurrentWorkContext(), FMemID, cbState->currentIndex() < 0 ? QString() : cbState->currentText());
    });
    if (!done)
        return;
    ShowInfo(this, QStringLiteral("更换完成！"));
    // Closes the dialog with the Accepted result once the message is dismissed.
    accept();
}
