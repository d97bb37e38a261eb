// What Renovo checks about a downloaded setup program before it ends the
// booth: that the file is a program this machine can start, and that it
// carries a valid signature made with the operator's key (minisign format,
// Ed25519). A file that fails either check is never started.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace renovo {

// The operator's public key: the base64 key line of a minisign public key
// file ("Ed", an 8-byte key id, the 32-byte Ed25519 key).
struct PublicKey {
    std::array<unsigned char, 8> keyId {};
    std::array<unsigned char, 32> key {};
};

// nullopt when the text (blanks around it allowed) is not such a key line.
std::optional<PublicKey> parsePublicKey(const QString& keyLine);

enum class SignatureCheck {
    Valid,
    Malformed, // not a minisign signature file
    OtherKey, // made with a key whose id differs from the operator's
    Invalid, // the file or the trusted comment does not match the signature
    Unreadable, // the signed file cannot be read
};

// Checks the contents of a .minisig file against the file at path: the
// signature over the file (the pre-hashed "ED" form over its BLAKE2b-512
// hash, or the legacy "Ed" form over the file itself) and the global
// signature over the signature and the trusted comment.
SignatureCheck verifySignature(const QString& path, const QByteArray& minisig, const PublicKey& key);

// True when the file is an ELF executable for this machine (same class,
// byte order and machine as the running program) or a script whose "#!"
// line names an existing program. *reason says why not.
bool isStartableProgram(const QString& path, QString* reason = nullptr);

} // namespace renovo
