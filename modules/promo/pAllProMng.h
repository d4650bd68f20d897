#pragma once
// The whole-store promotions ("全场促销"): a discount rate on every goods item, as a list of
// the manager.
#include "pProList.h"

class TAllProMngFrm : public TProListFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TAllProMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows(bool expired) override;
    TBaseForm *createEditor() override;
    bool confirmDelete() override;
    QString exportTitle() const override { return QStringLiteral("全场促销"); }
};
