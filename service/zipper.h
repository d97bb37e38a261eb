#pragma once

// One ZIP archive in memory from files on disk (libzip). JPEG files are
// stored without recompression.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace albumd {

// entries: name in the archive, file to read. Empty on failure.
QByteArray zipFiles(const QList<QPair<QString, QString>>& entries, QString* error);

} // namespace albumd
