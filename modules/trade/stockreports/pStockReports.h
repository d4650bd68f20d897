#pragma once
// The stock report screens of the current storage: stock warning, current stock, the
// movements of one goods item and the goods that do not sell.
#include "StockReportForm.h"
#include "StockReportRules.h"

#include <QDate>

class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPeriodChooser;
class TlumPopDBGrid;

class TGoodsWarningFrm : public TStockReportForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGoodsWarningFrm(QWidget *parent = nullptr);
    // The first page of the goods at their floor and the footer of all of them.
    void Query();

protected:
    void FormShow() override;

private:
    RowSet readAfter(int lastRow, int limit) override;

    QLineEdit *txtSearch;
    QPushButton *btnQuery;
    QString FText;
};

class TCurStorageRptFrm : public TStockReportForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCurStorageRptFrm(QWidget *parent = nullptr);
    // Runs the query for the category and those below it (empty: all categories): the first
    // page of rows and the footer of all of them.
    void Query(const QString &categoryID = {});
    QTreeWidget *CategoryTree() const { return tvCategory; }

protected:
    void FormShow() override;
    void print() override;

private:
    void nodeClicked(QTreeWidgetItem *item);
    RowSet readAfter(int lastRow, int limit) override;

    TCurrentStockFilter FFilter;
    QTreeWidget *tvCategory;
    QLineEdit *txtSearch;
    QComboBox *cbState;
    QPushButton *btnQuery;
};

class TGoodsTrackFrm : public TStockReportForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGoodsTrackFrm(QWidget *parent = nullptr);
    TPeriodChooser *Period() const { return period; }
    QString TrackedGoods() const;
    // The look-up of Enter in "查询内容：" and the "查询" button.
    void Lookup();
    void Query();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void track();

    TPeriodChooser *period;
    QLineEdit *txtSearch;
    QPushButton *btnQuery;
    QLineEdit *txtGoodsID;
    QLineEdit *txtGoodsName;
    QLineEdit *txtSpec;
    TlumPopDBGrid *popGoods;
};

class TUnsalableQryFrm : public TStockReportForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TUnsalableQryFrm(QWidget *parent = nullptr);
    // Chooses the item with this tag (0..7) and runs the query.
    void Choose(int tag);
    QString ConditionText() const;
    // The day ages are counted to (today unless a test sets it).
    void setToday(const QDate &today) { FToday = today; }

protected:
    void FormShow() override;
    void print() override;

private:
    QDate today() const { return FToday.isValid() ? FToday : QDate::currentDate(); }
    RowSet readAfter(int lastRow, int limit) override;

    QActionGroup *FChoices;
    QLabel *lblCondition;
    QDate FToday;
    QDate FCutoff;
};
