/*
 * Turns one INI file into a Settings value, and a Settings value back into INI text. loadSettings
 * starts from whatever the caller's Settings already holds and overrides each field whose key is
 * present. It resolves folder values against the INI file's own folder and stops at the first bad
 * value, leaving a message in error. Fields set before that failure stay changed. settingsText
 * writes the server, site, storage, data and database sections, with only the fields that belong
 * to the chosen database driver.
 */
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace albumd {

namespace {

// Leaves port untouched and succeeds when the key is absent, so the caller's default survives.
// Values are trimmed first, so " 8080 " gives 8080. Values such as "0", "70000" or "http" fail,
// and the message quotes the raw value.
bool readPort(const QSettings& ini, const QString& key, quint16* port, QString* error)
{
    if (!ini.contains(key))
        return true;
    bool ok = false;
    const int value = ini.value(key).toString().trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 65535) {
        *error = QStringLiteral("%1: not a port: %2").arg(key, ini.value(key).toString());
        return false;
    }
    *port = quint16(value);
    return true;
}

// An empty value stays empty, so callers can tell that it was not set. Any other value, relative
// or absolute, becomes an absolute cleaned path: with base /etc/albumd, "../data/" gives
// /etc/data.
QString folder(const QDir& base, const QString& value)
{
    return value.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(value));
}

} // namespace

bool loadSettings(const QString& iniPath, Settings* s, QString* error)
{
    const QFileInfo info(iniPath);
    // Checked before QSettings is built, because QSettings treats a missing file as an empty one
    // and the load would then succeed with nothing but defaults.
    if (!info.isFile() || !info.isReadable()) {
        *error = QStringLiteral("cannot read the settings file %1").arg(iniPath);
        return false;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("the settings file %1 is not a valid INI file").arg(iniPath);
        return false;
    }
    // Relative folder values are resolved against this folder, not against the process's working
    // directory.
    const QDir base = info.absoluteDir();

    if (ini.contains(QStringLiteral("server/address"))) {
        const QHostAddress address(ini.value(QStringLiteral("server/address")).toString().trimmed());
        // QHostAddress is null when the text is not a literal IPv4 or IPv6 address, so a host name
        // is refused here.
        if (address.isNull()) {
            *error = QStringLiteral("server/address: not an address");
            return false;
        }
        s->address = address;
    }
    // Port 0 (any free port) is accepted for the service's own ports.
    for (const auto& [key, port] :
        {std::pair {"server/albumport", &s->albumPort}, std::pair {"server/httpport", &s->httpPort}}) {
        // An explicit 0 is handled before readPort, whose range starts at 1. A missing key still
        // leaves the default port.
        const QString k = QString::fromLatin1(key);
        if (ini.value(k).toString().trimmed() == QLatin1String("0"))
            *port = 0;
        else if (!readPort(ini, k, port, error))
            return false;
    }
    s->greeting = ini.value(QStringLiteral("server/greeting"), s->greeting).toString();
    s->siteAddress = ini.value(QStringLiteral("site/address")).toString().trimmed();
    while (s->siteAddress.endsWith(QLatin1Char('/')))
        s->siteAddress.chop(1);
    s->siteFolder = folder(base, ini.value(QStringLiteral("site/folder")).toString().trimmed());
    s->storageFolder = folder(base, ini.value(QStringLiteral("storage/folder")).toString().trimmed());
    // With no data/folder key the value is ".", so the data folder defaults to the INI file's own
    // folder.
    s->dataFolder
        = folder(base, ini.value(QStringLiteral("data/folder"), QStringLiteral(".")).toString().trimmed());
    // Checked after resolving. Only the storage folder is required; the site folder may stay
    // empty.
    if (s->storageFolder.isEmpty()) {
        *error = QStringLiteral("storage/folder is not set");
        return false;
    }

    // Each limit is optional. A limit that is present must be a whole number inside its own range;
    // maxrequestbytes, for example, must lie from 256 to 1048576 (1 << 20).
    const struct {
        const char* key;
        int* value;
        int min;
        int max;
    } limits[] = {
        {"limits/maxrequestbytes", &s->maxRequestBytes, 256, 1 << 20},
        {"limits/idleseconds", &s->idleSeconds, 1, 3600},
        {"limits/connectionsperaddress", &s->maxConnectionsPerAddress, 1, 100000},
        {"limits/signinpenaltyms", &s->signInPenaltyMs, 0, 60000},
    };
    for (const auto& limit : limits) {
        const QString key = QString::fromLatin1(limit.key);
        if (!ini.contains(key))
            continue;
        bool ok = false;
        const int value = ini.value(key).toString().trimmed().toInt(&ok);
        if (!ok || value < limit.min || value > limit.max) {
            *error
                = QStringLiteral("%1: must be a number from %2 to %3").arg(key).arg(limit.min).arg(limit.max);
            return false;
        }
        *limit.value = value;
    }

    DatabaseSettings& db = s->database;
    // Lowercased, so "SQLite" or "PostgreSQL" are accepted. The caller's current driver is the
    // default.
    db.driver = ini.value(QStringLiteral("database/driver"), db.driver).toString().trimmed().toLower();
    if (db.driver != QLatin1String("sqlite") && db.driver != QLatin1String("postgresql")) {
        *error = QStringLiteral("database/driver must be sqlite or postgresql");
        return false;
    }
    db.file = folder(base, ini.value(QStringLiteral("database/file")).toString().trimmed());
    // Without database/file, the SQLite file goes into the already resolved data folder, so
    // dataFolder must be set before this line.
    if (db.file.isEmpty())
        db.file = QDir(s->dataFolder).filePath(QStringLiteral("albumd.sqlite"));
    db.host = ini.value(QStringLiteral("database/host"), db.host).toString().trimmed();
    // readPort works on quint16 while the field is an int, so the current port goes through a
    // local copy. The copy is written back unchanged when the key is absent.
    quint16 dbPort = quint16(db.port);
    if (!readPort(ini, QStringLiteral("database/port"), &dbPort, error))
        return false;
    db.port = dbPort;
    db.name = ini.value(QStringLiteral("database/name"), db.name).toString().trimmed();
    db.user = ini.value(QStringLiteral("database/user")).toString().trimmed();
    // The password is deliberately not trimmed, so leading and trailing spaces count as part of
    // it.
    db.password = ini.value(QStringLiteral("database/password")).toString();
    return true;
}

// The keys match those loadSettings reads, except server/greeting and the limits section, which
// are not written. Folders appear as the absolute paths loadSettings produced.
QString settingsText(const Settings& s)
{
    QString t;
    t += QStringLiteral("[server]\naddress=%1\nalbumport=%2\nhttpport=%3\n\n")
             .arg(s.address.toString())
             .arg(s.albumPort)
             .arg(s.httpPort);
    t += QStringLiteral("[site]\naddress=%1\nfolder=%2\n\n").arg(s.siteAddress, s.siteFolder);
    t += QStringLiteral("[storage]\nfolder=%1\n\n[data]\nfolder=%2\n\n").arg(s.storageFolder, s.dataFolder);
    t += QStringLiteral("[database]\ndriver=%1\n").arg(s.database.driver);
    // Any driver other than sqlite gets the server fields, including the password as stored.
    if (s.database.driver == QLatin1String("sqlite")) {
        t += QStringLiteral("file=%1\n").arg(s.database.file);
    } else {
        t += QStringLiteral("host=%1\nport=%2\nname=%3\nuser=%4\npassword=%5\n")
                 .arg(s.database.host)
                 .arg(s.database.port)
                 .arg(s.database.name, s.database.user, s.database.password);
    }
    return t;
}

} // namespace albumd
