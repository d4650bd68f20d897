#pragma once
// The member levels ("会员级别设置"): discount rate and the lifetime points that reach each.
#include "BaseForm.h"

class QPushButton;
class TDataGrid;

class TMemLevelSetFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemLevelSetFrm(QWidget *parent = nullptr);
    static int ShowForm(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData();
    void AddClick();
    void EditClick();
    void DeleteClick();
    TDataGrid *grid() const { return DBGrid; }

protected:
    void FormShow() override;

private:
    TDataGrid *DBGrid;
    QPushButton *btnAdd, *btnEdit, *btnDelete, *btnClose;
};
