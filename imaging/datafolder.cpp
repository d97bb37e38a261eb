/*
 * Chooses the folder the booth writes below: the program's own folder when the effective user can
 * create files in it, otherwise the per-user folder beneath the XDG data home.
 */
#include "datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>

namespace kf {

QString userDataFolder()
{
    // GenericDataLocation follows XDG_DATA_HOME and falls back to ~/.local/share.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kinfolio"));
}

bool isWritableFolder(const QString& folder)
{
    // AT_EACCESS checks with the effective user ids, and creating a file needs both write and
    // search permission on the folder.
    return QFileInfo(folder).isDir()
        && ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

QString dataFolderFor(const QString& appFolder, const WritableTest& writable)
{
    const bool canWrite = writable ? writable(appFolder) : isWritableFolder(appFolder);
    return canWrite ? appFolder : userDataFolder();
}

} // namespace kf
