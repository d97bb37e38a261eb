/*
 * Makes libsodium Ed25519 key pairs and writes public key lines and signature files in minisign's
 * text layout, so tests can hand the updater real, wrong and forged signatures. The constructor
 * fills the key id and the key pair, which publicKeyLine, sign and withKeyId then only read. sign
 * signs the content, then signs that signature together with the trusted comment.
 */
#include "testsigning.h"

#include <cstring>
#include <sodium.h>

namespace renovo::test {

SigningKey::SigningKey()
{
    // Key generation and random bytes need an initialised libsodium, and a test cannot go on
    // without keys.
    if (sodium_init() < 0)
        std::abort();
    crypto_sign_keypair(m_public, m_secret);
    randombytes_buf(m_keyId, sizeof m_keyId);
}

QString SigningKey::publicKeyLine() const
{
    // 2 tag bytes, 8 id bytes and 32 key bytes give 42 bytes, which is 56 base64 characters.
    const QByteArray line = QByteArray("Ed") + QByteArray(reinterpret_cast<const char*>(m_keyId), 8)
        + QByteArray(reinterpret_cast<const char*>(m_public), 32);
    return QString::fromLatin1(line.toBase64());
}

QByteArray SigningKey::sign(const QByteArray& content, Form form, const QByteArray& trustedComment) const
{
    unsigned char signature[64];
    // Prehashed signs the 64-byte BLAKE2b hash of the content instead of the content itself.
    if (form == Form::Prehashed) {
        unsigned char hash[64];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(content.constData()),
            static_cast<unsigned long long>(content.size()), nullptr, 0);
        crypto_sign_detached(signature, nullptr, hash, sizeof hash, m_secret);
    } else {
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(content.constData()),
            static_cast<unsigned long long>(content.size()), m_secret);
    }
    const QByteArray sig(reinterpret_cast<const char*>(signature), 64);
    // The second signature covers the file signature followed by the trusted comment, so changing
    // the comment breaks it.
    const QByteArray signedComment = sig + trustedComment;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(signedComment.constData()),
        static_cast<unsigned long long>(signedComment.size()), m_secret);
    const QByteArray line = QByteArray(form == Form::Prehashed ? "ED" : "Ed")
        + QByteArray(reinterpret_cast<const char*>(m_keyId), 8) + sig;
    return "untrusted comment: signature from a test key\n" + line.toBase64() + "\ntrusted comment: "
        + trustedComment + "\n" + QByteArray(reinterpret_cast<const char*>(global), 64).toBase64() + "\n";
}

SigningKey SigningKey::withKeyId(const SigningKey& other) const
{
    // The copy keeps this key pair, so its signatures verify only with this public key while
    // naming the other key's id.
    SigningKey copy = *this;
    std::memcpy(copy.m_keyId, other.m_keyId, sizeof m_keyId);
    return copy;
}

} // namespace renovo::test
