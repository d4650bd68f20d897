/*
 * Lists goods rules in the shared promotion list with its own columns: goods details and special
 * price, the date range, weekdays, member flag, remark and operator. TAddGoodsProFrm adds and
 * edits the rows.
 */
#include "pGoodsProMng.h"

#include "PromoRules.h"
#include "pAddGoodsPro.h"
#include "pKernel.h"

#include <QDateTime>

TGoodsProMngFrm::TGoodsProMngFrm(QWidget *parent)
    : TProListFrm(parent)
{
    setObjectName(QStringLiteral("GoodsProMngFrm"));
    QList<TGridColumn> c = PromoColumns::Head();
    // c[1] is the transdate column from Head, and the footer record count goes there.
    c[1].count(QStringLiteral("合计:0条记录"));
    // The begin and end time columns are added but hidden, since TPromotionRow keeps times for
    // category and whole-store rules.
    c << TGridColumn(QStringLiteral("goodsid"), QStringLiteral("商品信息|商品编号"))
      << TGridColumn(QStringLiteral("goodsname"), QStringLiteral("商品信息|商品名称"))
      << TGridColumn(QStringLiteral("spec"), QStringLiteral("商品信息|规格型号"))
      << TGridColumn(QStringLiteral("unit"), QStringLiteral("商品信息|单位"))
      << TGridColumn(QStringLiteral("nprice"), QStringLiteral("商品信息|促销价"), QStringLiteral("#0.00#")).money()
      << TGridColumn(QStringLiteral("begindate"), QStringLiteral("优惠时间段|开始日期"))
      << TGridColumn(QStringLiteral("enddate"), QStringLiteral("优惠时间段|结束日期"))
      << TGridColumn(QStringLiteral("begintime"), QStringLiteral("开始时间")).hidden()
      << TGridColumn(QStringLiteral("endtime"), QStringLiteral("结束时间")).hidden();
    c << PromoColumns::Weekdays();
    c << TGridColumn(QStringLiteral("isMem"), QStringLiteral("仅限会员")).check()
      << TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息"))
      << TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员"));
    setupList(QStringLiteral("商品促销"), QStringLiteral("商品促销列表"), c);
}

RowSet TGoodsProMngFrm::queryRows(bool expired)
{
    return LoadGoodsPromotions(DBOperator(), expired, QDateTime::currentDateTime());
}

TBaseForm *TGoodsProMngFrm::createEditor()
{
    return new TAddGoodsProFrm(this);
}
