#pragma once
// Operator passwords are kept as Argon2id hashes, never as typed.
#include <QString>

// An Argon2id hash string of `password` (an empty password hashes too).
QString HashPassword(const QString &password);
// Whether `password` matches `stored`. A stored value that is not a hash is an older plain
// text; it is compared as it is and `*isLegacy` is set so that the caller can replace it.
bool VerifyPassword(const QString &stored, const QString &password, bool *isLegacy = nullptr);
bool IsPasswordHash(const QString &stored);
// A random password of letters and digits for a new administrator.
QString RandomPassword(int length = 12);
