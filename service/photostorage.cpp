#include "photostorage.h"

#include "names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace albumd {

namespace {

bool isRegularFileInside(const QString& path, const QString& root)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    const QString canonical = info.canonicalFilePath();
    return canonical.startsWith(root + QLatin1Char('/'));
}

} // namespace

PhotoStorage::PhotoStorage(const QString& root)
    : root_(QDir::cleanPath(QDir(root).absolutePath()))
{
    if (QFileInfo(root_).exists())
        root_ = QFileInfo(root_).canonicalFilePath();
}

bool PhotoStorage::ensureAccountFolder(const QString& accountName) const
{
    if (!isAccountName(accountName))
        return false;
    QDir dir(root_);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    const QFileInfo folder(dir.filePath(accountName));
    if (folder.isSymLink())
        return false;
    return folder.isDir() || dir.mkdir(accountName);
}

QStringList PhotoStorage::locate(const QString& accountName, const QStringList& fileNames) const
{
    // Both names are single path components without separators or "..",
    // the account's folder is opened without following a symbolic link, and
    // a file counts only when it is a regular file itself, so the path stays
    // below the root without resolving it. One stat a file, relative to its
    // folder: this runs for every photo a booth registers.
    QStringList found;
    found.resize(fileNames.size());
    const int root = ::open(QFile::encodeName(root_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return found;
    const int account = isAccountName(accountName)
        ? ::openat(
            root, QFile::encodeName(accountName).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
        : -1;
    auto isFile = [](int folder, const QByteArray& name) {
        struct stat st;
        return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    };
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        const QString& name = fileNames[i];
        if (!isPhotoFileName(name))
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        if (account >= 0 && isFile(account, encoded))
            found[i] = accountName + QLatin1Char('/') + name;
        else if (isFile(root, encoded))
            found[i] = name;
    }
    if (account >= 0)
        ::close(account);
    ::close(root);
    return found;
}

QString PhotoStorage::absolutePath(const QString& relativePath) const
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.size() > 2 || !isPhotoFileName(parts.last())
        || (parts.size() == 2 && !isAccountName(parts.first())))
        return {};
    const QString canonicalRoot = QFileInfo(root_).canonicalFilePath();
    const QString path = root_ + QLatin1Char('/') + relativePath;
    if (canonicalRoot.isEmpty() || !isRegularFileInside(path, canonicalRoot))
        return {};
    return path;
}

} // namespace albumd
