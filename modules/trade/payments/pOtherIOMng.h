#pragma once
// The other income and expense entries of a period: list, export, remove.
#include "PeriodListForm.h"

class QAction;
class QComboBox;

class TOtherIOMngFrm : public TPeriodListForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TOtherIOMngFrm(QWidget *parent = nullptr);
    void RemoveCurrent();

protected:
    void FormShow() override;
    void RunQuery() override;

private:
    QAction *actDelete;
    QComboBox *cbType;
};
