/*
 * Picks the skin variant from the main picture's size and reads the operator's INI settings over a
 * base configuration, keeping base values for missing or invalid keys.
 */
#include "operatorconfig.h"

#include "appfolder.h"

#include <QFileInfo>
#include <QSettings>

namespace kf {

SkinVariant skinVariantForSize(qint64 bytes)
{
    const qint64 whole = bytes / 1024;
    const qint64 rest = bytes % 1024;
    qint64 kb = whole;
    // Rounds to nearest with halves to even: 179712 bytes is 175 with 512 over, 175 is odd, so 176
    // and variant B; 178688 is 174 with 512 over and stays 174, variant A.
    if (rest > 512 || (rest == 512 && whole % 2 == 1))
        ++kb;
    return kb <= 175 ? SkinVariant::A : SkinVariant::B;
}

SkinVariant skinVariantOf(const QString& mainPicturePath)
{
    const QFileInfo info(mainPicturePath);
    // Anything that is not a regular file, a missing one included, gives A.
    return info.isFile() ? skinVariantForSize(info.size()) : SkinVariant::A;
}

OperatorConfig OperatorConfig::load(const QString& iniPath, const OperatorConfig& base)
{
    OperatorConfig c = base;
    if (!QFileInfo(iniPath).isFile())
        return c;
    QSettings s(iniPath, QSettings::IniFormat);
    auto text
        = [&s](const char* key, QString& value) { value = s.value(QLatin1String(key), value).toString(); };
    text("site/name", c.siteName);
    text("skinA/web", c.webA);
    text("skinA/mark", c.markA);
    text("skinA/messenger", c.messengerA);
    text("skinB/web", c.webB);
    text("skinB/mark", c.markB);
    text("skinB/messenger", c.messengerB);
    text("skinB/messenger2", c.messengerB2);
    text("update/site", c.updateSite);
    text("update/download", c.downloadAddress);
    text("album/host", c.albumHost);
    text("album/ftpuser", c.ftpUser);
    text("album/ftppassword", c.ftpPassword);
    text("album/site", c.albumSite);
    bool ok = false;
    const int port = s.value(QStringLiteral("album/port")).toInt(&ok);
    // A port is taken only if it parses as an integer from 1 to 65535; otherwise the base port
    // stays.
    if (ok && port > 0 && port < 65536)
        c.albumPort = port;
    const int ftpPort = s.value(QStringLiteral("album/ftpport")).toInt(&ok);
    if (ok && ftpPort > 0 && ftpPort < 65536)
        c.ftpPort = ftpPort;
    const QString tls = s.value(QStringLiteral("album/ftptls")).toString().trimmed().toLower();
    // Any other ftptls value, after trimming and lower-casing, is ignored and the base value kept.
    if (tls == QLatin1String("try") || tls == QLatin1String("require") || tls == QLatin1String("off"))
        c.ftpTls = tls;
    return c;
}

QString OperatorConfig::defaultPath(const QString& appFolder)
{
    return resolvePath(appFolder, QStringLiteral("data/operator.ini"));
}

} // namespace kf
