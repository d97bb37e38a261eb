#include "photostorage.h"

#include "names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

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

QString PhotoStorage::locate(const QString& accountName, const QString& fileName) const
{
    // Both names are single path components without separators or "..",
    // and neither the folder nor the file may be a symbolic link, so the
    // path stays below the root without resolving it (one lstat each: this
    // runs for every photo a booth registers).
    if (!isPhotoFileName(fileName))
        return {};
    auto kind = [](const QString& path) {
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        return S_ISREG(st.st_mode) ? 1 : S_ISDIR(st.st_mode) ? 2 : 0;
    };
    if (isAccountName(accountName)) {
        const QString inAccount = accountName + QLatin1Char('/') + fileName;
        if (kind(root_ + QLatin1Char('/') + accountName) == 2
            && kind(root_ + QLatin1Char('/') + inAccount) == 1)
            return inAccount;
    }
    if (kind(root_ + QLatin1Char('/') + fileName) == 1)
        return fileName;
    return {};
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
