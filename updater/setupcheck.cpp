/*
 * Checks a downloaded setup file before it may be started, using libsodium for Ed25519 and
 * BLAKE2b. parsePublicKey turns the operator's base64 key line into a key id and key;
 * verifySignature reads the four lines of a minisign signature file, matches the key id, checks
 * the signature over the file (hashed or whole) and then the global signature over the trusted
 * comment. isStartableProgram separately accepts a script whose interpreter exists or an ELF
 * program whose class, byte order and machine equal those of the running program.
 */
#include "setupcheck.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cstring>
#include <sodium.h>

namespace renovo {
namespace {

// Decoded sizes: two algorithm bytes, the 8-byte key id, then a 32-byte key or 64-byte signature;
// files are hashed in 64 KiB chunks.
constexpr int kKeyLineBytes = 2 + 8 + 32;
constexpr int kSignatureLineBytes = 2 + 8 + 64;
constexpr int kGlobalSignatureBytes = 64;
constexpr qint64 kHashChunk = 1 << 16;

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    // Blanks around are trimmed; any invalid character gives nullopt instead of a partial decode.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Line n (0-based) of the signature file, without its line end.
QByteArray lineOf(const QList<QByteArray>& lines, int n)
{
    // A missing line reads as empty, and a trailing CR is dropped so CR LF files parse like LF
    // ones.
    QByteArray line = n < lines.size() ? lines[n] : QByteArray();
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool verifyDetached(const unsigned char* signature, const unsigned char* message, unsigned long long length,
    const PublicKey& key)
{
    return crypto_sign_verify_detached(signature, message, length, key.key.data()) == 0;
}

// BLAKE2b-512 of the file, read in chunks.
std::optional<std::array<unsigned char, 64>> hashOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    crypto_generichash_state state;
    std::array<unsigned char, 64> hash {};
    crypto_generichash_init(&state, nullptr, 0, hash.size());
    QByteArray chunk(kHashChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
            static_cast<unsigned long long>(n));
    }
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

// Always false, so a caller can fail with one statement.
bool setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// The first bytes of the running program: the ELF identity a started
// program must share with it.
const QByteArray& ownElfHeader()
{
    // Read once and kept; an unreadable /proc/self/exe leaves it empty, and then every ELF file
    // fails the length check.
    static const QByteArray header = [] {
        QFile self(QStringLiteral("/proc/self/exe"));
        return self.open(QIODevice::ReadOnly) ? self.read(64) : QByteArray();
    }();
    return header;
}

} // namespace

std::optional<PublicKey> parsePublicKey(const QString& keyLine)
{
    const auto decoded = strictBase64(keyLine.toLatin1());
    // A key line decodes to 42 bytes starting "Ed"; bytes 2–9 are the key id and 10–41 the key.
    if (!decoded || decoded->size() != kKeyLineBytes || !decoded->startsWith("Ed"))
        return std::nullopt;
    PublicKey key;
    std::memcpy(key.keyId.data(), decoded->constData() + 2, key.keyId.size());
    std::memcpy(key.key.data(), decoded->constData() + 10, key.key.size());
    return key;
}

SignatureCheck verifySignature(const QString& path, const QByteArray& minisig, const PublicKey& key)
{
    if (sodium_init() < 0)
        return SignatureCheck::Invalid;
    const QList<QByteArray> lines = minisig.split('\n');
    static constexpr char kTrustedPrefix[] = "trusted comment: ";
    const QByteArray trustedLine = lineOf(lines, 2);
    const auto signature = strictBase64(lineOf(lines, 1));
    const auto global = strictBase64(lineOf(lines, 3));
    if (!lineOf(lines, 0).startsWith("untrusted comment:") || !trustedLine.startsWith(kTrustedPrefix)
        || !signature || signature->size() != kSignatureLineBytes || !global
        || global->size() != kGlobalSignatureBytes)
        return SignatureCheck::Malformed;
    const QByteArray algorithm = signature->left(2);
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed")
        return SignatureCheck::Malformed;
    // The id is compared before any cryptography, so another key's file yields OtherKey while a
    // wrong key under the operator's id reaches verification and yields Invalid.
    if (std::memcmp(signature->constData() + 2, key.keyId.data(), key.keyId.size()) != 0)
        return SignatureCheck::OtherKey;

    const auto* sig = reinterpret_cast<const unsigned char*>(signature->constData() + 10);
    bool fileMatches = false;
    if (prehashed) {
        const auto hash = hashOfFile(path);
        if (!hash)
            return SignatureCheck::Unreadable;
        fileMatches = verifyDetached(sig, hash->data(), hash->size(), key);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return SignatureCheck::Unreadable;
        // An empty file is not mapped; the empty message is verified directly.
        if (file.size() == 0) {
            fileMatches = verifyDetached(sig, reinterpret_cast<const unsigned char*>(""), 0, key);
        } else {
            const uchar* data = file.map(0, file.size());
            if (!data)
                return SignatureCheck::Unreadable;
            fileMatches = verifyDetached(sig, data, static_cast<unsigned long long>(file.size()), key);
            file.unmap(const_cast<uchar*>(data));
        }
    }
    if (!fileMatches)
        return SignatureCheck::Invalid;

    // The trusted comment is signed together with the signature.
    const QByteArray signedComment = signature->mid(10) + trustedLine.mid(int(std::strlen(kTrustedPrefix)));
    if (!verifyDetached(reinterpret_cast<const unsigned char*>(global->constData()),
            reinterpret_cast<const unsigned char*>(signedComment.constData()),
            static_cast<unsigned long long>(signedComment.size()), key))
        return SignatureCheck::Invalid;
    return SignatureCheck::Valid;
}

bool isStartableProgram(const QString& path, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return setReason(reason, QStringLiteral("cannot read: ") + file.errorString());
    // Only the first 256 bytes are examined.
    const QByteArray head = file.read(256);
    if (head.startsWith("#!")) {
        const int end = head.indexOf('\n');
        if (end < 0)
            return setReason(reason, QStringLiteral("script line too long"));
        // The first word after "#!", blanks allowed: "#! /usr/bin/env sh" gives "/usr/bin/env",
        // and only that path is checked.
        const QByteArray interpreter
            = head.mid(2, end - 2).trimmed().split(' ').value(0).split('\t').value(0);
        const QFileInfo info(QFile::decodeName(interpreter));
        if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
            return setReason(reason, QStringLiteral("script interpreter not found: ") + info.filePath());
        return true;
    }
    const QByteArray& own = ownElfHeader();
    if (!head.startsWith("\x7f"
                         "ELF"))
        return setReason(reason, QStringLiteral("neither an ELF program nor a script"));
    // The comparisons below read bytes up to offset 19 of both headers.
    if (own.size() < 20 || head.size() < 24)
        return setReason(reason, QStringLiteral("ELF header too short"));
    // ELF class (byte 4), byte order (byte 5) and machine (bytes 18–19) must equal the running
    // program's.
    if (head[4] != own[4] || head[5] != own[5] || head.mid(18, 2) != own.mid(18, 2))
        return setReason(reason, QStringLiteral("an ELF file for another machine"));
    quint16 type = 0;
    std::memcpy(&type, head.constData() + 16, sizeof type); // same byte order as ours, checked above
    // ELF types 2 and 3; object files and others are refused.
    constexpr quint16 kExecutable = 2, kSharedObject = 3; // position-independent programs are the latter
    if (type != kExecutable && type != kSharedObject)
        return setReason(reason, QStringLiteral("an ELF file that is no program"));
    return true;
}

} // namespace renovo
