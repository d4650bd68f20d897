// Exports of the SysConf library and the form classes it registers.
#include "FormRegistry.h"
#include "pClearDB.h"
#include "pCompanyInfoSet.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pOperMng.h"
#include "pSysConfFrm.h"
#include "pSysLog.h"

namespace {
// The five form classes of this library are handed to FormClassRegistrar by their meta-objects
// when this namespace-scope constant is initialized as the library loads.
const FormClassRegistrar registrar{&TSysConfFrm::staticMetaObject, &TOperMngFrm::staticMetaObject,
                                   &TSysLogFrm::staticMetaObject, &TClearDBFrm::staticMetaObject,
                                   &TCompanyInfoSetFrm::staticMetaObject};
}
VONA_MODULE_EXPORTS(TakeOper | TakeOperName | TakeLocalFlag | TakeShopID | ReloadRights)
