// Exports of the PromoDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pAddGoodsPro.h"
#include "pAllProEdit.h"
#include "pAllProMng.h"
#include "pCategoryProEdit.h"
#include "pCategoryProMng.h"
#include "pGoodsProMng.h"
#include "pKernel.h"
#include "pModuleTable.h"
#include "pOver.h"
#include "pOverMng.h"
#include "pProMng.h"

namespace {
// A namespace-scope object, so the nine promotion form classes are handed to FormClassRegistrar
// during static initialisation of this library.
const FormClassRegistrar registrar{&TProMngFrm::staticMetaObject,         &TGoodsProMngFrm::staticMetaObject,
                                   &TAddGoodsProFrm::staticMetaObject,    &TCategoryProMngFrm::staticMetaObject,
                                   &TCategoryProEditFrm::staticMetaObject, &TAllProMngFrm::staticMetaObject,
                                   &TAllProEditFrm::staticMetaObject,     &TOverMngFrm::staticMetaObject,
                                   &TOverFrm::staticMetaObject};
}
// The export declaration for this library, built from the combined TakeOper and TakeShopID flags.
VONA_MODULE_EXPORTS(TakeOper | TakeShopID)
