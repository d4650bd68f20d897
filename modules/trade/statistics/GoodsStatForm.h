#pragma once
// What the goods line list and the goods statistics share: sales (Tag 0) or purchases (Tag 1),
// the category tree on the left, the partner box, the operator choice, the search text with
// "精确查询", and the filter they make together.
#include "StatisticsForm.h"
#include "StatisticsRules.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TGoodsStatForm : public TStatisticsForm {
    Q_OBJECT
public:
    TGoodsStatForm(const QString &salesCaption, const QString &purchaseCaption, QWidget *parent = nullptr);

    bool isPurchase() const { return Tag() == 1; }
    // The filter as the controls set it, for the category last clicked.
    TGoodsStatFilter filter() const;
    // Loads the partners whose number or name contains the box's text: one is chosen at
    // once, several drop down.
    void findPartner();
    QString partnerID() const { return m_partnerID; }

protected:
    void FormShow() override;
    // "查询" looks in every category; a click on the tree narrows it.
    void onQueryButton() override;
    // Puts the grid beside the category tree.
    void placeGrid(TDataGrid *grid);
    void printGrid(TDataGrid *grid, const QString &salesTitle, const QString &purchaseTitle);
    // A grid whose query is read in pages: `readMore` reads the next one when the view is
    // scrolled to its end, while `more` says there is one; export and print first take every
    // row (`readAll`), print under the sales or purchase title.
    void setUpPagedGrid(TDataGrid *grid, const std::function<bool()> &more, const std::function<bool()> &readMore,
                        const std::function<void()> &readAll, const QString &salesTitle, const QString &purchaseTitle);
    // Adds a further page of rows to the grid, keeping its current row.
    static void appendPage(TDataGrid *grid, const RowSet &rows);

    QComboBox *cbPartner;
    QComboBox *cbOper;
    QLineEdit *edtFind;
    QCheckBox *chkExact;
    QTreeWidget *tvCategory;
    QLabel *lblPartner;
    QLabel *lblFind; // "查询内容：" unless the form names what it searches

private:
    void buildFilterRow();
    QString m_salesCaption;
    QString m_purchaseCaption;
    QString m_category;
    QString m_partnerID;
};
