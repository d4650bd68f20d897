/*
 * Shows the sale on a window facing the customer. The counter calls showLine for each line added,
 * showPayment at settlement and showWelcome between sales; each call rewrites the labels. open
 * places the window on a screen other than the counter's.
 */
#include "pCustomerDisplay.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A centred bold label in the given size and colour; the object name lets style sheets or lookups
// find it.
QLabel *big(QWidget *parent, const char *name, int pointSize, const QString &color)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1StringView(name));
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(color));
    return l;
}

// Drops trailing zeros and then the point, so 1.250 shows as "1.25" and 2.000 as "2".
QString quantityText(double q)
{
    QString t = QString::number(q, 'f', 3);
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    return t;
}

} // namespace

// No parent makes it a window of its own; m_counter serves only to find the counter's screen. Not
// taking focus keeps the cashier's keys on the counter.
TCustomerDisplay::TCustomerDisplay(QWidget *counter)
    : QWidget(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus)
    , m_counter(counter)
{
    setObjectName(QStringLiteral("CustomerDisplay"));
    setWindowTitle(QStringLiteral("顾客显示"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("background:#101820;"));
    m_line = big(this, "lblLine", 28, QStringLiteral("#ffffff"));
    m_line->setWordWrap(true);
    m_price = big(this, "lblPrice", 24, QStringLiteral("#ffd700"));
    m_total = big(this, "lblTotal", 48, QStringLiteral("#00ff66"));
    m_paid = big(this, "lblPaid", 28, QStringLiteral("#66ccff"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_line);
    v->addWidget(m_price);
    v->addStretch(1);
    v->addWidget(m_total);
    v->addWidget(m_paid);
    resize(800, 480);
    showWelcome();
}

void TCustomerDisplay::open()
{
    // With one screen no other is found, so the window stays 800×480 on that screen.
    const QScreen *own = m_counter ? m_counter->screen() : QGuiApplication::primaryScreen();
    for (QScreen *s : QGuiApplication::screens()) {
        if (s != own) {
            setGeometry(s->availableGeometry());
            break;
        }
    }
    show();
}

void TCustomerDisplay::showLine(const QString &name, double quantity, const QString &unit, Money price, Money amount,
                                Money total)
{
    m_line->setText(name);
    m_price->setText(QStringLiteral("%1 × %2%3 = %4").arg(price.toFixed(2), quantityText(quantity), unit, amount.toFixed(2)));
    // Clears the previous sale's paid and change text once a new line appears.
    m_paid->clear();
    showTotal(total);
}

void TCustomerDisplay::showTotal(Money total)
{
    m_total->setText(QStringLiteral("合计：¥%1").arg(total.toFixed(2)));
}

void TCustomerDisplay::showPayment(Money total, Money paid, Money change)
{
    showTotal(total);
    m_paid->setText(QStringLiteral("实收：¥%1    找零：¥%2").arg(paid.toFixed(2), change.toFixed(2)));
}

void TCustomerDisplay::showWelcome()
{
    m_line->setText(QStringLiteral("欢迎光临"));
    m_price->clear();
    m_paid->clear();
    showTotal(Money());
}
