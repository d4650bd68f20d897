// Exports of the LoginDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pLockSys.h"
#include "pLogin.h"
#include "pModPsw.h"
#include "pModuleTable.h"

namespace {
const FormClassRegistrar registrar{&TLoginFrm::staticMetaObject, &TModPswFrm::staticMetaObject,
                                   &TLockSysFrm::staticMetaObject};
}
VONA_MODULE_EXPORTS(TakeOper | TakeOperName | TakeLocalFlag)
