#pragma once

// Where a program of the booth writes its files. An installation in a
// folder the user can write to (a booth unpacked in the user's own folder)
// keeps everything below the program's folder. An installation the user
// cannot write to (a package below /usr or /opt) writes below a per-user
// data folder instead, laid out as below the program's folder: PhotoSaved/,
// data/, download/.

#include <QString>
#include <functional>

namespace kf {

// $XDG_DATA_HOME/kinfolio, or ~/.local/share/kinfolio. Not created here.
QString userDataFolder();

// appFolder when the running user may create files in it, else
// userDataFolder(). The writable test may be replaced (tests run as root).
using WritableTest = std::function<bool(const QString& folder)>;
QString dataFolderFor(const QString& appFolder, const WritableTest& writable = {});

// True when the effective user may create files in folder.
bool isWritableFolder(const QString& folder);

} // namespace kf
