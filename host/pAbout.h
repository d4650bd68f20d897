#pragma once
// The about box of the main window.
#include "BaseForm.h"

// The vendor's line of the status bar and the about box, and the home page of the product.
inline constexpr const char16_t *VendorLine = u"朗鸥软件  技术支持：请联系您的系统服务商";

class TAboutFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAboutFrm(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_picture = nullptr;
};
