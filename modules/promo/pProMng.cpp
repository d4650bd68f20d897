/*
 * Builds the promotion manager: a tab widget with one empty page per entry of Pages, whose lists
 * are made on show rather than in the constructor. FormShow makes the list of every page that
 * lacks one, with the page as parent, embeds it and loads its current rows. list() finds a list
 * again by the object name that Pages records for its page. Ctrl+Tab and Ctrl+Shift+Tab cycle
 * through the pages, and picking a page moves the focus into that page's grid.
 */
#include "pProMng.h"

#include "pAllProMng.h"
#include "pCategoryProMng.h"
#include "pGoodsProMng.h"
#include "pOverMng.h"
#include "pFormGuard.h"
#include "DataGrid.h"

#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
struct TPage {
    const char *caption;
    const char *listName;
    TProListFrm *(*make)(QWidget *);
};
// The order of the entries is the order of the tabs and the index that list() takes. listName is
// used twice: "ts" plus it names the page, and list() and FormShow look the list up by exactly
// that name, so each made list has to carry it as its object name.
const TPage Pages[] = {
    {"商品促销", "GoodsProMngFrm", [](QWidget *p) -> TProListFrm * { return new TGoodsProMngFrm(p); }},
    {"分类促销", "CategoryProMngFrm", [](QWidget *p) -> TProListFrm * { return new TCategoryProMngFrm(p); }},
    {"全场促销", "AllProMngFrm", [](QWidget *p) -> TProListFrm * { return new TAllProMngFrm(p); }},
    {"超额直减", "OverMngFrm", [](QWidget *p) -> TProListFrm * { return new TOverMngFrm(p); }},
};
} // namespace

TProMngFrm::TProMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("ProMngFrm"));
    setWindowTitle(QStringLiteral("促销管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (const TPage &p : Pages) {
        auto *page = new QWidget(PageControl1);
        page->setObjectName(QStringLiteral("ts") + QLatin1StringView(p.listName));
        PageControl1->addTab(page, QString::fromUtf8(p.caption));
    }
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(PageControl1);
    resize(1000, 600);
    // Ctrl+Tab and Ctrl+Shift+Tab step through the pages from wherever the focus is.
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this,
            [this] { PageControl1->setCurrentIndex((PageControl1->currentIndex() + 1) % PageControl1->count()); });
    auto *prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(prev, &QShortcut::activated, this, [this] {
        // Adding count before the modulo keeps the index non-negative: from page 0, (0 + 4 - 1) %
        // 4 = 3, where (0 - 1) % 4 would give -1 in C++.
        PageControl1->setCurrentIndex((PageControl1->currentIndex() + PageControl1->count() - 1) % PageControl1->count());
    });
    // The keys of a list (F2 add, F5 edit, Del delete) work on the page picked.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (TProListFrm *l = list(i))
            l->grid()->setFocus();
    });
}

TProListFrm *TProMngFrm::list(int page) const
{
    QWidget *w = PageControl1->widget(page);
    // Pages[page] is read only when the tab widget has a widget at that index, so an index out of
    // range gives nullptr. It also gives nullptr before FormShow has made that page's list.
    return w ? w->findChild<TProListFrm *>(QLatin1StringView(Pages[page].listName)) : nullptr;
}

void TProMngFrm::FormShow()
{
    for (int i = 0; i < int(std::size(Pages)); ++i) {
        QWidget *page = PageControl1->widget(i);
        // A page that already holds its list is skipped, so showing the manager again neither
        // duplicates lists nor reloads them.
        if (page->findChild<TProListFrm *>(QLatin1StringView(Pages[i].listName)))
            continue;
        TProListFrm *l = Pages[i].make(page);
        l->setParentFrm(this);
        l->embedIn(page);
        l->show();
        // A list on a page not yet shown gets no show event of its own: load it now, so every
        // page is ready when it is picked.
        if (!GuardSlot(this, [&] { l->LoadData(0); }))
            break;
    }
    // Each show ends on the first page with its grid focused, whichever page was current before.
    PageControl1->setCurrentIndex(0);
    if (TProListFrm *l = list(0))
        l->grid()->setFocus();
}
