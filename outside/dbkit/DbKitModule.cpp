// Exports of the DbKit library and the form classes it registers.
#include "FormRegistry.h"
#include "pDBBackRestore.h"
#include "pKernel.h"
#include "pModuleTable.h"

namespace {
const FormClassRegistrar registrar{&TfrmDBBackRestore::staticMetaObject};
}
VONA_MODULE_EXPORTS(TakeOper)
