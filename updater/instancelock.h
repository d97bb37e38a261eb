// One Renovo at a time per user: an advisory lock on a file in a folder
// that only the user can write to, held for the life of the process. The
// kernel drops it when the process ends, however it ends, so no stale lock
// is left.
#pragma once

#include <QString>

namespace renovo {

class InstanceLock {
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another holds
    // it or the file cannot be opened.
    bool tryLock();

    // <folder>/Renovo.lock in the first private folder of: the user's
    // runtime folder ($XDG_RUNTIME_DIR), <cache home>/kinfolio (made when
    // missing; ~/.cache/kinfolio), <temporary folder>/kinfolio-<uid> (made
    // when missing). Empty when none of them is private.
    static QString defaultPath();

    // True when folder is a folder (not a symbolic link) owned by the user
    // and closed to everyone else (no group or other permissions). With
    // create, a missing folder is made so (its parent must exist).
    static bool isPrivateFolder(const QString& folder, bool create = false);

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace renovo
