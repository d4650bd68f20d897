/*
 * Prepays money to one supplier. Enter in the search edit is caught by the form's event filter and
 * runs Search, which queries FindSuppliers and passes the chosen row to TakeSupplier. TakeSupplier
 * fills the info labels and the balance, and keeps the supplier id in FSupplierID. Save sends
 * FSupplierID, the chosen pay mode, the amount and the remark to SaveSupplierPrepay, then shows
 * the balance it returns.
 */
#include "pFillToSupplier.h"

#include "MoneyEdit.h"
#include "MsgBox.h"
#include "OtherIORules.h"
#include "PopDBGrid.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSearch.h"
#include "pWorkContext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFTSFrm::TFTSFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("预付货款"));
    auto *findBox = new QGroupBox(QStringLiteral("供货商信息查询（输入编号、名称按回车键查询）"), this);
    edtFind = new QLineEdit(findBox);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setMaxLength(MaxSearchText);
    edtFind->setProperty("ownEnter", true);
    QFont big = edtFind->font();
    big.setPointSize(big.pointSize() + 6);
    edtFind->setFont(big);
    (new QVBoxLayout(findBox))->addWidget(edtFind);

    auto *infoBox = new QGroupBox(QStringLiteral("供货商信息"), this);
    // Makes an empty value label with an object name so it can be found by name; its text is set
    // later by TakeSupplier.
    auto value = [infoBox](const char *name) {
        auto *l = new QLabel(infoBox);
        l->setObjectName(QLatin1StringView(name));
        return l;
    };
    lblID = value("lblID");
    lblName = value("lblName");
    lblLinker = value("lblLinker");
    lblTel = value("lblTel");
    auto *info = new QFormLayout(infoBox);
    info->addRow(QStringLiteral("编  号："), lblID);
    info->addRow(QStringLiteral("名    称："), lblName);
    info->addRow(QStringLiteral("联系人："), lblLinker);
    info->addRow(QStringLiteral("联系电话："), lblTel);

    auto *balBox = new QGroupBox(QStringLiteral("当前账户余额"), this);
    lblBalance = value("lblBalance");
    // The helper parents every label to infoBox, so the balance label is moved into its own group
    // before it is laid out there.
    lblBalance->setParent(balBox);
    lblBalance->setFont(big);
    // Shows a default-constructed Money as currency until a supplier is taken.
    lblBalance->setText(Money().toCurrencyText());
    (new QVBoxLayout(balBox))->addWidget(lblBalance);

    auto *payBox = new QGroupBox(QStringLiteral("预付款"), this);
    DBL_Mode = new QComboBox(payBox);
    DBL_Mode->setObjectName(QStringLiteral("DBL_Mode"));
    ceMoney = new TMoneyEdit(payBox);
    ceMoney->setObjectName(QStringLiteral("ceMoney"));
    // The amount edit accepts negative values as well as positive ones.
    ceMoney->setAllowNegative(true);
    auto *pay = new QFormLayout(payBox);
    pay->addRow(QStringLiteral("付款方式："), DBL_Mode);
    pay->addRow(QStringLiteral("预付金额："), ceMoney);

    auto *remarkBox = new QGroupBox(QStringLiteral("备注信息"), this);
    mmRemark = new QPlainTextEdit(remarkBox);
    mmRemark->setObjectName(QStringLiteral("mmRemark"));
    mmRemark->setMaximumHeight(60);
    (new QVBoxLayout(remarkBox))->addWidget(mmRemark);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{findBox, infoBox, balBox, payBox, remarkBox})
        main->addWidget(w);
    main->addLayout(buttons);

    // The drop-down grid is anchored to the search edit and lists four supplier fields; Search
    // shows it only when more than one row matches.
    popSupplier = new TlumPopDBGrid(this);
    popSupplier->setOwnerCtl(edtFind);
    popSupplier->setPopWidth(500);
    popSupplier->setColumns({TGridColumn(QStringLiteral("supplierid"), QStringLiteral("供货商编号")),
                             TGridColumn(QStringLiteral("supplier"), QStringLiteral("供货商名称")),
                             TGridColumn(QStringLiteral("linker"), QStringLiteral("联系人")),
                             TGridColumn(QStringLiteral("tel"), QStringLiteral("联系电话"))});

    // The dialog closes only when Save reports success; otherwise it stays open with its inputs
    // intact.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &TFTSFrm::reject);
    // A changed search text no longer names the supplier shown.
    connect(edtFind, &QLineEdit::textEdited, this, [this] { FSupplierID.clear(); });
}

void TFTSFrm::FormShow()
{
    // The mode id goes into each item's data, which Save reads back through currentData.
    const RowSet modes = PrepayModes(DBOperator());
    for (int i = 0; i < modes.count(); ++i)
        DBL_Mode->addItem(modes.text(i, QStringLiteral("CheckOutName")), modes.text(i, QStringLiteral("CheckOutID")));
    // With no modes the box has no selection, so currentData is invalid and Save sends an empty
    // mode id.
    DBL_Mode->setCurrentIndex(modes.isEmpty() ? -1 : 0);
    edtFind->setFocus();
}

void TFTSFrm::Search()
{
    // Leading and trailing blanks are dropped, and blank text runs no query.
    const QString t = edtFind->text().trimmed();
    if (t.isEmpty())
        return;
    const RowSet rs = FindSuppliers(DBOperator(), t);
    // No match returns without touching the labels or FSupplierID.
    if (rs.isEmpty())
        return;
    if (rs.count() == 1) {
        TakeSupplier(rs, 0);
        return;
    }
    // DropDown returns the picked row, or a negative value when nothing is picked; a negative
    // value keeps the current supplier.
    const int row = popSupplier->DropDown(rs);
    if (row >= 0)
        TakeSupplier(rs, row);
}

void TFTSFrm::TakeSupplier(const RowSet &rows, int row)
{
    // The id is stored first. QLineEdit::setText below does not emit textEdited, so the clearing
    // connection in the constructor leaves this id in place.
    FSupplierID = rows.text(row, QStringLiteral("supplierid"));
    edtFind->setText(rows.text(row, QStringLiteral("supplier")));
    lblID->setText(FSupplierID);
    lblName->setText(rows.text(row, QStringLiteral("supplier")));
    lblLinker->setText(rows.text(row, QStringLiteral("linker")));
    lblTel->setText(rows.text(row, QStringLiteral("tel")));
    // The balance column is read as a variant and converted through Money, so the label shows the
    // account as it stood when the query ran.
    lblBalance->setText(Money::fromVariant(rows.value(row, QStringLiteral("balance"))).toCurrencyText());
    // Focus moves on to the amount, the next field to fill in.
    ceMoney->setFocus();
}

bool TFTSFrm::Save()
{
    TPrepayResult r;
    // When GuardSlot returns false, the balance label keeps its old value and the dialog stays
    // open.
    if (!GuardSlot(this, [&] {
            r = SaveSupplierPrepay(DBOperator(), CurrentWorkContext(), FSupplierID, DBL_Mode->currentData().toString(),
                                   ceMoney->value(), mmRemark->toPlainText());
        }))
        return false;
    // The label shows the balance that SaveSupplierPrepay reports after the prepayment, not a sum
    // computed here.
    lblBalance->setText(r.Balance.toCurrencyText());
    ShowInfo(this, QStringLiteral("预付货款完成！"));
    return true;
}

bool TFTSFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter in the search edit is handled here; every other event goes to the base filter.
    if (watched == edtFind && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The key press is consumed even when Search finds nothing, so it is never delivered
            // to the edit itself.
            GuardSlot(this, [this] { Search(); });
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}
