// Exports of the MasterDesk library and the form classes it registers.
#include "FormRegistry.h"
#include "pKernel.h"
#include "pCheckoutModeMng.h"
#include "pOtherSZPMng.h"
#include "pStorageChangeMng.h"
#include "pGoodsEdit.h"
#include "pGoodsMng.h"
#include "pImport.h"
#include "pPrintBarcode.h"
#include "pGoodsCatagoryMng.h"
#include "pGoodsCategoryEdit.h"
#include "pStaffEdit.h"
#include "pStaffMng.h"
#include "pStorageChangeTypeEdit.h"
#include "pStorageEdit.h"
#include "pStorageMng.h"
#include "pOtherSZPEdit.h"
#include "pSupplierEdit.h"
#include "pSupplierMng.h"
#include "pModuleTable.h"
#include "pSysConfCls.h"

namespace {
// The meta objects of these form classes are handed to FormClassRegistrar while this
// namespace-scope constant is built during static initialization, before any code of the library
// runs. The settings load below is defined after it in the same file, so it runs after the
// registration.
const FormClassRegistrar registrar{&TGoodsCatagoryMngFrm::staticMetaObject, &TGoodsCategoryEditFrm::staticMetaObject,
                                   &TSupplierMngFrm::staticMetaObject, &TSupplierEditFrm::staticMetaObject,
                                   &TStaffMngFrm::staticMetaObject, &TStaffEditFrm::staticMetaObject,
                                   &TStorageMngFrm::staticMetaObject, &TStorageEditFrm::staticMetaObject,
                                   &TGoodsMngFrm::staticMetaObject, &TGoodsEditFrm::staticMetaObject,
                                   &TCheckoutModeMngFrm::staticMetaObject, &TOtherSZPMngFrm::staticMetaObject,
                                   &TStorageChangeMngFrm::staticMetaObject, &TImportFrm::staticMetaObject,
                                   // opened from the documents that need a first type
                                   &TStorageChangeTypeEditFrm::staticMetaObject, &TOtherSZPEditFrm::staticMetaObject,
                                   &TPrintBarcodeFrm::staticMetaObject};
// MasterDesk reads its settings once, when it is loaded.
const bool settingsLoaded = (SysConf().LoadSet(), true);
}
// The flags are combined with bitwise or into one mask given to the export macro; adding or
// dropping a flag changes only that mask.
VONA_MODULE_EXPORTS(TakeOper | TakeLocalFlag | TakeShopID | ReloadRights)
