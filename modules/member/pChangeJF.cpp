/*
 * A points-exchange dialog. A member is picked through the finder, which sets FMemID and FPoints.
 * Goods found by the search are added one line at a time to ListGrid, and each addition is checked
 * against the member's points minus the points already in the list. Saving turns the list rows
 * into TExchangeLine values, hands them to SaveExchange with the current work context, and then
 * clears the form back to no member and no lines.
 */
#include "pChangeJF.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "MemCardRules.h"
#include "FormLayout.h"
#include "MemberFinder.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormUi;
using namespace MemberUi;

TChangeJFFrm::TChangeJFFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("积分兑换"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto *member = new QGroupBox(QStringLiteral("会员信息查询（输入会员编号、名称、电话按回车键确认查询）"), this);
    edtMember = new TMemberFinder(member, "edtMember", TMemberSearch::Contains, TMemberNotFound::Quiet, 500);
    lblMemID = Value(member, "lblMemID");
    lblMemName = Value(member, "lblMemName");
    lblPoints = Value(member, "lblPoints");
    auto *memberRow = new QHBoxLayout(member);
    memberRow->addWidget(edtMember, 1);
    memberRow->addWidget(new QLabel(QStringLiteral("会员编号："), member));
    memberRow->addWidget(lblMemID);
    memberRow->addWidget(new QLabel(QStringLiteral("会员名称："), member));
    memberRow->addWidget(lblMemName);
    memberRow->addWidget(new QLabel(QStringLiteral("可用积分："), member));
    memberRow->addWidget(lblPoints);

    auto *goods = new QGroupBox(QStringLiteral("兑换商品查询（输入商品编号、名称、简码按回车键查询）"), this);
    edtGoods = Edit(goods, "edtGoods", 100);
    edtGoods->setProperty("ownEnter", true);
    GoodsGrid = new TDataGrid(goods);
    GoodsGrid->setObjectName(QStringLiteral("GoodsGrid"));
    GoodsGrid->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
                           TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")).count(),
                           TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                           TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
                           TGridColumn(QStringLiteral("ichange"), QStringLiteral("兑换积分"))});
    auto *goodsBox = new QVBoxLayout(goods);
    goodsBox->addWidget(edtGoods);
    goodsBox->addWidget(GoodsGrid, 1);

    auto *list = new QGroupBox(QStringLiteral("兑换商品列表（双击删除）"), this);
    ListGrid = new TDataGrid(list);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setColumns({TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号")),
                          TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称")),
                          TGridColumn(QStringLiteral("unit"), QStringLiteral("单位")),
                          TGridColumn(QStringLiteral("spec"), QStringLiteral("规格型号")),
                          TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number().sum(QStringLiteral("0.##")),
                          TGridColumn(QStringLiteral("IChange"), QStringLiteral("使用积分")).number().sum(QStringLiteral("0"))});
    // The model keeps more fields than the grid shows: costprice, crates and guincode are read
    // back by SaveClick, and AddLine fills every one of these keys.
    ListGrid->model()->setFields({QStringLiteral("goodsid"), QStringLiteral("goodsname"), QStringLiteral("unit"),
                                  QStringLiteral("num"), QStringLiteral("spec"), QStringLiteral("goodsprice"),
                                  QStringLiteral("costprice"), QStringLiteral("barcode"), QStringLiteral("crates"),
                                  QStringLiteral("storageid"), QStringLiteral("guincode"), QStringLiteral("IChange")});
    ListGrid->setFooterVisible(true);
    (new QVBoxLayout(list))->addWidget(ListGrid);

    btnSave = Button(this, "btnSave", QStringLiteral("保存"));
    btnClose = Button(this, "btnClose", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(member);
    auto *middle = new QHBoxLayout;
    middle->addWidget(goods, 1);
    middle->addWidget(list, 1);
    top->addLayout(middle, 1);
    top->addLayout(buttons);
    resize(980, 560);

    connect(edtMember, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) {
        // Choosing a different member drops the list; choosing the same member again keeps it and
        // only refreshes the shown points.
        if (FMemID != rs.text(row, QStringLiteral("memid")))
            ListGrid->model()->clearRows(); // a list checked against another member's points
        FMemID = rs.text(row, QStringLiteral("memid"));
        // FPoints is the figure AddLine checks each new line against.
        FPoints = rs.value(row, QStringLiteral("integral")).toInt();
        lblMemID->setText(FMemID);
        lblMemName->setText(rs.text(row, QStringLiteral("memname")));
        lblPoints->setText(QString::number(FPoints));
        edtGoods->setFocus();
    });
    connect(edtGoods, &QLineEdit::returnPressed, this, [this] { GoodsEnter(); });
    connect(GoodsGrid, &TDataGrid::rowDoubleClicked, this, [this](int row) { AddLine(row); });
    // A double click or an activated row both add one line of that item.
    connect(GoodsGrid, &TDataGrid::rowActivated, this, [this](int row) { AddLine(row); });
    connect(ListGrid, &TDataGrid::rowDoubleClicked, this, [this](int row) { RemoveLine(row); });
    ConnectBusy(btnSave, [this] { SaveClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TChangeJFFrm::FormShow()
{
    edtMember->setFocus();
}

void TChangeJFFrm::MemberEnter()
{
    edtMember->search();
}

void TChangeJFFrm::GoodsEnter()
{
    GuardSlot(this, [&] {
        GoodsGrid->setRowSet(FindExchangeGoods(DBOperator(), edtGoods->text()));
        // The focus moves to the results only when the search found something; otherwise it stays
        // in the search box for another try.
        if (GoodsGrid->shownRowCount() > 0)
            GoodsGrid->setFocus();
    });
}

int TChangeJFFrm::listPoints() const
{
    // Sums the IChange column; with lines costing 200 and 150 it returns 350.
    int total = 0;
    const TGridModel *m = ListGrid->model();
    for (int i = 0; i < m->recordCount(); ++i)
        total += m->value(i, QStringLiteral("IChange")).toInt();
    return total;
}

void TChangeJFFrm::AddLine(int goodsRow)
{
    if (goodsRow < 0)
        return;
    // No line is added before a member is chosen, since there are no points to check it against.
    if (FMemID.isEmpty()) {
        ShowRefusal(this, TRefusal{QStringLiteral("请选选择会员！"), QStringLiteral("edtMember")});
        return;
    }
    const TGridModel *g = GoodsGrid->model();
    const int cost = g->value(goodsRow, QStringLiteral("ichange")).toInt();
    // The refusal is decided from the member's points, the points already listed and this item's
    // cost; a refused item is not appended.
    if (auto refused = ExchangeAddRefusal(FPoints, listPoints(), cost)) {
        ShowRefusal(this, *refused);
        return;
    }
    QVariantMap line;
    for (const char *f : {"goodsid", "goodsname", "unit", "spec", "barcode", "crates", "guincode", "costprice"})
        line.insert(QLatin1StringView(f), g->value(goodsRow, QLatin1StringView(f)));
    // Each line is one unit at price 0, taken from the current shop's storage, and uses the item's
    // exchange points as its cost.
    line.insert(QStringLiteral("goodsprice"), 0);
    line.insert(QStringLiteral("num"), 1.0);
    line.insert(QStringLiteral("storageid"), HostState().CurShopID);
    line.insert(QStringLiteral("IChange"), cost);
    ListGrid->model()->appendRow(line);
}

void TChangeJFFrm::RemoveLine(int line)
{
    // A negative row from the grid is ignored.
    if (line >= 0)
        ListGrid->model()->deleteRow(line);
}

void TChangeJFFrm::clearAll()
{
    edtMember->clear();
    edtGoods->clear();
    lblMemID->clear();
    lblMemName->clear();
    lblPoints->clear();
    FMemID.clear();
    FPoints = 0;
    // The goods results are emptied as well, so the next exchange starts from a blank search.
    ListGrid->model()->clearRows();
    GoodsGrid->setRowSet(RowSet());
}

void TChangeJFFrm::SaveClick()
{
    GuardSlot(this, [&] {
        const TGridModel *m = ListGrid->model();
        QList<TExchangeLine> lines;
        // One TExchangeLine is built per list row, in list order.
        for (int i = 0; i < m->recordCount(); ++i) {
            TExchangeLine l;
            l.GoodsID = m->text(i, QStringLiteral("goodsid"));
            l.GUinCode = m->text(i, QStringLiteral("guincode"));
            l.CostPrice = Money::fromVariant(m->value(i, QStringLiteral("costprice")));
            l.Num = m->value(i, QStringLiteral("num")).toDouble();
            l.CRates = m->value(i, QStringLiteral("crates")).toDouble();
            // A missing or non-positive rate is taken as 1.
            if (l.CRates <= 0)
                l.CRates = 1;
            l.Points = m->value(i, QStringLiteral("IChange")).toInt();
            lines << l;
        }
        // When SaveExchange throws, the message and clearAll below are skipped, so the member and
        // list stay on screen.
        SaveExchange(DBOperator(), CurrentWorkContext(), FMemID, lines);
        ShowInfo(this, QStringLiteral("积分兑换完成！"));
        clearAll();
        edtMember->setFocus();
    });
}
