#pragma once
// The category promotions ("分类促销"): a discount rate for a goods category and the
// categories under it, as a list of the manager.
#include "pProList.h"

class TCategoryProMngFrm : public TProListFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCategoryProMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows(bool expired) override;
    TBaseForm *createEditor() override;
    bool confirmDelete() override;
    QString exportTitle() const override { return QStringLiteral("商品分类促销"); }
};
