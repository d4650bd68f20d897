/*
 * Fills the shared code-list frame with what is particular to payment modes: the grid columns, the
 * query, the edit dialog and the two delete steps. Each step is a call into the checkout-mode
 * rules on the shared database connection.
 */
#include "pCheckoutModeMng.h"

#include "pCheckoutModeEdit.h"
#include "pCommandIds.h"
#include "pDBOperator.h"
#include "pKernel.h"

TCheckoutModeMngFrm::TCheckoutModeMngFrm(QWidget *parent)
    : TCodeListMngFrm(parent)
{
    // The five flag columns show 1 as 是 and 0 as 否.
    const QList<QPair<QVariant, QString>> yesNo{{1, QStringLiteral("是")}, {0, QStringLiteral("否")}};
    // CheckOutID is the column whose value in the current row becomes the key handed to the delete
    // steps and to the editor's CheckoutID property. The three command ids are the rights for add,
    // edit and delete.
    setupList(QStringLiteral("收付款方式管理"), QStringLiteral("CheckOutID"),
              {
                  TGridColumn(QStringLiteral("CheckOutID"), QStringLiteral("编号")).footerLabel(QStringLiteral("合计")),
                  TGridColumn(QStringLiteral("CheckOutName"), QStringLiteral("名称")).count(),
                  TGridColumn(QStringLiteral("IsSale"), QStringLiteral("使用范围|销售")).picks(yesNo).centred(),
                  TGridColumn(QStringLiteral("IsStock"), QStringLiteral("使用范围|采购")).picks(yesNo).centred(),
                  TGridColumn(QStringLiteral("IsIO"), QStringLiteral("使用范围|收支")).picks(yesNo).centred(),
                  TGridColumn(QStringLiteral("IsFill"), QStringLiteral("使用范围|预付款")).picks(yesNo).centred(),
                  TGridColumn(QStringLiteral("isstop"), QStringLiteral("是否停用")).picks(yesNo).centred(),
                  TGridColumn(QStringLiteral("Remark"), QStringLiteral("备注信息")),
              },
              {CommandId::MasterAdd, CommandId::MasterEdit, CommandId::MasterDelete});
}

RowSet TCheckoutModeMngFrm::queryRows()
{
    return CheckoutModeList(DBOperator());
}

TBaseForm *TCheckoutModeMngFrm::createEditor()
{
    return new TCheckoutModeEditFrm(this);
}

std::optional<TRefusal> TCheckoutModeMngFrm::checkDelete(const QString &key)
{
    return CheckoutModeDeleteCheck(DBOperator(), key);
}

std::optional<TRefusal> TCheckoutModeMngFrm::doDelete(const QString &key)
{
    return DeleteCheckoutMode(DBOperator(), key);
}
