// Exports of the SqlDesk plug-in. Its query window is not here yet, so the plug-in does not
// name itself (no GetDLLModalName): the main window lists no menu item that would do nothing.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"

namespace {
const FormClassRegistrar registrar{};
}

VONA_MODULE_EXPORTS(0)
