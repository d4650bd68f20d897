#pragma once
// The window facing the customer: the line just rung up with its price, the running total, and
// after payment what was paid and the change, in large type. It never takes the keyboard from
// the counter and goes to a second screen when there is one.
#include "Money.h"

#include <QWidget>

class QLabel;

class TCustomerDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TCustomerDisplay(QWidget *counter = nullptr);

    // Shown without activating, on a screen other than the counter's when there is one.
    void open();
    void showLine(const QString &name, double quantity, const QString &unit, Money price, Money amount, Money total);
    void showTotal(Money total);
    void showPayment(Money total, Money paid, Money change);
    void showWelcome();

private:
    QWidget *m_counter;
    QLabel *m_line;
    QLabel *m_price;
    QLabel *m_total;
    QLabel *m_paid;
};
