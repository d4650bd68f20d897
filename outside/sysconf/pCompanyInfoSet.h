#pragma once
// "单位信息设置": the shop's name, address, telephone and extra receipt lines, kept in the
// database so that every workstation prints the same on reports and receipts.
#include "BaseForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TCompanyInfoSetFrm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCompanyInfoSetFrm(QWidget *parent = nullptr);

    // Stores the fields; false (reason shown) when refused or failed.
    bool save();

protected:
    void FormShow() override;

private:
    QLineEdit *m_edName = nullptr;
    QLineEdit *m_edAddress = nullptr;
    QLineEdit *m_edTel = nullptr;
    QPlainTextEdit *m_edLines = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnClose = nullptr;
};
