/*
 * Builds the drive list: root and home first, then each mount that is neither a system path nor
 * already listed, and resolves a path to its place by the longest containing root.
 */
#include "places.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace kf::browser {
namespace {

bool under(const QString& path, const QString& root)
{
    // Containment is by whole components: /media/usb contains /media/usb/a but not /media/usb2;
    // "/" contains every absolute path.
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

bool systemMount(const QString& root)
{
    // Tested before the list because /run is on it; removable media mounted under /run/media would
    // otherwise be dropped.
    if (under(root, QStringLiteral("/run/media")))
        return false;
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib", "/tmp"}) {
        if (under(root, QString::fromLatin1(system)))
            return true;
    }
    return false;
}

} // namespace

QList<Place> placesFrom(const QString& home, const QList<Place>& mounts)
{
    QList<Place> places;
    places.append({QStringLiteral("/"), QStringLiteral("根目录 (/)")});
    if (!home.isEmpty() && home != QLatin1String("/"))
        places.append({home, QStringLiteral("主文件夹 (%1)").arg(home)});
    for (const Place& m : mounts) {
        if (m.root.isEmpty() || m.root == QLatin1String("/") || systemMount(m.root))
            continue;
        // A mount whose root equals one already listed, home included, is skipped.
        bool seen = false;
        for (const Place& p : std::as_const(places))
            seen = seen || p.root == m.root;
        if (seen)
            continue;
        // Without a volume name the label falls back to the root's last component: /media/usb
        // gives "usb".
        const QString name = m.label.isEmpty() ? QFileInfo(m.root).fileName() : m.label;
        places.append({m.root, QStringLiteral("%1 (%2)").arg(name, m.root)});
    }
    return places;
}

QList<Place> machinePlaces()
{
    QList<Place> mounts;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (s.isValid() && s.isReady())
            mounts.append({s.rootPath(), s.name()});
    }
    return placesFrom(QDir::homePath(), mounts);
}

int placeOf(const QList<Place>& places, const QString& path)
{
    // /media/usb/DCIM lies under both / and /media/usb; the longer root wins. -1 when no root
    // contains the path.
    int best = -1;
    for (int i = 0; i < places.size(); ++i) {
        if (under(path, places.at(i).root)
            && (best < 0 || places.at(i).root.size() > places.at(best).root.size()))
            best = i;
    }
    return best;
}

} // namespace kf::browser
