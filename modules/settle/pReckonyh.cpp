/*
 * A modal window for entering a discount: one large money box that refuses negative amounts, with
 * OK and cancel buttons. ShowYHFrm builds the window on the stack, puts the caller's amount in the
 * box and runs it modally. It writes the box back into the caller's amount only when the result is
 * 1. Cancelling goes through reject, which ends with 2.
 */
#include "pReckonyh.h"

#include "MoneyEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

Treckonyhfrm::Treckonyhfrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("优惠金额"));

    auto *group = new QGroupBox(QStringLiteral("请输入优惠金额"), this);
    aceyh = new TMoneyEdit(group);
    aceyh->setObjectName(QStringLiteral("aceyh"));
    aceyh->setAllowNegative(false);
    // Enter confirms here, as on the default button.
    aceyh->setProperty("ownEnter", true);
    QFont big = aceyh->font();
    // Twice the normal point size, bold, so that the amount reads at a distance on a counter
    // screen.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    aceyh->setFont(big);
    aceyh->setMinimumWidth(240);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(aceyh);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Ending with 1 is what ShowYHFrm treats as OK; any other result leaves the caller's amount
    // untouched.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, &Treckonyhfrm::reject);
}

Money Treckonyhfrm::value() const
{
    return aceyh->value();
}

void Treckonyhfrm::setValue(const Money &value)
{
    aceyh->setValue(value);
}

void Treckonyhfrm::reject()
{
    // Every cancel ends with 2, the value the header documents for callers, rather than QDialog's
    // Rejected, which is 0.
    done(2);
}

void Treckonyhfrm::FormShow()
{
    aceyh->setFocus();
    // With the text selected, the operator's first keystroke replaces the current discount instead
    // of appending to it.
    aceyh->selectAll();
}

void Treckonyhfrm::keyPressEvent(QKeyEvent *event)
{
    // Only Return or Enter with no modifier, or with only the keypad one, confirms. Other
    // combinations go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & ~Qt::KeypadModifier)) {
        btnOK->click();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

int Treckonyhfrm::ShowYHFrm(Money &value, QWidget *parent)
{
    Treckonyhfrm frm(parent);
    frm.setValue(value);
    const int result = frm.exec();
    // The value is read before frm is destroyed at the end of this function.
    if (result == 1)
        value = frm.value();
    return result;
}
