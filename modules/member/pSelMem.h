#pragma once
// The member picker: a search over number, name, simple code and telephone and a list to choose
// from. On OK its published `MemID` holds the chosen card.
#include "BaseForm.h"

class QLineEdit;
class QPushButton;
class TDataGrid;

class TSelMemFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString MemID READ MemID WRITE setMemID)

public:
    Q_INVOKABLE explicit TSelMemFrm(QWidget *parent = nullptr);

    QString MemID() const { return FMemID; }
    void setMemID(const QString &id) { FMemID = id; }

    void SearchClick();
    void ChooseClick();

protected:
    void FormShow() override;

private:
    QLineEdit *edtSearch;
    TDataGrid *DBGrid;
    QPushButton *btnOK, *btnCancel;
    QString FMemID;
};
