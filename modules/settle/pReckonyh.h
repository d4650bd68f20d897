#pragma once
// The checkout discount: one large money box, OK or cancel.
#include "BaseForm.h"
#include "Money.h"

class QPushButton;
class TMoneyEdit;

class Treckonyhfrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit Treckonyhfrm(QWidget *parent = nullptr);

    // Shows the window modally with `value` in the box; returns the modal result (1 OK,
    // 2 cancelled) and, on OK, the amount entered in `value`.
    static int ShowYHFrm(Money &value, QWidget *parent = nullptr);

    Money value() const;
    void setValue(const Money &value);

    void reject() override;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TMoneyEdit *aceyh;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
