/*
 * Declares the level dialog. `LevelId` is a Qt property, so a caller can set the level to edit
 * before the dialog is shown.
 */
#pragma once
// The level editor ("会员级别编辑"): `Tag` 0 adds (stays open), `Tag` 1 edits `LevelId`.
#include "BaseForm.h"

class QLineEdit;
class QPushButton;

class TEditLevelFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString LevelId READ LevelId WRITE setLevelId)

public:
    Q_INVOKABLE explicit TEditLevelFrm(QWidget *parent = nullptr);

    QString LevelId() const { return FLevelId; }
    void setLevelId(const QString &id) { FLevelId = id; }
    void SaveClick();

protected:
    void FormShow() override;

private:
    QLineEdit *edtName, *edtRebate, *edtPoint;
    QPushButton *btnSave, *btnCancel;
    // Read only when `Tag` is 1; add mode ignores it.
    QString FLevelId;
};
