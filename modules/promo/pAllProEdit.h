#pragma once
// "全场促销编辑": the editor of a whole-store promotion.
#include "pRateProEdit.h"

class TAllProEditFrm : public TRateProEditFrm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TAllProEditFrm(QWidget *parent = nullptr)
        : TRateProEditFrm(parent, PromoFamilyWhole, QStringLiteral("全场促销编辑"))
    {
    }
};
