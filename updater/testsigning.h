// Keys and signatures for the tests, made with libsodium exactly as the
// minisign program makes them.
#pragma once

#include <QByteArray>
#include <QString>

namespace renovo::test {

class SigningKey {
public:
    SigningKey(); // a fresh key pair with a random key id

    // Line 2 of the minisign public key file: the value of update/publickey.
    QString publicKeyLine() const;

    enum class Form { Prehashed, Legacy }; // "ED" (minisign's default), "Ed"
    // The .minisig file for content.
    QByteArray sign(const QByteArray& content, Form form = Form::Prehashed,
        const QByteArray& trustedComment = "timestamp:1700000000\tfile:setup_cn.exe") const;

    // This key pair under the key id of other (a forged id).
    SigningKey withKeyId(const SigningKey& other) const;

private:
    unsigned char m_keyId[8];
    unsigned char m_public[32];
    unsigned char m_secret[64];
};

} // namespace renovo::test
