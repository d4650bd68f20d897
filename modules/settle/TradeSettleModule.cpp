// Exports of the TradeSettle library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pTradeSettle.h"

namespace {
const FormClassRegistrar registrar{&TTradeSettleFrm::staticMetaObject};
}
// The receipt names the operator, so the name is taken over with the number.
VONA_MODULE_EXPORTS(TakeOper | TakeOperName | TakeLocalFlag)
