#include "filecommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kf {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct FileCommitTest : ::testing::Test
{
    QTemporaryDir dir;
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    void TearDown() override { FileGroup::setRenameForTesting({}); }
};

TEST_F(FileCommitTest, CommitFileReplacesContentAndKeepsPermissions)
{
    put(at("a.bmp"), "old");
    QFile::setPermissions(at("a.bmp"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(commitFile(at("a.bmp"), "new"));
    EXPECT_EQ(readAll(at("a.bmp")), "new");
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
    EXPECT_EQ(entries(), QStringList {});
}

// The n-th rename of a group fails: every file is as before the commit and
// no staged or kept copy stays behind.
TEST_F(FileCommitTest, GroupIsAllOrNoneWhenAnyRenameFails)
{
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        put(at("p.bmp"), "photo");
        put(at("p.bmp.dat"), "clean");
        QFile::remove(at("p.bmp2.dat")); // the third file is new
        int calls = 0;
        FileGroup::setRenameForTesting([&](const QString& from, const QString& to) {
            if (calls++ == failing)
                return false;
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
            EXPECT_EQ(stream.size(), 9);
            EXPECT_EQ(readAll(at("setup")), "older and longer") << "untouched while written";
            if (end == End::Commit) {
                EXPECT_TRUE(stream.commit());
                EXPECT_FALSE(stream.isOpen());
            } else if (end == End::Cancel) {
                stream.cancel();
                EXPECT_FALSE(stream.commit()) << "nothing left to commit";
            } else if (end == End::FailedWrite) {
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
