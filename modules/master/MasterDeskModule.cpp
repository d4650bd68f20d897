// Exports of the MasterDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pCheckoutModeMng.h"
#include "pOtherSZPMng.h"
#include "pStorageChangeMng.h"
#include "pModuleTable.h"
#include "pSysConfCls.h"

namespace {
const FormClassRegistrar registrar{&TCheckoutModeMngFrm::staticMetaObject, &TOtherSZPMngFrm::staticMetaObject,
                                   &TStorageChangeMngFrm::staticMetaObject};
// MasterDesk reads its settings once, when it is loaded.
const bool settingsLoaded = (SysConf().LoadSet(), true);
}
VONA_MODULE_EXPORTS(TakeOper | TakeLocalFlag | TakeShopID | ReloadRights)
