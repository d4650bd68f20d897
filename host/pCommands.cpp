/*
 * Maps each command code to the library key, form class and opening mode of the form it opens. The
 * rows are written once as plain literals in Rows. CommandTable turns them into CommandTarget
 * values on its first call and keeps that list for the life of the process. FindCommand searches
 * that list by code, and callers only read it.
 */
#include "pCommands.h"

namespace {

// One literal line of the table; passOperName defaults to false, so only the rows that need it
// have to name it.
struct Row {
    int code;
    const char16_t *key;
    const char *className;
    int tag;
    bool passOperName = false;
};

// Purchase and sales documents share one form each; the sign of the tag tells the direction
// (1 purchase / income, -1 return / expense), the query forms take their mode from it.
const Row Rows[] = {
    {61, u"系统登录", "TModPswFrm", 0, true},
    {101, u"基础资料", "TGoodsCatagoryMngFrm", 0},
    {102, u"基础资料", "TGoodsMngFrm", 0},
    {103, u"基础资料", "TPrintBarcodeFrm", 0},
    {104, u"基础资料", "TStaffMngFrm", 0},
    {105, u"基础资料", "TSupplierMngFrm", 0},
    {106, u"基础资料", "TCheckoutModeMngFrm", 0},
    {107, u"基础资料", "TStorageChangeMngFrm", 0},
    {108, u"基础资料", "TStorageMngFrm", 0},
    {109, u"基础资料", "TOtherSZPMngFrm", 0},
    {201, u"业务处理", "TStockFrm", 1},
    {202, u"业务处理", "TStockFrm", -1},
    {203, u"业务处理", "TQueryTransFrm", 0},
    {204, u"业务处理", "TInOutMoneyFrm", 0},
    {205, u"业务处理", "TPayGetQueryFrm", 1},
    {206, u"前台销售", "TPosSaleFrm", 0},
    {209, u"业务处理", "TQueryTransFrm", 1},
    {210, u"业务处理", "TInOutMoneyFrm", 1},
    {211, u"业务处理", "TPayGetQueryFrm", 0},
    {212, u"业务处理", "TOtherIOFrm", 1},
    {213, u"业务处理", "TOtherIOFrm", -1},
    {214, u"业务处理", "TOtherIOMngFrm", 0},
    {215, u"业务处理", "TFTSFrm", 0},
    {216, u"业务处理", "TSuppFillRptFrm", 0},
    {301, u"业务处理", "TInventoryFrm", 0},
    {303, u"业务处理", "TOtherBDFrm", 0},
    {304, u"业务处理", "TSAAFrm", 0},
    {305, u"业务处理", "TOtherStorageBDQueryFrm", 1},
    {306, u"业务处理", "TOtherStorageBDQueryFrm", 2},
    {307, u"业务处理", "TOtherStorageBDQueryFrm", 0},
    {308, u"业务处理", "TOtherStorageBDQueryFrm", 3},
    {309, u"业务处理", "TGoodsWarningFrm", 0},
    {310, u"业务处理", "TCurStorageRptFrm", 0},
    {401, u"业务处理", "TSaleStockStatisticsFrm", 1},
    {402, u"业务处理", "TSaleStockListFrm", 1},
    {403, u"业务处理", "TMSCollectFrm", 1},
    {404, u"业务处理", "TSaleStockStatisticsFrm", 0},
    {405, u"业务处理", "TSaleStockListFrm", 0},
    {406, u"业务处理", "TMSCollectFrm", 0},
    {408, u"业务处理", "TStaffStatisticsFrm", 0},
    {409, u"业务处理", "TBusinessStatisticsFrm", 0},
    {410, u"业务处理", "TCheckInStatisticFrm", 0},
    {411, u"业务处理", "TGoodsTrackFrm", 0},
    {412, u"业务处理", "TStaffTCFrm", 0},
    {413, u"业务处理", "TUnsalableQryFrm", 0},
    {414, u"业务处理", "TOperShiftLogFrm", 0},
    {501, u"会员管理", "TMemberDeskFrm", 0},
    {502, u"会员管理", "TMemCategoryMngFrm", 0},
    {503, u"会员管理", "TMemLevelSetFrm", 0},
    {504, u"会员管理", "TMemStateModFrm", 0},
    {505, u"会员管理", "TChangeJFFrm", 0},
    {506, u"会员管理", "TChangeQueryFrm", 0},
    {507, u"会员管理", "TMemJFChangeFrm", 0},
    {508, u"会员管理", "TMemberEditFrm", 0},
    {511, u"会员管理", "TMemFillFrm", 0},
    {512, u"会员管理", "TMemChangeCardFrm", 0},
    {513, u"会员管理", "TMemTransferFrm", 0},
    {515, u"会员管理", "TMemYHFSFrm", 0},
    {516, u"会员管理", "TMemFillRptFrm", 0},
    {519, u"会员管理", "TMemBatchAddFrm", 0},
    {601, u"系统设置", "TSysConfFrm", 0},
    {602, u"系统设置", "TOperMngFrm", 0},
    {603, u"系统设置", "TSysLogFrm", 0},
    {604, u"系统设置", "TClearDBFrm", 0},
    {607, u"促销管理", "TProMngFrm", 0},
    {609, u"系统设置", "TCompanyInfoSetFrm", 0},
};

// Converts every row in array order: the keys are UTF-16 literals, while the class names are plain
// ASCII and so are read as Latin-1.
QList<CommandTarget> buildTable()
{
    QList<CommandTarget> table;
    for (const Row &r : Rows)
        table.append({r.code, QString::fromUtf16(r.key), QString::fromLatin1(r.className), r.tag, r.passOperName});
    return table;
}

} // namespace

const QList<CommandTarget> &CommandTable()
{
    // Built on the first call only; a function-local static is initialised once even when threads
    // race, and every later call returns this same list by reference.
    static const QList<CommandTarget> table = buildTable();
    return table;
}

// Linear scan in table order that returns a copy of the first row with that code. An unknown code,
// 0 included, falls through to a default target whose code is 0, so isValid() is false. For
// example, FindCommand(207) finds no row and is invalid, while FindCommand(202) gives TStockFrm
// with tag -1, the return direction.
CommandTarget FindCommand(int code)
{
    for (const CommandTarget &c : CommandTable())
        if (c.code == code)
            return c;
    return {};
}
