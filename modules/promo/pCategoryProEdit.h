#pragma once
// "商品分类促销": the editor of a category promotion.
#include "pRateProEdit.h"

class TCategoryProEditFrm : public TRateProEditFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCategoryProEditFrm(QWidget *parent = nullptr)
        : TRateProEditFrm(parent, PromoFamilyCategory, QStringLiteral("商品分类促销"))
    {
    }
};
