#pragma once
// The host data module: owns the one database connection of the process and answers the
// host services interface from the host's state.
#include "pSysInterface.h"

#include <QObject>
#include <QString>

class TDM : public QObject, public ISysInterface {
    Q_OBJECT
public:
    static inline const QString ConnectionName = QStringLiteral("vona");

    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Opens AppPath + "data/vona.fdb" in-process. False on any failure; the reason is kept
    // in lastError().
    bool ConnectDB();
    void loaddbcfg();
    const QString &lastError() const { return m_lastError; }

    QApplication *GetApp() override;
    quintptr GetAppHandle() override;
    QString GetDBConnection() override;
    QScreen *GetScreen() override;
    QString GetCurOper() override;
    QString GetLocalFlag() override;
    QString GetCurOperName() override;
    QString GetCurShopID() override;
    bool IsAdmin() override;

private:
    QString FDBServer, FDBUser, FDBPsw, FDBName;
    QString m_lastError;
};
