#pragma once
// The goods promotions ("商品促销"): special prices per goods unit, as a list of the manager.
#include "pProList.h"

class TGoodsProMngFrm : public TProListFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGoodsProMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows(bool expired) override;
    TBaseForm *createEditor() override;
    // A goods rule goes at once: it is one price of one unit, set again in a moment.
    bool confirmDelete() override { return true; }
    QString exportTitle() const override { return QStringLiteral("商品促销"); }
};
