#pragma once
// The staff list ("员工信息管理"): normal staff by default; the grid's pop-up menu shows all
// or only the stopped ones, which have a red background. Print uses report/staffinfo.
#include "pPartnerList.h"
#include "PartnerRules.h"

class TStaffMngFrm : public TPartnerListFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TStaffMngFrm(QWidget *parent = nullptr);

    void ShowStaff(StaffFilter filter);
    StaffFilter filter() const { return FFilter; }
    void ReloadAfterSave() override;

    QAction *ActShowAll = nullptr;
    QAction *ActShowNormal = nullptr;
    QAction *ActShowStopped = nullptr;

protected:
    RowSet queryRows() override;
    TBaseForm *createEditor() override;
    const char *editorKeyProperty() const override { return "StaffID"; }
    bool deleteRow(const QString &key) override;
    void printList() override;
    QString exportTitle() const override { return QStringLiteral("员工信息"); }

private:
    StaffFilter FFilter = StaffFilter::Normal;
};
