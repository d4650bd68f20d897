// Exports of the SqlDesk plug-in: the main window lists it under "系统插件" by the name it
// gives and opens its one form.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pSqlQuery.h"

namespace {
const FormClassRegistrar registrar{&TSqlQueryFrm::staticMetaObject};
}

// The operator comes along with the connection: every statement that changes data is logged
// with the operator who ran it.
VONA_MODULE_EXPORTS(TakeOper)

extern "C" Q_DECL_EXPORT const char16_t *GetDLLModalName()
{
    return u"SQL查询工具";
}

extern "C" Q_DECL_EXPORT const char16_t *GetFormClassName()
{
    return u"TSqlQueryFrm";
}
