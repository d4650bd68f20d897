#pragma once
// The batch fill of the stocktaking list: every goods item kept in the current storage, or
// those of one category.
#include "BaseForm.h"

class QPushButton;
class QRadioButton;
class QTreeWidget;

class TBatchPDFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBatchPDFrm(QWidget *parent = nullptr);

    QTreeWidget *CategoryTree() const { return tvCategory; }

protected:
    void FormShow() override;

private:
    void confirm();

    QRadioButton *rbAll;
    QRadioButton *rbCategory;
    QTreeWidget *tvCategory;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
