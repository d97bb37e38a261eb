/*
 * Checks the names, passwords and file names that arrive from clients. Every check ends with a
 * stateless GBK encode, so text the GBK wire cannot carry is refused. Most checks also reject
 * control and format characters through one shared scan. Album passwords reuse the password rule
 * but also allow empty, and names are compared case-insensitively through their case-folded key.
 */
#include "names.h"

#include <QStringEncoder>

namespace albumd {

namespace {

bool encodable(const QString& text)
{
    // Stateless, so each call starts fresh and nothing left over from an earlier text affects this
    // one; any unmappable character sets hasError.
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    (void)encoder.encode(text);
    return !encoder.hasError();
}

bool hasControl(const QString& text)
{
    for (QChar c : text) {
        // Surrogates are refused here, so an emoji (a surrogate pair) fails before the encoder is
        // reached; U+FFFD is what undecodable input has already been turned into.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Format
            || c.isSurrogate() || c == QChar::ReplacementCharacter)
            return true;
    }
    return false;
}

} // namespace

bool isAccountName(const QString& name)
{
    // size() counts UTF-16 units, so the 28 limit counts one per CJK character.
    if (name.isEmpty() || name.size() > 28 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (hasControl(name))
        return false;
    for (QChar c : name) {
        if (c.isSpace() || QStringView(u":/\\*?\"<>|=").contains(c))
            return false;
    }
    return encodable(name);
}

bool isPassword(const QString& password)
{
    return password.size() >= 4 && password.size() <= 64 && !hasControl(password) && encodable(password);
}

bool isAlbumName(const QString& name)
{
    return !name.trimmed().isEmpty() && name.size() <= 40 && !hasControl(name)
        && !name.contains(QLatin1Char(':')) && encodable(name);
}

bool isAlbumPassword(const QString& password)
{
    // Empty means the album has no password; anything else must meet the account password rule, so
    // 1 to 3 characters are refused.
    return password.isEmpty() || isPassword(password);
}

bool isPhotoFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > 100 || name.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Only printable ASCII 0x21..0x7E passes, so a space, a tab or any non-ASCII letter fails.
        if (u < 0x21 || u > 0x7E || QStringView(u":/\\*?\"<>|").contains(c))
            return false;
    }
    // Case-insensitive, so "x.JPG" passes and "x.png" does not.
    return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
}

QString nameKey(const QString& name)
{
    // Case folding maps "ALICE" and "alice" to one key.
    return name.toCaseFolded();
}

} // namespace albumd
