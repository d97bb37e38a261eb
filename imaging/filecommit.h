#pragma once

// Committing files to disk: the one way every program of the booth writes a
// file that must survive. A file is written through QSaveFile (a temporary
// file beside the target, flushed to disk, renamed over the target only when
// complete), so a reader sees the old file or the new one, never a part, and
// a failed write leaves the old file as it was. A group of files (a photo
// with its copies) is committed all-or-none.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSaveFile;

namespace kf {

// Writes bytes to path. False (path untouched, *error set when given) when
// the file cannot be written completely. An existing file keeps its
// permissions; a new one is rw-r--r--. Never opens the existing file for
// writing: a folder that lets no new file be made fails the commit.
bool commitFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Files replaced together: either every one holds its new content, or every
// one is as it was before the commit (a file that did not exist does not
// exist afterwards). The paths must differ.
class FileGroup
{
public:
    void add(QString path, QByteArray bytes);
    bool isEmpty() const { return files_.empty(); }

    // Commits the group; false (nothing changed) when any file fails.
    bool commit(QString* error = nullptr);

    // Tests replace the final renames to make one of them fail. The
    // function returns true when the rename succeeded.
    using RenameFunction = std::function<bool(const QString& from, const QString& to)>;
    static void setRenameForTesting(RenameFunction rename);

private:
    struct Entry
    {
        QString path;
        QByteArray bytes;
    };
    std::vector<Entry> files_;
};

// A file written piece by piece (a download) and committed like commitFile:
// the pieces go to a temporary file beside path; commit() flushes it, renames
// it over path and syncs the folder. Until then path is untouched, and a
// stream that is cancelled, fails or is destroyed uncommitted leaves no
// temporary file behind.
class CommitStream
{
public:
    explicit CommitStream(QString path);
    ~CommitStream();
    CommitStream(const CommitStream&) = delete;
    CommitStream& operator=(const CommitStream&) = delete;

    const QString& path() const { return path_; }
    bool isOpen() const { return file_ != nullptr; }
    qint64 size() const { return written_; }

    // Starts the temporary file; false (*error set) when it cannot be made.
    bool open(QString* error = nullptr);
    // Appends bytes; false (*error set, the stream cancelled) when they
    // cannot all be written.
    bool write(const QByteArray& bytes, QString* error = nullptr);
    // Replaces path with what was written; false (path untouched, *error
    // set) when that fails. The stream is closed either way.
    bool commit(QString* error = nullptr);
    // Drops what was written; path stays as it was.
    void cancel();

private:
    QString path_;
    std::unique_ptr<QSaveFile> file_;
    qint64 written_ = 0;
};

// Puts right what a process that died during a FileGroup commit left in
// folder: a group whose renames had begun is finished from its staged
// files (they were complete and on disk before the first rename), one cut
// short before them or while undoing a failed rename is undone, and the
// hidden staging files (".name.new", ".name.old", ".name.commit") go. Run
// it at start, before anything reads or writes the folder's files. False
// when something could not be put right (logged).
bool recoverInterruptedCommits(const QString& folder);

// Flushes the folder entry of path's folder to disk, so that a rename into
// it survives a power cut. False when the folder cannot be synced.
bool syncFolderOf(const QString& path);

} // namespace kf
