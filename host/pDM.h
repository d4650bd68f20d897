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

    // Opens the database the stored settings name: AppPath + "data/vona.fdb" in-process, or a
    // database on a Firebird server. False on any failure; the reason is kept in lastError()
    // (never the password) and what was asked for in target().
    bool ConnectDB();
    // A counter workstation in server mode whose server is gone: the program attaches to the
    // counter's outbox instead and sells offline from its snapshot. False when there is none.
    bool ConnectOutbox();
    void loaddbcfg();
    const QString &lastError() const { return m_lastError; }
    const QString &target() const { return m_target; }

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
    void foldSearchStamps();
    QString FDBServer, FDBUser, FDBPsw, FDBName;
    QString m_lastError;
    QString m_target;
};
