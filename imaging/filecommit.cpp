#include "filecommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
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

namespace {

// The record of a group commit under way, beside its first file: the state
// ("forward" while the renames run, "back" while a failed one is undone)
// and one line a file: 1 when the file existed before, a tab, its name
// relative to the record's folder.
constexpr char kForward[] = "forward";
constexpr char kBack[] = "back";

QString recordName(const QString& firstPath)
{
    return besideName(firstPath, ".commit");
}

QByteArray recordText(const char* state, const std::vector<QString>& paths, const std::vector<QString>& backups,
    const QDir& folder)
{
    QByteArray text = QByteArray(state) + '\n';
    for (std::size_t i = 0; i < paths.size(); ++i)
        text += (backups[i].isEmpty() ? "0\t" : "1\t") + QFile::encodeName(folder.relativeFilePath(paths[i])) + '\n';
    return text;
}

bool hiddenStage(const QString& name, QString* target, QString* suffix)
{
    for (const char* s : {".new", ".old", ".commit"}) {
        const QLatin1String sfx(s);
        if (name.size() > sfx.size() + 1 && name.startsWith(QLatin1Char('.')) && name.endsWith(sfx)) {
            *target = name.mid(1, name.size() - 1 - sfx.size());
            *suffix = sfx;
            return true;
        }
    }
    return false;
}

// Finishes or undoes the group of one record; true when every file is put right.
bool replayRecord(const QDir& folder, const QString& record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("recovery: cannot read %s", qPrintable(record));
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    const QByteArray state = lines.value(0).trimmed();
    const bool forward = state == kForward;
    if (!forward && state != kBack) {
        qWarning("recovery: %s is no commit record; left alone", qPrintable(record));
        return false;
    }
    bool ok = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        const QString name = QFile::decodeName(line.mid(tab + 1));
        // Only files of this folder: a damaged or foreign record may name
        // anything.
        if (tab != 1 || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
            || name == QLatin1String(".")) {
            qWarning("recovery: %s names %s; not followed", qPrintable(record), line.constData());
            continue;
        }
        const bool existed = line[0] == '1';
        const QString path = folder.filePath(name);
        const QString staged = besideName(path, ".new");
        const QString backup = besideName(path, ".old");
        if (forward) {
            // Staged files still there were not renamed yet; the others were.
            if (QFileInfo::exists(staged) && !plainRename(staged, path)) {
                qWarning("recovery: cannot finish %s: %s", qPrintable(path), qPrintable(qt_error_string(errno)));
                ok = false;
            }
        } else if (existed) {
            if (QFileInfo::exists(backup) && !plainRename(backup, path)) {
                qWarning("recovery: cannot restore %s: %s", qPrintable(path), qPrintable(qt_error_string(errno)));
                ok = false;
            }
        } else {
            QFile::remove(path);
        }
    }
    if (ok) {
        syncFolderOf(record);
        QFile::remove(record);
    }
    return ok;
}

} // namespace

bool recoverInterruptedCommits(const QString& folderPath)
{
    const QDir folder(folderPath);
    if (folderPath.isEmpty() || !folder.exists())
        return true;
    bool ok = true;
    const QStringList hidden = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : hidden) {
        QString target, suffix;
        if (hiddenStage(name, &target, &suffix) && suffix == QLatin1String(".commit"))
            ok = replayRecord(folder, folder.filePath(name)) && ok;
    }
    if (!ok)
        return false; // the staged and kept files are still needed
    // A replace links its complete temporary file as "<name>.XXXXXX" beside
    // the existing file and renames it over; a death between the two leaves
    // that name, while the old file is still whole.
    static const QRegularExpression replaceTemporary(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QRegularExpressionMatch m = replaceTemporary.match(name);
        if (m.hasMatch() && QFileInfo(folder.filePath(m.captured(1))).isFile()
            && !QFileInfo(folder.filePath(name)).isSymLink()) {
            qWarning("recovery: removing the unfinished replace %s", qPrintable(folder.filePath(name)));
            QFile::remove(folder.filePath(name));
        }
    }
    // Without a record a staged file is from a commit that had not begun its
    // renames, and a kept one from a commit that had not begun them or had
    // finished: the file itself is right either way.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        QString target, suffix;
        if (hiddenStage(name, &target, &suffix) && suffix != QLatin1String(".commit")
            && !target.isEmpty())
            QFile::remove(folder.filePath(name));
    }
    return ok;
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
    QSet<QString> folders;
    std::vector<QString> oneFilePerFolder;
    for (const Entry& e : files_) {
        const QString folder = QFileInfo(e.path).absolutePath();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            oneFilePerFolder.push_back(e.path);
        }
    }
    const auto syncFolders = [&] {
        for (const QString& path : oneFilePerFolder)
            syncFolderOf(path);
    };
    syncFolders(); // the staged names on disk before the record points at them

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

    // 3. The record of the group, so that a process dying during the renames
    // leaves enough for recoverInterruptedCommits to finish them.
    std::vector<QString> paths;
    for (const Entry& e : files_)
        paths.push_back(e.path);
    const QString record = recordName(files_[0].path);
    const QDir recordFolder = QFileInfo(record).absoluteDir();
    if (!writeThroughSaveFile(record, recordText(kForward, paths, backups, recordFolder), error)) {
        dropStaged();
        dropBackups();
        return false;
    }
    syncFolderOf(record);

    // 4. The renames; a failure puts back what the earlier ones replaced.
    RenameFunction& rename = renameFunction();
    for (std::size_t i = 0; i < n; ++i) {
        if (rename(staged[i], files_[i].path))
            continue;
        const int renameError = errno;
        setError(error, QStringLiteral("cannot replace %1: %2").arg(files_[i].path, qt_error_string(renameError)));
        // A death while undoing must undo, not finish, the group.
        if (writeThroughSaveFile(record, recordText(kBack, paths, backups, recordFolder), nullptr))
            syncFolderOf(record);
        for (std::size_t j = 0; j < i; ++j) {
            if (backups[j].isEmpty())
                QFile::remove(files_[j].path);
            else if (plainRename(backups[j], files_[j].path))
                backups[j].clear();
        }
        syncFolders();
        QFile::remove(record);
        for (std::size_t j = i; j < n; ++j)
            QFile::remove(staged[j]);
        dropBackups();
        return false;
    }

    syncFolders();
    QFile::remove(record);
    dropBackups();
    return true;
}

} // namespace kf
