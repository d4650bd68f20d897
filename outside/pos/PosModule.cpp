// Exports of the Pos library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pPosSale.h"

namespace {
const FormClassRegistrar registrar{&TPosSaleFrm::staticMetaObject};
// The counter stores every sale through the settlement dialog, reached through this library's
// own module table.
const bool modulesLoaded = [] {
    ModuleTable().Load(QStringLiteral("结帐"), QStringLiteral("TradeSettle"));
    return true;
}();
}
VONA_MODULE_EXPORTS(TakeOper | TakeOperName | TakeLocalFlag | TakeShopID | ReloadSettings)
