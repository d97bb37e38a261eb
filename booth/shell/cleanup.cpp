/*
 * Removes what a booth run leaves behind. Three groups of calls do the work: the two shutdown
 * clean-ups, the start-up repair and the building blocks they share. The clean-ups combine
 * deleting sidecars by name pattern, removing the upload folder with or without its read-only
 * files, and removing the run folder once it is empty. recoverRunFolders runs at start, before any
 * folder is read. It first lets recoverInterruptedCommits repair each folder below PhotoSaved,
 * then deletes grab files and the copies of a photo that no longer exists.
 */
#include "cleanup.h"
#include "filecommit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kf {

QStringList colourBackupPatterns()
{
    return {QStringLiteral("*.bmp1.dat"), QStringLiteral("*.jpg1.dat")};
}

QStringList placedCopyPatterns()
{
    return {QStringLiteral("*.bmp2.dat"), QStringLiteral("*.jpg2.dat")};
}

void deleteMatching(const QString& folder, const QStringList& patterns)
{
    // An empty folder name is ignored, so a run whose photo folder could not be created cleans up
    // nothing here.
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    // Patterns match without regard to case, as every name below the
    // application folder does.
    const QStringList names = dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

void removeUploadFolder(const QString& uploadFolder, bool force)
{
    // A missing path, or one that is not a folder, is left alone.
    if (uploadFolder.isEmpty() || !QFileInfo(uploadFolder).isDir())
        return;
    if (force) {
        QDir(uploadFolder).removeRecursively();
        return;
    }
    // Deepest entries first, so each folder is empty when its turn comes.
    QDirIterator it(uploadFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    QStringList folders;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Symbolic links are deleted as links and never descended into or kept. This holds even
        // when their target is read-only.
        if (info.isDir() && !info.isSymLink())
            folders.prepend(info.filePath());
        else if ((info.permissions() & QFile::WriteOwner)
            || info.isSymLink()) // read-only = no owner write bit
            QFile::remove(info.filePath());
    }
    // rmdir fails on a folder that still holds a read-only file, so such folders and their parents
    // stay without any error.
    for (const QString& f : folders)
        QDir().rmdir(f);
    QDir().rmdir(uploadFolder);
}

void removeIfEmpty(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir().rmdir(folder);
}

void exitButtonCleanup(const QString& shootFolder, const QString& uploadFolder)
{
    // Colour backups go before the upload folder and placed copies after it; force also removes
    // read-only upload files.
    deleteMatching(shootFolder, colourBackupPatterns());
    removeUploadFolder(uploadFolder, true);
    deleteMatching(shootFolder, placedCopyPatterns());
}

void closeCleanup(const QString& shootFolder, const QString& uploadFolder)
{
    removeUploadFolder(uploadFolder, false);
    deleteMatching(shootFolder, colourBackupPatterns());
    deleteMatching(shootFolder, placedCopyPatterns());
    // Runs last, so the folder is removed only when the earlier deletions leave it empty. A run
    // that kept any photo keeps its folder.
    removeIfEmpty(shootFolder);
}

void recoverRunFolders(const QString& photoSaved, const QString& uploadFolder)
{
    if (photoSaved.isEmpty() || !QFileInfo(photoSaved).isDir())
        return;
    // Compared as absolute paths, so the upload folder is still repaired by
    // recoverInterruptedCommits but skipped by the orphan check.
    const QString upload = QFileInfo(uploadFolder).absoluteFilePath();
    const QFileInfoList folders
        = QDir(photoSaved).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders) {
        const QString path = folder.absoluteFilePath();
        // A failed repair is only logged; the folder is still checked for grabs and orphans.
        if (!recoverInterruptedCommits(path))
            qWarning("start: %s could not be fully repaired", qPrintable(path));
        if (path == upload)
            continue;
        const QDir dir(path);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const bool grab = name.endsWith(QLatin1String(".grab"), Qt::CaseInsensitive);
            bool orphan = false;
            if (name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) {
                // photo + ".dat" (clean copy), photo + "1.dat" (colour
                // backup) or photo + "2.dat" (placed copy)
                const QString stem = name.chopped(4);
                // Example: for a.jpg1.dat the stem is a.jpg1, which does not exist. Because it
                // ends in 1, a.jpg is checked instead, and the file is an orphan only when a.jpg
                // is missing too. For a.jpg.dat only a.jpg is checked.
                orphan = !QFileInfo(dir.filePath(stem)).isFile();
                if (orphan && (stem.endsWith(QLatin1Char('1')) || stem.endsWith(QLatin1Char('2'))))
                    orphan = !QFileInfo(dir.filePath(stem.chopped(1))).isFile();
            }
            // A .dat file whose photo exists stays, and so does every file that is neither .grab
            // nor .dat.
            if (grab || orphan) {
                qWarning("start: removing %s, left by a run that ended abruptly", qPrintable(dir.filePath(name)));
                QFile::remove(dir.filePath(name));
            }
        }
    }
}

} // namespace kf
