/*
 * Builds a work context from the operator, workstation flag and shop in this library's host state,
 * dated today.
 */
#include "pWorkContext.h"

#include "pKernel.h"

TWorkContext CurrentWorkContext()
{
    const THostState &hs = HostState();
    TWorkContext c;
    c.OperID = hs.CurOperID;
    c.OperName = hs.CurOperName;
    c.LocalFlag = hs.CurLocalFlag;
    c.ShopID = hs.CurShopID;
    c.Today = QDate::currentDate();
    return c;
}
