#pragma once
// The recharge discount schemes ("充值优惠管理"): current, expired or all, with add, edit and delete.
#include "BaseForm.h"

class QComboBox;
class QPushButton;
class TDataGrid;

class TMemYHFSFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemYHFSFrm(QWidget *parent = nullptr);
    static int ShowForm(QWidget *parent = nullptr);

    // 0 current, 1 expired, 2 all.
    Q_INVOKABLE void LoadData(int filter);
    void AddClick();
    void EditClick();
    void DeleteClick();
    TDataGrid *grid() const { return DBGrid; }

protected:
    void FormShow() override;

private:
    void loadRows(int filter);

    TDataGrid *DBGrid;
    QComboBox *cbFilter;
    QPushButton *btnAdd, *btnEdit, *btnDelete, *btnClose;
};
