/*
 * Keeps one updater per user by holding an advisory lock: tryLock opens, or creates, the lock file
 * and takes a non-blocking exclusive flock, keeping the descriptor until the destructor closes it.
 * defaultPath chooses the lock file's folder by trying the runtime folder, then a folder under the
 * cache home, then a uid-named folder under the temporary folder, taking the first one that
 * isPrivateFolder accepts. A folder is accepted only if it is a real directory owned by the
 * effective user with no group or other permission bits.
 */
#include "instancelock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace renovo {

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path))
{
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InstanceLock::tryLock()
{
    // A second call while the lock is held succeeds without opening the file again.
    if (m_fd >= 0)
        return true;
    // Close-on-exec: the setup program started later must not inherit the lock.
    if (m_path.isEmpty())
        return false;
    // O_NOFOLLOW refuses a symbolic link placed at the lock path; the mode 0600 only applies when
    // the file is created.
    const int fd
        = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held by another process fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool InstanceLock::isPrivateFolder(const QString& folder, bool create)
{
    if (folder.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(folder);
    // EEXIST is accepted because an existing folder is then judged by the same lstat checks as a
    // new one.
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st { };
    // lstat rather than stat, so a link to a private folder is refused; the 077 mask covers every
    // group and other bit, so mode 0704 already fails.
    return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

QString InstanceLock::defaultPath()
{
    // A folder others can write to would let another user make the lock
    // file beforehand (or hold a lock on it) and so stop every update.
    const QString lockName = QStringLiteral("Renovo.lock");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without create: the runtime folder is used only if it already exists and is private.
    if (isPrivateFolder(runtime))
        return QDir(runtime).filePath(lockName);
    const QString cacheHome = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // mkpath makes the cache home itself, because isPrivateFolder creates only the last level of a
    // path.
    if (!cacheHome.isEmpty() && QDir().mkpath(cacheHome)) {
        const QString own = QDir(cacheHome).filePath(QStringLiteral("kinfolio"));
        if (isPrivateFolder(own, true))
            return QDir(own).filePath(lockName);
    }
    // The uid in the name keeps users apart in the shared temporary folder; a folder of that name
    // held by someone else fails the owner check, and the result is then empty.
    const QString temporary = QDir(QDir::tempPath()).filePath(QStringLiteral("kinfolio-%1").arg(::geteuid()));
    if (isPrivateFolder(temporary, true))
        return QDir(temporary).filePath(lockName);
    return {};
}

} // namespace renovo
