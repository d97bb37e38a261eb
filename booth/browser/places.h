#pragma once

// The places a customer's pictures can be on this machine, for the drive
// list: the file-system root, the home folder and every mounted volume
// (USB sticks and card readers under /media or /run/media included).

#include <QList>
#include <QString>

namespace kf::browser {

struct Place {
    QString root; // absolute path
    QString label; // readable name shown in the list
};

// The places of this machine, root first, then home, then the volumes.
QList<Place> machinePlaces();

// Builds the list from the given mounts (root path, volume name), leaving
// out system mounts (/proc, /sys, /dev, /run except /run/media, /boot,
// /snap) and duplicates.
QList<Place> placesFrom(const QString& home, const QList<Place>& mounts);

// The place holding path: the one with the longest root that contains it.
int placeOf(const QList<Place>& places, const QString& path);

} // namespace kf::browser
