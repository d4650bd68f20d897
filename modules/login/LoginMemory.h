#pragma once
// What a workstation remembers of the last login. The operator identifier is a plain user
// setting; a remembered password is a secret and goes to the desktop keyring, never to a
// settings file.
#include <QString>
#include <optional>

// Holds the remembered password.
class TPasswordKeeper {
public:
    virtual ~TPasswordKeeper() = default;
    virtual std::optional<QString> read() = 0;
    virtual bool write(const QString &secret) = 0;
    virtual void remove() = 0;
};

// The desktop keyring, unless another keeper was set.
TPasswordKeeper &PasswordKeeper();
// Puts `keeper` in place of the keyring (the caller keeps ownership); nullptr goes back to the
// keyring. Machines without a keyring service, and tests, use this.
void SetPasswordKeeper(TPasswordKeeper *keeper);

struct TRememberedLogin {
    std::optional<QString> operID;
    std::optional<QString> password;
};

TRememberedLogin LoadRememberedLogin();
// Writes what the ticked boxes ask for and forgets the rest. False when the password was to be
// kept but could not be (no keyring on this machine): it is then not remembered.
bool SaveRememberedLogin(bool keepOperID, const QString &operID, bool keepPassword, const QString &password);
