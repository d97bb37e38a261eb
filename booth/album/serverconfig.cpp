/*
 * Holds the album service's address and FTP account as one space-joined text, kept XOR-scrambled
 * and unscrambled again on every read. It also turns the operator's configuration into
 * AlbumSettings. fromValues joins and scrambles; each getter unscrambles the whole text and picks
 * its field by position. The site address is checked and normalised once, when the settings are
 * built.
 */
#include "serverconfig.h"

#include "shell/operatorconfig.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace kf::album {

QString ServerConfig::scrambleText(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(out[i].unicode() ^ char16_t(i % 8)));
    return out;
}

ServerConfig ServerConfig::fromValues(
    const QString& host, int port, const QString& ftpUser, const QString& ftpPassword)
{
    const QString plain
        = QStringList {host, QString::number(port), ftpUser, ftpPassword}.join(QLatin1Char(' '));
    return fromScrambled(scrambleText(plain));
}

ServerConfig ServerConfig::fromScrambled(const QString& scrambled)
{
    ServerConfig c;
    c.scrambled_ = scrambled;
    return c;
}

QString ServerConfig::field(int index) const
{
    // Splitting at every space would cut a password's later words out of field 3, which is why
    // ftpPassword scans instead.
    const QStringList fields = scrambleText(scrambled_).split(QLatin1Char(' '));
    return index < fields.size() ? fields[index] : QString();
}

QString ServerConfig::host() const
{
    return field(0);
}

quint16 ServerConfig::port() const
{
    bool ok = false;
    const int p = field(1).toInt(&ok);
    // Non-numbers, 0 and values above 65535 all give 0.
    return ok && p > 0 && p < 65536 ? quint16(p) : 0;
}

QString ServerConfig::ftpUser() const
{
    return field(2);
}

QString ServerConfig::ftpPassword() const
{
    // The last field: everything after the third blank, blanks included.
    const QString plain = scrambleText(scrambled_);
    qsizetype at = -1;
    for (int i = 0; i < 3; ++i) {
        // After three scans, at is the third space; for example, "h 21 u p w" yields "p w".
        at = plain.indexOf(QLatin1Char(' '), at + 1);
        if (at < 0)
            return {};
    }
    return plain.mid(at + 1);
}

FtpTls AlbumSettings::tlsFromText(const QString& text)
{
    if (text == QLatin1String("require"))
        return FtpTls::Require;
    if (text == QLatin1String("off"))
        return FtpTls::Off;
    // Any other text, empty included, falls back to Try.
    return FtpTls::Try;
}

QString AlbumSettings::siteFromText(const QString& text)
{
    QString site = text.trimmed();
    if (site.isEmpty())
        return {};
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    const QUrl url(site, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool plain
        = std::none_of(site.cbegin(), site.cend(), [](QChar c) { return c.isSpace() || !c.isPrint(); });
    if (site.size() > kMaxSiteLength || !plain || !url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || url.hasQuery() || url.hasFragment()) {
        qWarning("album: the site address \"%s\" is not an http:// or https:// address; the upload's notice "
                 "shows no QR code",
            qPrintable(text.left(kMaxSiteLength)));
        return {};
    }
    // The scheme in small letters, as every phone reads it; the rest as written.
    return scheme + site.mid(scheme.size());
}

AlbumSettings AlbumSettings::fromOperator(const OperatorConfig& config)
{
    AlbumSettings s;
    s.server
        = ServerConfig::fromValues(config.albumHost, config.albumPort, config.ftpUser, config.ftpPassword);
    s.ftpPort = config.ftpPort;
    s.ftpTls = tlsFromText(config.ftpTls);
    s.siteName = config.siteName;
    s.site = siteFromText(config.albumSite);
    return s;
}

} // namespace kf::album
