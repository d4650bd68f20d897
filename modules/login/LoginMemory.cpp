#include "LoginMemory.h"

#include <QEventLoop>
#include <QSettings>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

const QString KeyringService = QStringLiteral("vonalogin");
const QString KeyOperID = QStringLiteral("operid");
const QString KeyPassword = QStringLiteral("operpsw");
// Set while a password is in the keyring, so that a workstation that never asked to remember
// one does not touch the keyring service at every start.
const QString KeyPasswordKept = QStringLiteral("operpswkept");

// organization "vonalogin", application "login": ~/.config/vonalogin/login.conf here,
// HKCU\Software\vonalogin\login on Windows
std::unique_ptr<QSettings> loginSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("vonalogin"), QStringLiteral("login"));
}

// Runs a keyring job to its end; the job reports through the event loop.
bool runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setKey(KeyPassword);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

class KeyringKeeper : public TPasswordKeeper {
public:
    std::optional<QString> read() override
    {
        QKeychain::ReadPasswordJob job(KeyringService);
        if (!runJob(job))
            return std::nullopt;
        return job.textData();
    }
    bool write(const QString &secret) override
    {
        QKeychain::WritePasswordJob job(KeyringService);
        job.setTextData(secret);
        return runJob(job);
    }
    void remove() override
    {
        QKeychain::DeletePasswordJob job(KeyringService);
        runJob(job);
    }
};

TPasswordKeeper *g_keeper = nullptr;

} // namespace

TPasswordKeeper &PasswordKeeper()
{
    static KeyringKeeper keyring;
    return g_keeper ? *g_keeper : keyring;
}

void SetPasswordKeeper(TPasswordKeeper *keeper)
{
    g_keeper = keeper;
}

TRememberedLogin LoadRememberedLogin()
{
    TRememberedLogin r;
    const auto s = loginSettings();
    if (s->contains(KeyOperID))
        r.operID = s->value(KeyOperID).toString();
    if (s->value(KeyPasswordKept).toBool())
        r.password = PasswordKeeper().read();
    return r;
}

bool SaveRememberedLogin(bool keepOperID, const QString &operID, bool keepPassword, const QString &password)
{
    const auto s = loginSettings();
    if (keepOperID)
        s->setValue(KeyOperID, operID);
    else
        s->remove(KeyOperID);
    if (keepPassword && PasswordKeeper().write(password)) {
        s->setValue(KeyPasswordKept, true);
        return true;
    }
    if (s->value(KeyPasswordKept).toBool())
        PasswordKeeper().remove();
    s->remove(KeyPasswordKept);
    return !keepPassword;
}
