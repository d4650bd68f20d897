// Exports of the MemberDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pChangeJF.h"
#include "pChangeQuery.h"
#include "pEditLevel.h"
#include "pKernel.h"
#include "pMemBatchAdd.h"
#include "pMemCategoryEdit.h"
#include "pMemCategoryMng.h"
#include "pMemChangeCard.h"
#include "pMemConsumeList.h"
#include "pMemConsumeRpt.h"
#include "pMemFill.h"
#include "pMemFillRpt.h"
#include "pMemIntegralLog.h"
#include "pMemJFChange.h"
#include "pMemLevelSet.h"
#include "pMemStateMod.h"
#include "pMemTransfer.h"
#include "pMemYHFS.h"
#include "pMemberDesk.h"
#include "pMemberEdit.h"
#include "pModuleTable.h"
#include "pSelMem.h"
#include "pYHEdit.h"

namespace {
const FormClassRegistrar registrar{
    &TMemberDeskFrm::staticMetaObject,     &TMemberEditFrm::staticMetaObject,   &TMemCategoryMngFrm::staticMetaObject,
    &TMemCategoryEditFrm::staticMetaObject, &TMemLevelSetFrm::staticMetaObject,  &TEditLevelFrm::staticMetaObject,
    &TMemYHFSFrm::staticMetaObject,        &TYHEditFrm::staticMetaObject,       &TMemFillFrm::staticMetaObject,
    &TMemFillRptFrm::staticMetaObject,     &TMemConsumeRptFrm::staticMetaObject, &TMemConsumeListFrm::staticMetaObject,
    &TMemJFChangeFrm::staticMetaObject,    &TChangeJFFrm::staticMetaObject,     &TChangeQueryFrm::staticMetaObject,
    &TMemIntegralLogFrm::staticMetaObject, &TMemChangeCardFrm::staticMetaObject, &TMemTransferFrm::staticMetaObject,
    &TMemStateModFrm::staticMetaObject,    &TSelMemFrm::staticMetaObject,       &TMemBatchAddFrm::staticMetaObject};
}
// The member list opens the spreadsheet import of the master-data library; settings decide the
// introducer's reward; the workstation flag goes into recharge and exchange codes.
VONA_MODULE_EXPORTS(TakeOper | TakeOperName | TakeLocalFlag | TakeShopID | ReloadSettings | ReloadRights)
