#pragma once

// Which files of a folder are pictures, in which order, and what their
// upload copies are called.

#include <QString>
#include <QStringList>

namespace kf::browser {

// True for names ending in .bmp, .jpg or .jpeg in any letter case
// (a camera card's IMG_0001.JPG is a picture).
bool isPictureName(const QString& name);

// The picture files of folder (not its subfolders, no hidden files), in
// natural order without regard to case: Photo2 before Photo10. This order
// defines the pictures' indices. Empty for a missing or unreadable folder.
QStringList listPictures(const QString& folder);

// Natural order without regard to case: runs of digits compare by value
// (Photo2 < Photo10), the rest ignoring case; names equal in that order are
// ordered by their code points.
bool naturalLess(const QString& a, const QString& b);

// The text F@B that identifies a picture's upload copy: F is the last
// component of the picture's folder (empty for "/"), B its file name without
// the extension. a.jpg and a.bmp of one folder share it.
QString copyKey(const QString& picturePath);

// The copy's full path: uploadFolder/F@B.bmp.
QString copyPath(const QString& uploadFolder, const QString& picturePath);

// The key of a copy's path (its file name without ".bmp").
QString keyOfCopy(const QString& copyPath);

// folder joined with name, with no doubled separator at a root ("/").
QString joinPath(const QString& folder, const QString& name);

// Bytes held by the files below folder (0 when it does not exist).
qint64 folderSize(const QString& folder);

} // namespace kf::browser
