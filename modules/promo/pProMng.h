#pragma once
// "促销管理": one page per promotion family, each holding that family's list.
#include "BaseForm.h"

class QTabWidget;
class TProListFrm;

class TProMngFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TProMngFrm(QWidget *parent = nullptr);

    QTabWidget *pages() const { return PageControl1; }
    // The list on a page, once the manager was shown.
    TProListFrm *list(int page) const;

protected:
    void FormShow() override;

private:
    QTabWidget *PageControl1;
};
