#pragma once
// The list of payment (checkout) modes: where each may be used and whether it is stopped. The
// modes the system provides (cash and stored value) cannot be deleted.
#include "pCodeListMng.h"

class TCheckoutModeMngFrm : public TCodeListMngFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCheckoutModeMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows() override;
    TBaseForm *createEditor() override;
    const char *editorKeyProperty() const override { return "CheckoutID"; }
    std::optional<TRefusal> checkDelete(const QString &key) override;
    std::optional<TRefusal> doDelete(const QString &key) override;
    QString deleteQuestion() const override { return QStringLiteral("确定删除该项吗？"); }
};
