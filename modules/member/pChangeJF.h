#pragma once
// The exchange of points for goods ("积分兑换"): a member, goods offered for exchange and the
// list to take away. Saving stores a "积分兑换" document, takes the goods out of stock and the
// points off the card. Stays open for the next member.
#include "BaseForm.h"

class QLabel;
class QLineEdit;
class TMemberFinder;
class QPushButton;
class TDataGrid;

class TChangeJFFrm : public TBaseForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TChangeJFFrm(QWidget *parent = nullptr);

    void MemberEnter();
    void GoodsEnter();
    // Double-click on a goods row / on an exchange line.
    void AddLine(int goodsRow);
    void RemoveLine(int line);
    void SaveClick();

    TDataGrid *goodsGrid() const { return GoodsGrid; }
    TDataGrid *listGrid() const { return ListGrid; }

protected:
    void FormShow() override;

private:
    int listPoints() const;
    void clearAll();

    TMemberFinder *edtMember;
    QLineEdit *edtGoods;
    QLabel *lblMemID, *lblMemName, *lblPoints;
    TDataGrid *GoodsGrid, *ListGrid;
    QPushButton *btnSave, *btnClose;
    QString FMemID;
    int FPoints = 0;
};
