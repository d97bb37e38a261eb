#pragma once

// data/data.dat, the account remembered by the sign-in window: 10 lines of 31
// characters, each ended by CR LF. Lines 1-5, 7, 9 and 10 are random filler
// (codes 34..124); line 6 holds the account name, line 8 the password, each
// laid out as a digit d (2..7), d - 1 random lower-case letters, the value,
// "=", and random lower-case letters up to 31 characters, then scrambled:
// character p (from 0) XOR (p + 10) on line 6 and (p + 8) on line 8.

#include <QString>
#include <functional>
#include <optional>

namespace kf::album {

struct SavedAccount {
    QString user;
    QString password;
};

// A random value in [0, 1); tests make it repeatable.
using RandomSource = std::function<double()>;
RandomSource systemRandom();

// The plain line for value (31 characters), or nothing when value cannot be
// kept: longer than fits, a character outside printable ASCII, or a line
// whose scrambled form would hold a line end. digit is the preferred d; a
// smaller one is taken when the value would not fit after it.
std::optional<QString> accountLine(const QString& value, int digit, const RandomSource& random);
QString scrambleLine(const QString& line, int offset);
// The value a scrambled line holds: after the digit's letters, up to the
// first "="; empty for any line that does not follow the layout.
QString valueOfLine(const QString& scrambled, int offset);

// The file's text for the account; values that cannot be kept are written
// empty (both of them, so that a name is never remembered without its
// password).
QByteArray savedAccountFile(const SavedAccount& account, const RandomSource& random);
// The account the file holds; nothing when it has fewer than 8 lines.
std::optional<SavedAccount> parseSavedAccount(const QByteArray& file);

// Reads path; nothing when it is missing or too short.
std::optional<SavedAccount> readSavedAccount(const QString& path);
// Replaces path atomically, readable and writable by the booth's user only.
bool writeSavedAccount(
    const QString& path, const SavedAccount& account, const RandomSource& random = systemRandom());

} // namespace kf::album
