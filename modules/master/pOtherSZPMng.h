#pragma once
// The list of other income and expense items, the classes of the income and expense entries.
#include "pCodeListMng.h"

class TOtherSZPMngFrm : public TCodeListMngFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TOtherSZPMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows() override;
    TBaseForm *createEditor() override;
    const char *editorKeyProperty() const override { return "CID"; }
    std::optional<TRefusal> checkDelete(const QString &key) override;
    std::optional<TRefusal> doDelete(const QString &key) override;
    QString deleteQuestion() const override { return QStringLiteral("确定要删除选择的记录吗？"); }
};
