// Exports of the SqlDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"

namespace {
const FormClassRegistrar registrar{};
}

extern "C" Q_DECL_EXPORT const char16_t *GetDLLModalName() { return u"SQL查询分析器"; }
extern "C" Q_DECL_EXPORT const char16_t *GetFormClassName() { return u"TSqlQueryFrm"; }
VONA_MODULE_EXPORTS(0)
