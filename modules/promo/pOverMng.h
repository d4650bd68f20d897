#pragma once
// The spend-over reductions ("超额直减"): an amount off a sale that reaches a threshold, as a
// list of the manager. The settlement dialog applies them.
#include "pProList.h"

class TOverMngFrm : public TProListFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TOverMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows(bool expired) override;
    TBaseForm *createEditor() override;
    const char *editorKeyProperty() const override { return "Sno"; }
    bool confirmDelete() override;
    QString exportTitle() const override { return QStringLiteral("超额直减"); }
};
