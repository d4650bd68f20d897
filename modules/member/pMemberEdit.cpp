/*
 * Shows the member edit dialog. Tag 0 adds a member and Tag 1 edits the member whose id is FCltID.
 * FormShow fills the choice lists and defaults, then either loads the member through fill or
 * proposes a new id. row reads the widgets back into a TMemberRow and throws a TRefused that names
 * the first bad field. SaveClick runs row and SaveMember under GuardSlot and reloads the parent
 * form's list. After an edit it closes; after an add it calls resetForNext so the next card can be
 * entered.
 */
#include "pMemberEdit.h"

#include "BusyLock.h"
#include "IMCode.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSysConfCls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

namespace {
const QString BadDate = QStringLiteral("您输入的日期是非法日期！");
}

TMemberEditFrm::TMemberEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("会员资料编辑"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtMemID = DigitsEdit(this, "edtMemID", 30);
    edtMemName = Edit(this, "edtMemName", 100);
    edtSimpleCode = Edit(this, "edtSimpleCode", 100);
    edtPsw = Edit(this, "edtPsw", 50);
    edtPsw->setEchoMode(QLineEdit::Password);
    cbLevel = Combo(this, "cbLevel");
    cbCategory = Combo(this, "cbCategory");
    cbPrice = Combo(this, "cbPrice");
    edtRebate = Edit(this, "edtRebate", 10);
    edtRebate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtRebate));
    cbState = Combo(this, "cbState");
    cbState->addItems(MemberStates);
    QGroupBox *basic = TFieldGrid(3)
                           .field(QStringLiteral("会员编号："), edtMemID)
                           .field(QStringLiteral("会员姓名："), edtMemName)
                           .field(QStringLiteral("会员简码："), edtSimpleCode)
                           .field(QStringLiteral("会员密码："), edtPsw)
                           .field(QStringLiteral("会员级别："), cbLevel)
                           .field(QStringLiteral("会员类别："), cbCategory)
                           .field(QStringLiteral("使用售价："), cbPrice)
                           .field(QStringLiteral("指定折扣："), edtRebate)
                           .field(QStringLiteral("会员状态："), cbState)
                           .box(QStringLiteral("会员基本信息(必填项)"), this);

    cbSex = Combo(this, "cbSex", true);
    cbSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    cbBirthdayType = Combo(this, "cbBirthdayType");
    cbBirthdayType->addItems({QString(), QStringLiteral("公历"), QStringLiteral("农历")});
    edtBirthday = MaskEdit(this, "edtBirthday", QStringLiteral("99-99"));
    cbCardType = Combo(this, "cbCardType", true);
    cbCardType->addItems({QString(), QStringLiteral("驾驶证"), QStringLiteral("军官证"), QStringLiteral("其它证件"),
                          QStringLiteral("身份证"), QStringLiteral("学生证")});
    edtCardID = Edit(this, "edtCardID", 50);
    edtTel = Edit(this, "edtTel", 50);
    edtAddress = Edit(this, "edtAddress", 200);
    edtEmail = Edit(this, "edtEmail", 100);
    edtPostCode = Edit(this, "edtPostCode", 20);
    edtIMCode = Edit(this, "edtIMCode", 50);
    edtInDate = MaskEdit(this, "edtInDate", QStringLiteral("9999-99-99"));
    edtExpireDate = MaskEdit(this, "edtExpireDate", QStringLiteral("9999-99-99"));
    CheckDateOnLeave(edtBirthday, TMaskDate::Birthday);
    CheckDateOnLeave(edtInDate, TMaskDate::Date);
    CheckDateOnLeave(edtExpireDate, TMaskDate::Date);
    auto *birthday = new QHBoxLayout;
    birthday->setContentsMargins(0, 0, 0, 0);
    birthday->addWidget(cbBirthdayType);
    birthday->addWidget(edtBirthday);
    QGroupBox *detail = TFieldGrid(3)
                            .field(QStringLiteral("性    别："), cbSex)
                            .field(QStringLiteral("生    日："), birthday)
                            .field(QStringLiteral("证件类型："), cbCardType)
                            .field(QStringLiteral("证件号码："), edtCardID)
                            .field(QStringLiteral("联系电话："), edtTel)
                            .field(QStringLiteral("联系地址："), edtAddress)
                            .field(QStringLiteral("电子邮箱："), edtEmail)
                            .field(QStringLiteral("邮    编："), edtPostCode)
                            .field(QStringLiteral("QQ号  码："), edtIMCode)
                            .field(QStringLiteral("加入日期："), edtInDate)
                            .field(QStringLiteral("失效日期："), edtExpireDate)
                            .box(QStringLiteral("会员详细信息"), this);

    auto *other = new QGroupBox(QStringLiteral("其它信息"), this);
    cbIntro = Combo(other, "cbIntro");
    btnClearIntro = Button(other, "btnClearIntro", QStringLiteral("清除"));
    lblBalance = Value(other, "lblBalance");
    lblIntegral = Value(other, "lblIntegral");
    auto *otherForm = new QGridLayout(other);
    otherForm->addWidget(new QLabel(QStringLiteral("介 绍 人：")), 0, 0);
    otherForm->addWidget(cbIntro, 0, 1);
    otherForm->addWidget(btnClearIntro, 0, 2);
    otherForm->addWidget(new QLabel(QStringLiteral("帐号余额：")), 0, 3);
    otherForm->addWidget(lblBalance, 0, 4);
    otherForm->addWidget(new QLabel(QStringLiteral("可用积分：")), 0, 5);
    otherForm->addWidget(lblIntegral, 0, 6);

    auto *remark = new QGroupBox(QStringLiteral("备注信息"), this);
    memoRemark = new QPlainTextEdit(remark);
    memoRemark->setObjectName(QStringLiteral("memoRemark"));
    memoRemark->setMaximumHeight(60);
    (new QVBoxLayout(remark))->addWidget(memoRemark);

    chkAutoUpgrade = new QCheckBox(QStringLiteral("根据积分自动升级"), this);
    chkAutoUpgrade->setObjectName(QStringLiteral("chkAutoUpgrade"));
    chkAutoUpgrade->setChecked(true);
    btnSave = Button(this, "btnSave", QStringLiteral("保存"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkAutoUpgrade);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto *top = new QVBoxLayout(this);
    top->addWidget(basic);
    top->addWidget(detail);
    top->addWidget(other);
    top->addWidget(remark);
    top->addLayout(buttons);

    // The simple code is rebuilt on every name change, including the change fill makes. fill
    // therefore sets the name before the stored code.
    connect(edtMemName, &QLineEdit::textChanged, this,
            [this](const QString &name) { edtSimpleCode->setText(MakeSimpleCode(name.trimmed())); });
    ConnectBusy(btnSave, [this] { SaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClearIntro, &QPushButton::clicked, this, [this] { ClearIntroClick(); });
    // A member cannot be their own introducer. The check compares against the trimmed id box, and
    // a match resets the combo to its first entry.
    connect(cbIntro, &QComboBox::activated, this, [this] {
        if (!CurrentID(cbIntro).isEmpty() && CurrentID(cbIntro) == edtMemID->text().trimmed()) {
            ShowError(this, QStringLiteral("介绍人编号不能与改会员编号一致！"));
            cbIntro->setCurrentIndex(0);
        }
    });
}

void TMemberEditFrm::FormShow()
{
    TDBOperator &db = DBOperator();
    const RowSet levels = LoadLevelChoices(db);
    FillCombo(cbLevel, levels, QStringLiteral("levelid"), QStringLiteral("levelname"), true);
    // Selects the level marked deflevel; if several rows are marked, the last one wins.
    for (int i = 0; i < levels.count(); ++i) {
        if (levels.value(i, QStringLiteral("deflevel")).toInt() == 1)
            SelectID(cbLevel, levels.text(i, QStringLiteral("levelid")));
    }
    // In edit mode the member's own id is passed to the introducer query; when adding, an empty id
    // is passed.
    FillCombo(cbIntro, LoadIntroducerChoices(db, Tag() == 1 ? FCltID : QString()), QStringLiteral("memid"),
              QStringLiteral("memname"), true, true);
    const RowSet cats = LoadCategoryChoices(db);
    cbCategory->clear();
    cbCategory->addItem(QString(), QString());
    QHash<QString, QString> parentOf;
    for (int i = 0; i < cats.count(); ++i)
        parentOf.insert(cats.text(i, QStringLiteral("mcategoryid")), cats.text(i, QStringLiteral("parentid")));
    // The depth counts ancestors found among the loaded rows and stops at 10. For C under B under
    // A, with A's parent "0" not loaded, C gets depth 2 and is indented by 4 spaces. The last row
    // with isdef 1 becomes the selection.
    for (int i = 0; i < cats.count(); ++i) {
        const QString id = cats.text(i, QStringLiteral("mcategoryid"));
        int depth = 0;
        for (QString p = parentOf.value(id); parentOf.contains(p) && depth < 10; p = parentOf.value(p))
            ++depth;
        cbCategory->addItem(QString(depth * 2, u' ') + cats.text(i, QStringLiteral("mcategory")), id);
        if (cats.value(i, QStringLiteral("isdef")).toInt() == 1)
            cbCategory->setCurrentIndex(cbCategory->count() - 1);
    }
    // These defaults serve a new member; in edit mode fill overwrites them.
    FillCombo(cbPrice, LoadPriceItems(db), QStringLiteral("itemid"), QStringLiteral("itemname"));
    SelectID(cbPrice, QStringLiteral("1"));
    edtRebate->setText(QStringLiteral("1"));
    edtInDate->setText(MaskDigits(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    edtExpireDate->setText(QStringLiteral("99991231"));
    if (Tag() == 1) {
        edtMemID->setReadOnly(true);
        const std::optional<TMemberRow> r = LoadMember(db, FCltID);
        // The refusal is thrown out of FormShow when the member has been removed since the list
        // was read.
        if (!r)
            throw TRefused(QStringLiteral("该会员已经不存在！"), {});
        fill(*r);
        edtMemName->setFocus();
    } else {
        // The proposed id depends on the host's CurLocalFlag. It is selected so typing replaces
        // it.
        edtMemID->setText(ProposeMemberID(db, HostState().CurLocalFlag));
        edtMemID->setFocus();
        edtMemID->selectAll();
    }
}

void TMemberEditFrm::fill(const TMemberRow &r)
{
    edtMemID->setText(r.MemID);
    edtMemName->setText(r.MemName);
    edtSimpleCode->setText(r.SimpleCode); // a hand-edited code stays as stored
    edtPsw->setText(r.psw);
    SelectID(cbLevel, r.MemLevelID);
    if (r.MemLevelID.isEmpty() || cbLevel->findData(r.MemLevelID) < 0)
        cbLevel->setCurrentIndex(-1); // the level was deleted: the operator picks a new one
    SelectID(cbCategory, r.mcategoryid);
    SelectID(cbPrice, QString::number(r.useprice));
    edtRebate->setText(QString::number(r.MemRebate));
    // An unknown state or birthday type makes findText return -1, which the max turns into the
    // first entry.
    cbState->setCurrentIndex(std::max(0, int(cbState->findText(r.State))));
    cbSex->setCurrentText(r.Sex);
    cbBirthdayType->setCurrentIndex(std::max(0, int(cbBirthdayType->findText(r.BirthdayType))));
    edtBirthday->setText(MaskDigits(r.Birthday));
    cbCardType->setCurrentText(r.CardType);
    edtCardID->setText(r.CardID);
    edtTel->setText(r.tel);
    edtAddress->setText(r.Address);
    edtEmail->setText(r.EMail);
    edtPostCode->setText(r.PostCode);
    edtIMCode->setText(r.IMCode);
    edtInDate->setText(MaskDigits(r.InDate));
    edtExpireDate->setText(MaskDigits(r.exprisedate));
    SelectID(cbIntro, r.IntroMemID);
    // An introducer missing from the choices falls back to the first entry.
    if (cbIntro->findData(r.IntroMemID) < 0)
        cbIntro->setCurrentIndex(0);
    lblBalance->setText(r.balance.toFixed(2));
    lblIntegral->setText(QString::number(r.Integral));
    memoRemark->setPlainText(r.Remark);
    chkAutoUpgrade->setChecked(r.AutoUpgrade);
}

TMemberRow TMemberEditFrm::row() const
{
    TMemberRow r;
    // Only the member id is trimmed; the other text fields are saved as typed.
    r.MemID = edtMemID->text().trimmed();
    r.MemName = edtMemName->text();
    r.SimpleCode = edtSimpleCode->text();
    r.psw = edtPsw->text();
    r.MemLevelID = CurrentID(cbLevel);
    r.mcategoryid = CurrentID(cbCategory);
    // A price with no id saves as item 1.
    r.useprice = CurrentID(cbPrice).isEmpty() ? 1 : CurrentID(cbPrice).toInt();
    bool ok = false;
    // Only whether the text parses as a number is checked here, so "" and "." are refused.
    r.MemRebate = edtRebate->text().trimmed().toDouble(&ok);
    if (!ok)
        throw TRefused(QStringLiteral("指定折扣必须在0到1之间！"), QStringLiteral("edtRebate"));
    r.State = cbState->currentText();
    r.Sex = cbSex->currentText();
    r.BirthdayType = cbBirthdayType->currentText();
    // Each date is converted from its mask. An invalid one stops row() with BadDate, naming that
    // field.
    const std::optional<QString> birthday = BirthdayFromMask(edtBirthday->text());
    if (!birthday)
        throw TRefused(BadDate, QStringLiteral("edtBirthday"));
    r.Birthday = *birthday;
    r.CardType = cbCardType->currentText();
    r.CardID = edtCardID->text();
    r.tel = edtTel->text();
    r.Address = edtAddress->text();
    r.EMail = edtEmail->text();
    r.PostCode = edtPostCode->text();
    r.IMCode = edtIMCode->text();
    const std::optional<QString> in = DateFromMask(edtInDate->text());
    if (!in)
        throw TRefused(BadDate, QStringLiteral("edtInDate"));
    r.InDate = *in;
    const std::optional<QString> expire = DateFromMask(edtExpireDate->text());
    if (!expire)
        throw TRefused(BadDate, QStringLiteral("edtExpireDate"));
    r.exprisedate = *expire;
    r.IntroMemID = CurrentID(cbIntro);
    r.Remark = memoRemark->toPlainText();
    r.AutoUpgrade = chkAutoUpgrade->isChecked();
    return r;
}

void TMemberEditFrm::SaveClick()
{
    const bool edit = Tag() == 1;
    const bool saved = GuardSlot(this, [&] {
        TMemberRow r = row();
        // In edit mode the id always comes from FCltID, whatever the read-only box holds.
        if (edit)
            r.MemID = FCltID;
        SaveMember(DBOperator(), CurrentWorkContext(), r, edit, {SysConf().MemIntro(), SysConf().MemIntroIntegral()});
    });
    // A failed save leaves the dialog open with everything the operator entered.
    if (!saved)
        return;
    // The parent list is reloaded before the dialog closes or resets, so the new or changed card
    // shows up at once.
    MemberUi::ReloadMemberList(ParentFrm());
    if (edit) {
        ShowInfo(this, QStringLiteral("数据保存完成！"));
        accept();
        return;
    }
    resetForNext();
}

// Clears the personal fields, remark, balance and points. Level, category, price, state, card
// type, birthday and expiry date carry over to the next card, while the discount and join date
// return to their defaults.
void TMemberEditFrm::resetForNext()
{
    for (QLineEdit *e : {edtMemName, edtSimpleCode, edtPsw, edtCardID, edtTel, edtAddress, edtEmail, edtPostCode, edtIMCode})
        e->clear();
    memoRemark->clear();
    lblBalance->clear();
    lblIntegral->clear();
    chkAutoUpgrade->setChecked(true);
    cbSex->setCurrentIndex(0);
    cbBirthdayType->setCurrentIndex(0);
    edtRebate->setText(QStringLiteral("1"));
    edtInDate->setText(MaskDigits(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // The introducer introduced the member just saved; carried over unnoticed it would be
    // rewarded again for the next card.
    cbIntro->setCurrentIndex(0);
    // Reloading the introducer list lets the card just saved be chosen as an introducer. If the
    // reload fails, it is reported and the form stays usable.
    GuardSlot(this, [&] {
        FillCombo(cbIntro, LoadIntroducerChoices(DBOperator(), QString()), QStringLiteral("memid"),
                  QStringLiteral("memname"), true, true);
        edtMemID->setText(ProposeMemberID(DBOperator(), HostState().CurLocalFlag));
    });
    edtMemID->setFocus();
    edtMemID->selectAll();
}

void TMemberEditFrm::ClearIntroClick()
{
    // With no introducer set there is nothing to ask about.
    if (CurrentID(cbIntro).isEmpty())
        return;
    if (AskYesNo(this, QStringLiteral("确定清除会员介绍人吗？")))
        cbIntro->setCurrentIndex(0);
}
