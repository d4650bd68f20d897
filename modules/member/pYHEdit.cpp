/*
 * An editor for one recharge bonus scheme. FormShow first sets defaults, then either loads the
 * scheme FYHID (Tag 1) or proposes a new code (Tag 0). SaveClick gathers the fields into a
 * TSchemeRow and passes it to SaveScheme, with Tag 1 as the update flag. After a successful save
 * it clears the values, asks the parent form to reload through LoadData(int) if the parent has
 * that method, and closes only in edit mode. YHID and Tag must be set before the form is shown,
 * because FormShow reads both.
 */
#include "pYHEdit.h"

#include "BusyLock.h"
#include "MemSetupRules.h"
#include "FormLayout.h"
#include "MemberUi.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

namespace {
// A stored date that does not parse as yyyy-MM-dd, such as an empty field, becomes the fallback
// date, so the editor never shows an invalid date.
QDate DateOr(const QString &text, const QDate &fallback)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : fallback;
}
} // namespace

TYHEditFrm::TYHEditFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("优惠方式编辑"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edtID = Edit(this, "edtID", 30);
    edtID->setReadOnly(true);
    dtBegin = DateEdit(this, "dtBegin");
    dtEnd = DateEdit(this, "dtEnd");
    auto *gift = new QGroupBox(QStringLiteral("充值优惠"), this);
    edtFactor = Edit(gift, "edtFactor", 12);
    edtFactor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtFactor));
    edtStart = new TMoneyEdit(gift);
    edtStart->setObjectName(QStringLiteral("edtStart"));
    edtStart->setAllowNegative(false);
    edtMax = new TMoneyEdit(gift);
    edtMax->setObjectName(QStringLiteral("edtMax"));
    edtMax->setAllowNegative(false);
    auto *factorRow = new QHBoxLayout;
    // With factor 0.2, a recharge of 100 credits 100 + 100 × 0.2 = 120, as the example label below
    // shows.
    factorRow->addWidget(new QLabel(QStringLiteral("实际充值金额 = 充值金额 + 充值金额 X  "), gift));
    factorRow->addWidget(edtFactor);
    auto *giftForm = new QFormLayout(gift);
    giftForm->addRow(factorRow);
    giftForm->addRow(new QLabel(QStringLiteral("（例：120 = 100 + 100 X 0.2）"), gift));
    giftForm->addRow(QStringLiteral("启用此优惠最低充值金额为："), edtStart);
    giftForm->addRow(QStringLiteral("封顶赠送金额："), edtMax);
    edtRemark = Edit(this, "edtRemark", 200);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("优惠单号："), edtID);
    form->addRow(QStringLiteral("开始日期："), dtBegin);
    form->addRow(QStringLiteral("结束日期："), dtEnd);
    btnSave = Button(this, "btnSave", QStringLiteral("保存"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(gift);
    auto *remark = new QFormLayout;
    remark->addRow(QStringLiteral("备注信息："), edtRemark);
    top->addLayout(remark);
    top->addLayout(buttons);
    ConnectBusy(btnSave, [this] { SaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TYHEditFrm::FormShow()
{
    // These defaults (a one-month window from today and factor 0) stay for a new scheme. In edit
    // mode the stored row overwrites them.
    const QDate today = QDate::currentDate();
    dtBegin->setDate(today);
    dtEnd->setDate(today.addMonths(1));
    edtFactor->setText(QStringLiteral("0"));
    if (Tag() == 1) {
        const std::optional<TSchemeRow> r = LoadScheme(DBOperator(), FYHID);
        if (!r)
            throw TRefused(QStringLiteral("该优惠方式已经不存在！"), {});
        edtID->setText(r->yhid);
        dtBegin->setDate(DateOr(r->begindate, today));
        // An unreadable stored end date falls back to today, not to today plus one month.
        dtEnd->setDate(DateOr(r->enddate, today));
        edtFactor->setText(QString::number(r->factmoney));
        edtStart->setValue(r->startmoney);
        edtMax->setValue(r->maxmoney);
        edtRemark->setText(r->remark);
    } else {
        edtID->setText(ProposeSchemeID(DBOperator(), today, HostState().CurLocalFlag));
    }
    dtBegin->setFocus();
}

void TYHEditFrm::SaveClick()
{
    const bool saved = GuardSlot(this, [&] {
        TSchemeRow r;
        r.yhid = edtID->text();
        r.begindate = dtBegin->date().toString(QStringLiteral("yyyy-MM-dd"));
        r.enddate = dtEnd->date().toString(QStringLiteral("yyyy-MM-dd"));
        bool ok = false;
        // Surrounding spaces are trimmed before parsing. Text that fails to parse, such as "" or
        // ".", refuses the save and names edtFactor.
        r.factmoney = edtFactor->text().trimmed().toDouble(&ok);
        if (!ok)
            throw TRefused(QStringLiteral("请填写赠送比例！"), QStringLiteral("edtFactor"));
        r.startmoney = edtStart->value();
        r.maxmoney = edtMax->value();
        r.remark = edtRemark->text();
        SaveScheme(DBOperator(), CurrentWorkContext(), r, Tag() == 1);
    });
    if (!saved)
        return;
    // An empty code makes a second save of the same opening refuse instead of doubling the scheme.
    edtID->clear();
    edtFactor->setText(QStringLiteral("0"));
    edtStart->setValue(Money());
    edtMax->setValue(Money());
    edtRemark->clear();
    // The check uses the normalised signature "LoadData(int)", so invokeMethod is called only on a
    // parent that declares that method. DirectConnection makes the reload finish before this
    // dialog closes.
    if (ParentFrm() && ParentFrm()->metaObject()->indexOfMethod("LoadData(int)") >= 0)
        QMetaObject::invokeMethod(ParentFrm(), "LoadData", Qt::DirectConnection, Q_ARG(int, 0));
    // In add mode the window stays open for the next scheme, and the dates keep their last values.
    if (Tag() == 1)
        accept();
}
