// Exports of the MemberDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"

namespace {
const FormClassRegistrar registrar{};
}
VONA_MODULE_EXPORTS(TakeOper | TakeShopID | ReloadRights)
