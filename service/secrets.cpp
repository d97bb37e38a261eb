/*
 * Wraps libsodium for the service's secrets: Argon2id password hash strings, random tokens and
 * secrets, keyed BLAKE2b digests and constant-time comparison. initSecrets is meant to run before
 * the others, since libsodium expects sodium_init first. Hash strings carry their own salt and
 * limits, so verifying and the rehash check need only the string.
 */
#include "secrets.h"

#include <sodium.h>

namespace albumd {

namespace {
// libsodium's interactive limits: t = 2, 64 MiB.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
} // namespace

bool initSecrets()
{
    // The static runs sodium_init once; later calls return the first result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray hashPassword(const QString& password)
{
    // Tests make hashing fail as it does when memory runs out.
    static const bool fail = qEnvironmentVariableIsSet("ALBUMD_FAIL_HASHING_FOR_TESTING");
    if (fail)
        return {};
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output string is NUL-terminated, which the QByteArray constructor below relies on.
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()), kOps, kMemory) != 0)
        return {};
    return QByteArray(out);
}

bool verifyPassword(const QByteArray& hash, const QString& password)
{
    // An empty hash, as hashPassword gives on failure, never verifies.
    if (hash.isEmpty())
        return false;
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size())) == 0;
}

bool needsRehash(const QByteArray& hash)
{
    return crypto_pwhash_str_needs_rehash(hash.constData(), kOps, kMemory) == 1;
}

QString newToken()
{
    QByteArray bytes(16, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    // 16 bytes make 24 base64 characters, two of them padding; dropping it leaves 22.
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray newSecret()
{
    QByteArray bytes(32, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    // Hex doubles the length: 64 characters.
    return bytes.toHex();
}

QByteArray keyedDigest(const QByteArray& key, const QByteArray& text)
{
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.constData()),
        quint64(text.size()), reinterpret_cast<const unsigned char*>(key.constData()),
        std::min<size_t>(size_t(key.size()), crypto_generichash_KEYBYTES_MAX));
    return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex();
}

bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    // Lengths are compared first in plain time; only equal-length contents are compared in
    // constant time.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace albumd
