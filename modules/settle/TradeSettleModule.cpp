// Exports of the TradeSettle library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pReckonyh.h"
#include "pTradeSettle.h"

namespace {
// The payment forms of the trade library open the settlement's discount window too.
const FormClassRegistrar registrar{&TTradeSettleFrm::staticMetaObject, &Treckonyhfrm::staticMetaObject};
}
// The receipt names the operator, so the name is taken over with the number; the rights say
// whether the operator may switch on leaving part of a document owed from the dialog.
VONA_MODULE_EXPORTS(TakeOper | TakeOperName | TakeLocalFlag | ReloadRights)
