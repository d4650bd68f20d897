/*
 * Moves a member to a new card. `TMemberFinder` searches by id, name, short code or phone. On
 * `memberChosen` the form keeps the member id in `FMemID`, fills the read-only info labels and
 * moves focus to the new card fields. `OkClick` passes the member, the new card number and both
 * password entries to `ChangeCard` with the current work context; this form checks none of them
 * itself. On success it clears everything, reloads the parent's member list and returns to the
 * search.
 */
#include "pMemChangeCard.h"

#include "BusyLock.h"
#include "MemCardRules.h"
#include "FormLayout.h"
#include "MemberFinder.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;

TMemChangeCardFrm::TMemChangeCardFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员换卡"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edtSearch = new TMemberFinder(this, "edtSearch", TMemberSearch::Contains, TMemberNotFound::Refuse);
    QGroupBox *search = MemberSearchBox(this, QStringLiteral("会员查询（编号、名称、简码、电话）"), edtSearch);
    Values = TMemberValues(this, {{QStringLiteral("会员编号："), QStringLiteral("memid"), "lblMemID"},
                                  {QStringLiteral("会员名称："), QStringLiteral("memname"), "lblMemName"},
                                  {QStringLiteral("证件类型："), QStringLiteral("cardtype"), "lblCardType"},
                                  {QStringLiteral("证件编号："), QStringLiteral("cardid"), "lblCardID"},
                                  {QStringLiteral("电话号码："), QStringLiteral("tel"), "lblTel"}});
    QGroupBox *info = Values.grid().box(QStringLiteral("会员信息"), this);

    edtNewID = DigitsEdit(this, "edtNewID", 30);
    edtPswAgain = Edit(this, "edtPswAgain", 50);
    edtPswAgain->setEchoMode(QLineEdit::Password);
    edtPsw = Edit(this, "edtPsw", 50);
    edtPsw->setEchoMode(QLineEdit::Password);
    QGroupBox *card = TFieldGrid()
                          .field(QStringLiteral("新卡卡号："), edtNewID)
                          .field(QStringLiteral("新卡密码："), edtPsw)
                          .field(QStringLiteral("密码确认："), edtPswAgain)
                          .box(QStringLiteral("新卡信息"), this);

    const TSaveCancel buttons = AddOkCancel(this, [this] { OkClick(); });
    auto *top = new QVBoxLayout(this);
    top->addWidget(search);
    top->addWidget(info);
    top->addWidget(card);
    top->addLayout(buttons.row);

    connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        FMemID = rs.text(row, QStringLiteral("memid"));
        Values.fill(rs, row);
        // The search box is emptied after a pick; `FMemID` still holds the chosen member.
        edtSearch->clear();
        edtNewID->setFocus();
    });
}

void TMemChangeCardFrm::FormShow()
{
    edtSearch->setFocus();
}

void TMemChangeCardFrm::clearMember()
{
    // Forgetting the id means a later OK without a new pick does not reuse the old member.
    FMemID.clear();
    Values.clear();
    edtNewID->clear();
    edtPsw->clear();
    edtPswAgain->clear();
}

void TMemChangeCardFrm::SearchEnter()
{
    edtSearch->search();
}

void TMemChangeCardFrm::OkClick()
{
    GuardSlot(this, [&] {
        // An empty `FMemID`, when no member was picked, goes to `ChangeCard` as it is.
        ChangeCard(DBOperator(), CurrentWorkContext(), FMemID, edtNewID->text(), edtPsw->text(), edtPswAgain->text());
        ShowInfo(this, QStringLiteral("会员换卡完成！"));
        // Reached only if `ChangeCard` did not throw. On a refusal the entries stay for
        // correction.
        clearMember();
        MemberUi::ReloadMemberList(ParentFrm());
        edtSearch->setFocus();
    });
}
