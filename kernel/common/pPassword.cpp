/*
 * Hashes, checks and generates operator passwords with libsodium. HashPassword makes Argon2id
 * strings that IsPasswordHash recognises by their prefix. VerifyPassword sends such strings to
 * libsodium's verifier and compares any other stored value as plain text. The hashing, verifying
 * and random paths first run initSodium.
 */
#include "pPassword.h"

#include <sodium.h>

namespace {
void initSodium()
{
    // The static runs sodium_init once per process; a failed start is remembered, and every later
    // call throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium init failed");
}
} // namespace

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(QStringLiteral("$argon2id$"));
}

QString HashPassword(const QString &password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a login stays quick on a store's old PC.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &stored, const QString &password, bool *isLegacy)
{
    if (isLegacy)
        *isLegacy = false;
    if (!IsPasswordHash(stored)) {
        if (isLegacy)
            *isLegacy = true;
        const QByteArray a = stored.toUtf8(), b = password.toUtf8();
        // Sizes are checked first because sodium_memcmp compares a fixed length; the comparison
        // itself takes the same time wherever the bytes differ.
        return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
    }
    initSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

QString RandomPassword(int length)
{
    initSodium();
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString s;
    for (int i = 0; i < length; ++i)
        s += QChar::fromLatin1(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return s;
}
