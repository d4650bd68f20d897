/*
 * Declares the points history window. Its three Q_PROPERTY entries let the member id, name and
 * phone be set by property name, and only the id setter touches the database.
 */
#pragma once
// The points history of one member ("会员积分变动跟踪"). Setting `MemID` loads it.
#include "BaseForm.h"

class QLabel;
class TDataGrid;

class TMemIntegralLogFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString MemID READ MemID WRITE setMemID)
    Q_PROPERTY(QString MemName READ MemName WRITE setMemName)
    Q_PROPERTY(QString MemTel READ MemTel WRITE setMemTel)

public:
    Q_INVOKABLE explicit TMemIntegralLogFrm(QWidget *parent = nullptr);

    QString MemID() const { return FMemID; }
    void setMemID(const QString &id);
    QString MemName() const { return FMemName; }
    void setMemName(const QString &name);
    QString MemTel() const { return FMemTel; }
    void setMemTel(const QString &tel);
    // Exposes the history grid to callers.
    TDataGrid *grid() const { return DBGrid; }

private:
    QLabel *lblMemID, *lblMemName, *lblTel;
    TDataGrid *DBGrid;
    // Hold the values that the property readers return.
    QString FMemID, FMemName, FMemTel;
};
