/*
 * Lets the operator fill the stocktaking list with every goods item kept in the current storage,
 * or only with those of one category picked from a tree. When the dialog is shown, the category
 * rows are loaded and the tree is built from the root "0" and expanded. On confirm, the chosen
 * category id is passed to the parent stocktaking form's BatchFill; an empty id means every
 * category. The dialog closes only when GuardSlot reports that the fill succeeded. The dialog
 * needs a TInventoryFrm as its parent form; under any other parent, OK does nothing.
 */
#include "pBatchPD.h"

#include "BusyLock.h"
#include "MsgBox.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pInventory.h"
#include "pKernel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TBatchPDFrm::TBatchPDFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("批量盘点"));
    resize(360, 420);
    auto *options = new QGroupBox(QStringLiteral("盘点选项"), this);
    rbAll = new QRadioButton(QStringLiteral("盘点全部商品"), options);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setChecked(true);
    rbCategory = new QRadioButton(QStringLiteral("按类别盘点商品"), options);
    rbCategory->setObjectName(QStringLiteral("rbCategory"));
    auto *group = new QGroupBox(QStringLiteral("商品类别选择"), this);
    tvCategory = new QTreeWidget(group);
    tvCategory->setObjectName(QStringLiteral("tvCategory"));
    tvCategory->setHeaderHidden(true);
    tvCategory->setEnabled(false);
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(tvCategory);
    auto *ol = new QHBoxLayout(options);
    ol->addWidget(rbAll);
    ol->addWidget(rbCategory);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(btnOK);
    bl->addWidget(btnCancel);
    auto *root = new QVBoxLayout(this);
    root->addWidget(options);
    root->addWidget(group, 1);
    root->addLayout(bl);

    // The tree can be used only while the category option is checked; choosing "all" again
    // disables it.
    connect(rbCategory, &QRadioButton::toggled, tvCategory, &QWidget::setEnabled);
    ConnectBusy(btnOK, [this] { confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &TBatchPDFrm::reject);
}

void TBatchPDFrm::FormShow()
{
    GuardSlot(this, [&] {
        LoadCategoryRows(DBOperator());
        FillCategoryTree(QStringLiteral("0"), nullptr, tvCategory);
        tvCategory->expandAll();
    });
}

void TBatchPDFrm::confirm()
{
    // Without a stocktaking form as parent there is no list to fill, so confirm returns without a
    // message.
    auto *form = qobject_cast<TInventoryFrm *>(ParentFrm());
    if (!form)
        return;
    QString category;
    if (rbCategory->isChecked()) {
        QTreeWidgetItem *item = tvCategory->currentItem();
        // With the category option checked, a tree row must be current; if none is, the dialog
        // stays open and the focus moves to the tree.
        if (!item) {
            ShowError(this, QStringLiteral("请选择商品类别！"));
            tvCategory->setFocus();
            return;
        }
        // When "all" is checked, the category stays empty, and BatchFill reads that as every
        // category.
        category = item->data(0, CategoryIdRole).toString();
    }
    // A failing fill leaves the dialog open, so the operator can choose again or cancel.
    if (GuardSlot(this, [&] { form->BatchFill(category); }))
        accept();
}
