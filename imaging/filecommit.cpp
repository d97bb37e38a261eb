#include "filecommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kf {
namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool plainRename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

FileGroup::RenameFunction& renameFunction()
{
    static FileGroup::RenameFunction rename = plainRename;
    return rename;
}

// A hidden name beside path for one stage of a group commit.
QString besideName(const QString& path, const char* suffix)
{
    const QFileInfo info(path);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(suffix));
}

bool writeThroughSaveFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name given"));
        return false;
    }
    if (QFileInfo(path).isDir()) {
        setError(error, QStringLiteral("cannot write %1: it is a folder").arg(path));
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) { // commit syncs the data to disk
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

// A second name for the file at path that keeps its content while path is
// replaced: a hard link where the file system has them, a copy elsewhere.
bool keepOld(const QString& path, const QString& backup)
{
    QFile::remove(backup);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) == 0)
        return true;
    return QFile::copy(path, backup);
}

} // namespace

bool syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool commitFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!writeThroughSaveFile(path, bytes, error))
        return false;
    syncFolderOf(path);
    return true;
}

CommitStream::CommitStream(QString path)
    : path_(std::move(path))
{
}

CommitStream::~CommitStream()
{
    cancel();
}

bool CommitStream::open(QString* error)
{
    cancel();
    written_ = 0;
    if (path_.isEmpty() || QFileInfo(path_).isDir()) {
        setError(error, QStringLiteral("cannot write %1").arg(path_));
        return false;
    }
    auto file = std::make_unique<QSaveFile>(path_);
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path_, file->errorString()));
        return false;
    }
    file_ = std::move(file);
    return true;
}

bool CommitStream::write(const QByteArray& bytes, QString* error)
{
    if (!file_) {
        setError(error, QStringLiteral("cannot write %1: not open").arg(path_));
        return false;
    }
    if (file_->write(bytes) != bytes.size()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path_, file_->errorString()));
        cancel();
        return false;
    }
    written_ += bytes.size();
    return true;
}

bool CommitStream::commit(QString* error)
{
    if (!file_) {
        setError(error, QStringLiteral("cannot write %1: not open").arg(path_));
        return false;
    }
    const std::unique_ptr<QSaveFile> file = std::move(file_);
    if (!file->commit()) { // flushes the data to disk before the rename
        setError(error, QStringLiteral("cannot replace %1: %2").arg(path_, file->errorString()));
        return false;
    }
    syncFolderOf(path_);
    return true;
}

void CommitStream::cancel()
{
    if (file_) {
        file_->cancelWriting();
        file_.reset(); // QSaveFile removes its temporary file
    }
}

void FileGroup::add(QString path, QByteArray bytes)
{
    files_.push_back(Entry {std::move(path), std::move(bytes)});
}

void FileGroup::setRenameForTesting(RenameFunction rename)
{
    renameFunction() = rename ? std::move(rename) : RenameFunction(plainRename);
}

bool FileGroup::commit(QString* error)
{
    const std::size_t n = files_.size();
    if (n == 0)
        return true;
    if (n == 1)
        return commitFile(files_[0].path, files_[0].bytes, error);

    std::vector<QString> staged;
    std::vector<QString> backups(n); // empty: the target did not exist
    const auto dropStaged = [&] {
        for (const QString& s : staged)
            QFile::remove(s);
    };
    const auto dropBackups = [&] {
        for (const QString& b : backups)
            if (!b.isEmpty())
                QFile::remove(b);
    };

    // 1. Every new content complete and on disk under a hidden name.
    for (const Entry& e : files_) {
        if (e.path.isEmpty() || QFileInfo(e.path).isDir()) {
            setError(error, QStringLiteral("cannot write %1").arg(e.path));
            dropStaged();
            return false;
        }
        const QString stage = besideName(e.path, ".new");
        if (!writeThroughSaveFile(stage, e.bytes, error)) {
            dropStaged();
            return false;
        }
        staged.push_back(stage);
        if (QFileInfo::exists(e.path))
            QFile::setPermissions(stage, QFile::permissions(e.path));
    }

    // 2. The old contents kept under a second name, so they can come back.
    for (std::size_t i = 0; i < n; ++i) {
        const QString& path = files_[i].path;
        if (!QFileInfo::exists(path))
            continue;
        const QString backup = besideName(path, ".old");
        if (!keepOld(path, backup)) {
            setError(error, QStringLiteral("cannot keep the old %1").arg(path));
            dropStaged();
            dropBackups();
            return false;
        }
        backups[i] = backup;
    }

    // 3. The renames; a failure puts back what the earlier ones replaced.
    RenameFunction& rename = renameFunction();
    for (std::size_t i = 0; i < n; ++i) {
        if (rename(staged[i], files_[i].path))
            continue;
        setError(error, QStringLiteral("cannot replace %1: %2").arg(files_[i].path, qt_error_string(errno)));
        for (std::size_t j = 0; j < i; ++j) {
            if (backups[j].isEmpty())
                QFile::remove(files_[j].path);
            else if (plainRename(backups[j], files_[j].path))
                backups[j].clear();
        }
        for (std::size_t j = i; j < n; ++j)
            QFile::remove(staged[j]);
        dropBackups();
        return false;
    }

    QSet<QString> folders;
    for (const Entry& e : files_) {
        const QString folder = QFileInfo(e.path).absolutePath();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            syncFolderOf(e.path);
        }
    }
    dropBackups();
    return true;
}

} // namespace kf
