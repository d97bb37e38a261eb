#pragma once

// What the service accepts as account names, album names, passwords and
// stored file names. Everything that comes from a booth or a browser passes
// these checks before it reaches the database or the storage folder.

#include <QString>

namespace albumd {

// 1..28 characters, each encodable in GBK, no control character, no space,
// none of : / \ * ? " < > | = and not "." or "..": the name is also the
// account's folder in the storage and travels in the booth's requests.
bool isAccountName(const QString& name);
// 4..64 characters encodable in GBK, no control character.
bool isPassword(const QString& password);
// 1..40 characters encodable in GBK, no control character, no ":" (the
// album list's separator).
bool isAlbumName(const QString& name);
// Album passwords: empty (no password) or like isPassword, at most 64.
bool isAlbumPassword(const QString& password);
// A plain file name as the booth sends it: 1..100 printable ASCII characters
// without separators, not starting with ".", ending in ".jpg".
bool isPhotoFileName(const QString& name);

// The key under which names are unique (letter case ignored).
QString nameKey(const QString& name);

} // namespace albumd
