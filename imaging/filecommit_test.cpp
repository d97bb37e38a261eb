/*
 * Tests that a single file or a stream replaces its target only when complete, and that a group is
 * all-or-none when any rename fails. They also check that recovery after a child process dies
 * between renames leaves every file old or every one new. Failures are forced by swapping the
 * shared rename function, which the fixture resets after each test, or by forking a child that
 * exits inside the rename.
 */
#include "filecommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kf {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as the marker "<missing>", so it never matches expected
    // content the way an empty read might.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in this void helper returns only from put; the failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct FileCommitTest : ::testing::Test
{
    QTemporaryDir dir;
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Hidden entries are listed too, so staged ".name.new", kept ".name.old" and ".name.commit"
    // leftovers show up in the comparisons.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The rename function is static and used by every FileGroup, so an override left in place
    // would reach later tests.
    void TearDown() override { FileGroup::setRenameForTesting({}); }
};

TEST_F(FileCommitTest, CommitFileReplacesContentAndKeepsPermissions)
{
    put(at("a.bmp"), "old");
    QFile::setPermissions(at("a.bmp"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(commitFile(at("a.bmp"), "new"));
    EXPECT_EQ(readAll(at("a.bmp")), "new");
    // 0x7077 keeps the owner, group and other bits and drops the user bits, which Qt derives from
    // the running user.
    EXPECT_EQ(QFile::permissions(at("a.bmp")) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(entries(), QStringList {"a.bmp"});
}

TEST_F(FileCommitTest, FolderOrEmptyNameIsRefused)
{
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(commitFile(at("sub"), "x"));
    EXPECT_FALSE(commitFile(QString(), "x"));
    FileGroup group;
    group.add(at("a"), "1");
    group.add(at("sub"), "2");
    EXPECT_FALSE(group.commit());
    // The first file is staged before the folder is met; its staged copy is removed again, so
    // nothing stays.
    EXPECT_EQ(entries(), QStringList {});
}

// The n-th rename of a group fails: every file is as before the commit and
// no staged or kept copy stays behind.
TEST_F(FileCommitTest, GroupIsAllOrNoneWhenAnyRenameFails)
{
    // failing 0, 1, 2 makes the first, second or third rename fail; for 1, p.bmp is already
    // replaced and must come back from its kept copy.
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        put(at("p.bmp"), "photo");
        put(at("p.bmp.dat"), "clean");
        QFile::remove(at("p.bmp2.dat")); // the third file is new
        int calls = 0;
        FileGroup::setRenameForTesting([&](const QString& from, const QString& to) {
            if (calls++ == failing)
                return false;
            // QFile::rename will not overwrite an existing target, so the target is removed and
            // the rename tried again.
            return QFile::rename(from, to) || (QFile::remove(to) && QFile::rename(from, to));
        });
        FileGroup group;
        group.add(at("p.bmp"), "photo2");
        group.add(at("p.bmp.dat"), "clean2");
        group.add(at("p.bmp2.dat"), "placed2");
        QString error;
        EXPECT_FALSE(group.commit(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(at("p.bmp")), "photo");
        EXPECT_EQ(readAll(at("p.bmp.dat")), "clean");
        EXPECT_FALSE(QFileInfo::exists(at("p.bmp2.dat")));
        EXPECT_EQ(entries(), (QStringList {"p.bmp", "p.bmp.dat"}));
    }
}

TEST_F(FileCommitTest, GroupReplacesEveryFile)
{
    put(at("p.bmp"), "photo");
    FileGroup group;
    group.add(at("p.bmp"), "photo2");
    group.add(at("p.bmp.dat"), "clean2");
    ASSERT_TRUE(group.commit());
    EXPECT_EQ(readAll(at("p.bmp")), "photo2");
    EXPECT_EQ(readAll(at("p.bmp.dat")), "clean2");
    EXPECT_EQ(entries(), (QStringList {"p.bmp", "p.bmp.dat"}));
}

// A process killed part way through a group commit, after `renames` of its
// final renames: the next start's recovery leaves every file of the group
// old or every one new, and no hidden staging file.
TEST_F(FileCommitTest, RecoveryFinishesOrUndoesAGroupCutShortBetweenRenames)
{
    // renames 0 to 2 kill the child before that many renames have happened plus one; with 3 every
    // rename succeeds and the commit completes.
    for (int renames = 0; renames <= 3; ++renames) {
        SCOPED_TRACE(renames);
        QTemporaryDir run;
        const QString a = run.filePath("a.bmp"), b = run.filePath("a.bmp.dat"), c = run.filePath("a.bmp2.dat");
        put(a, "old a");
        put(b, "old b"); // c is new
        // The override exists only in the child, and _exit skips destructors, as a killed process
        // would, leaving the staged files and the record on disk.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int done = 0;
            FileGroup::setRenameForTesting([&](const QString& from, const QString& to) {
                if (done == renames)
                    ::_exit(0); // the process dies here
                ++done;
                return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
            });
            FileGroup group;
            // b is added first, so the record is named after it: ".a.bmp.dat.commit".
            group.add(b, "new b");
            group.add(a, "new a");
            group.add(c, "new c");
            group.commit();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        // Each death comes after the record is written as "forward", so replay renames the staged
        // files still present and the kept copies are removed afterwards.
        EXPECT_TRUE(recoverInterruptedCommits(run.path()));
        const QStringList left = QDir(run.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (readAll(a) == "new a") {
            EXPECT_EQ(readAll(b), "new b");
            EXPECT_EQ(readAll(c), "new c");
            EXPECT_EQ(left, QStringList({"a.bmp", "a.bmp.dat", "a.bmp2.dat"}));
        } else {
            EXPECT_EQ(readAll(a), "old a");
            EXPECT_EQ(readAll(b), "old b");
            EXPECT_EQ(left, QStringList({"a.bmp", "a.bmp.dat"}));
        }
        // A second start finds nothing more to do.
        EXPECT_TRUE(recoverInterruptedCommits(run.path()));
        EXPECT_EQ(QDir(run.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
    }
}

// A temporary file a replace left (linked, not yet renamed over its target)
// goes; names that only look like a commit's leftovers are the user's, and
// a record naming files outside its folder is not followed.
TEST_F(FileCommitTest, RecoveryRemovesOnlyCommitLeftovers)
{
    QDir(dir.path()).mkdir("run");
    const QString run = dir.filePath("run");
    put(at("victim"), "keep");
    // Both lines name paths with a slash, so replay skips them; the record is still removed
    // because skipped lines do not count as failures.
    put(run + "/.x.commit", "forward\n1\t../victim\n0\t/etc/passwd\n");
    put(run + "/.hidden", "keep");
    EXPECT_TRUE(recoverInterruptedCommits(run));
    EXPECT_EQ(readAll(at("victim")), "keep");
    EXPECT_EQ(readAll(run + "/.hidden"), "keep");
    EXPECT_FALSE(QFileInfo::exists(run + "/.x.commit"));
    put(run + "/a.bmp", "a");
    // Six letters and digits after a dot, beside an existing "a.bmp": taken as an unfinished
    // replace. "notes.backup" matches too, but no file "notes" exists, so it stays.
    put(run + "/a.bmp.Xy12Ab", "new a");
    put(run + "/notes.backup", "keep");
    put(run + "/a.bmp.dat", "keep");
    EXPECT_TRUE(recoverInterruptedCommits(run));
    EXPECT_EQ(QDir(run).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({".hidden", "a.bmp", "a.bmp.dat", "notes.backup"}));
}

// A stream shows nothing at its path until it is committed, and leaves the
// older file as it was however it ends uncommitted.
TEST_F(FileCommitTest, StreamReplacesTheFileOnlyWhenCommitted)
{
    enum class End { Commit, Cancel, Destroy, FailedWrite };
    for (const End end : {End::Commit, End::Cancel, End::Destroy, End::FailedWrite}) {
        SCOPED_TRACE(static_cast<int>(end));
        put(at("setup"), "older and longer");
        {
            CommitStream stream(at("setup"));
            ASSERT_TRUE(stream.open());
            ASSERT_TRUE(stream.write("new "));
            ASSERT_TRUE(stream.write("bytes"));
            // 4 bytes plus 5 bytes.
            EXPECT_EQ(stream.size(), 9);
            EXPECT_EQ(readAll(at("setup")), "older and longer") << "untouched while written";
            if (end == End::Commit) {
                EXPECT_TRUE(stream.commit());
                EXPECT_FALSE(stream.isOpen());
            } else if (end == End::Cancel) {
                stream.cancel();
                EXPECT_FALSE(stream.commit()) << "nothing left to commit";
            } else if (end == End::FailedWrite) {
                // Cancelling first makes the write fail as not open, the way a write failure
                // cancels the stream.
                stream.cancel();
                QString error;
                EXPECT_FALSE(stream.write("more", &error));
                EXPECT_FALSE(error.isEmpty());
            }
        }
        EXPECT_EQ(readAll(at("setup")), end == End::Commit ? "new bytes" : "older and longer");
        EXPECT_EQ(entries(), QStringList {"setup"}) << "no temporary file stays";
    }
}

TEST_F(FileCommitTest, StreamThatCannotStartTouchesNothing)
{
    QDir(dir.path()).mkdir("sub");
    // A folder, a file in a missing folder and an empty name all fail to open, and write and
    // commit then report the stream not open.
    for (const QString& path : {at("sub"), at("missing/setup"), QString()}) {
        CommitStream stream(path);
        QString error;
        EXPECT_FALSE(stream.open(&error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(stream.write("x"));
        EXPECT_FALSE(stream.commit());
    }
    EXPECT_EQ(entries(), QStringList {});
    EXPECT_TRUE(QFileInfo(at("sub")).isDir());
}

} // namespace
} // namespace kf
