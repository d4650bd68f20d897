#pragma once
// The goods browser of every screen that lets the operator find goods: the category tree on
// the left, the search box over a grid of goods on the right. A click on a category lists
// that category with its sub-categories, Enter or "查询" searches the text over every
// category. The rows come from a rules function of the screen and are read a page at a time
// as the grid scrolls, so opening on the whole catalogue costs one page.
//
//     FBrowser = new TGoodsBrowser(this);
//     FBrowser->grid()->setColumns({...});
//     FBrowser->setQuery([this](const TGoodsSearch &s) {
//         return PickerGoods(DBOperator(), TPickerGoods::InUse, s.Text, s.CategoryID, FStorageID, s.Page);
//     });
//     ...
//     FBrowser->loadCategories();   // in FormShow
//     FBrowser->showAll();          // the first page of every goods item
#include "RowSet.h"
#include "pRowPage.h"

#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGrid;

// What the browser asks its query for.
struct TGoodsSearch {
    QString Text;       // the search box as typed
    QString CategoryID; // the category clicked, its sub-categories included; empty: every category
    TRowPage Page;
};

class TGoodsBrowser : public QWidget {
    Q_OBJECT

public:
    using TQuery = std::function<RowSet(const TGoodsSearch &)>;

    explicit TGoodsBrowser(QWidget *parent = nullptr);

    void setQuery(TQuery query) { m_query = std::move(query); }
    // How many rows the whole result has (the count footer shows it while pages are read).
    void setCountQuery(std::function<int(const TGoodsSearch &)> count) { m_count = std::move(count); }
    // Rows read at a time (default 200); 0 reads every row at once.
    void setPageSize(int rows) { m_pageSize = rows; }
    // The field that names a row (default goodsid).
    void setKeyField(const QString &field) { m_keyField = field; }
    // Whether a search keeps the current goods item current when it lists it again (default:
    // the first row becomes current).
    void setKeepCurrent(bool on) { m_keepCurrent = on; }

    QTreeWidget *categoryTree() const { return m_tree; }
    QLineEdit *searchEdit() const { return m_search; }
    QPushButton *queryButton() const { return m_queryButton; }
    TDataGrid *grid() const { return m_grid; }
    // The row of the search box, for a screen's own choices beside it.
    QHBoxLayout *searchRow() const { return m_searchRow; }

    // Reads the goods categories and builds the tree under "所有类别".
    void loadCategories();
    // The first page of every goods item.
    void showAll();
    // The search text over every category.
    void search();
    // The goods of a category node (the top node: every category).
    void showCategory(QTreeWidgetItem *node);
    // Runs a search; false when the query failed (the failure was shown and the rows kept).
    bool load(const TGoodsSearch &search);
    const TGoodsSearch &lastSearch() const { return m_last; }
    // The key of the current row, empty when the grid is empty.
    QString currentKey() const;
    // Reads the next page of the last search (the grid asks when scrolled to its end); false
    // when there was nothing more.
    bool readMore();

signals:
    // After a search replaced the rows.
    void loaded(int rowCount);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanels();
    void wireSignals();

    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_root = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_queryButton = nullptr;
    QHBoxLayout *m_searchRow = nullptr;
    TDataGrid *m_grid = nullptr;

    TQuery m_query;
    std::function<int(const TGoodsSearch &)> m_count;
    int m_pageSize = 200;
    QString m_keyField = QStringLiteral("goodsid");
    TGoodsSearch m_last;
    bool m_keepCurrent = false;
    bool m_more = false;     // the last page was full: there may be more rows
    bool m_fetching = false;
};
