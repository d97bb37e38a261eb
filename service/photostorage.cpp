#include "photostorage.h"

#include "names.h"

#include <QDir>
#include <QFileInfo>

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
    if (!isPhotoFileName(fileName))
        return {};
    const QString canonicalRoot = QFileInfo(root_).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return {};
    if (isAccountName(accountName)) {
        const QFileInfo folder(root_ + QLatin1Char('/') + accountName);
        const QString inAccount = accountName + QLatin1Char('/') + fileName;
        if (!folder.isSymLink() && isRegularFileInside(root_ + QLatin1Char('/') + inAccount, canonicalRoot))
            return inAccount;
    }
    if (isRegularFileInside(root_ + QLatin1Char('/') + fileName, canonicalRoot))
        return fileName;
    return {};
}

QString PhotoStorage::absolutePath(const QString& relativePath) const
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.size() > 2 || !isPhotoFileName(parts.last()) || (parts.size() == 2 && !isAccountName(parts.first())))
        return {};
    const QString canonicalRoot = QFileInfo(root_).canonicalFilePath();
    const QString path = root_ + QLatin1Char('/') + relativePath;
    if (canonicalRoot.isEmpty() || !isRegularFileInside(path, canonicalRoot))
        return {};
    return path;
}

} // namespace albumd
