#pragma once

// Password hashes (Argon2id), unguessable tokens and keyed digests, all by
// libsodium.

#include <QByteArray>
#include <QString>

namespace albumd {

// Initialises libsodium once; false when it cannot be used.
bool initSecrets();

// Argon2id hash string of a password (libsodium's interactive limits:
// t = 2, 64 MiB; about 80 ms of one core). Empty on failure (out of memory).
// Hashes made with other limits verify all the same.
QByteArray hashPassword(const QString& password);
bool verifyPassword(const QByteArray& hash, const QString& password);
// True for a hash made with other limits than hashPassword's (an older
// service's): it is made again at the next sign-in that proves the password.
bool needsRehash(const QByteArray& hash);

// 16 random bytes (128 bits) as 22 characters of URL-safe base64.
QString newToken();
// 32 random bytes, hex.
QByteArray newSecret();

// Keyed BLAKE2b-256 of text, hex.
QByteArray keyedDigest(const QByteArray& key, const QByteArray& text);

// Constant-time comparison of two texts of the same length.
bool sameSecret(const QByteArray& a, const QByteArray& b);

} // namespace albumd
