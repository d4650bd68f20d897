#pragma once
// The list of storage change types, the reasons of other stock changes, each taking stock out
// of or putting it into the storage.
#include "pCodeListMng.h"

class TStorageChangeMngFrm : public TCodeListMngFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TStorageChangeMngFrm(QWidget *parent = nullptr);

protected:
    RowSet queryRows() override;
    TBaseForm *createEditor() override;
    const char *editorKeyProperty() const override { return "SChangeID"; }
    std::optional<TRefusal> checkDelete(const QString &key) override;
    std::optional<TRefusal> doDelete(const QString &key) override;
    QString deleteQuestion() const override { return QStringLiteral("确定要删除选择的记录吗？"); }
};
