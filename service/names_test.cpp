/*
 * Unit tests for the name rules and for PhotoStorage's lookups. A table drives account names
 * across both edges of the 28-character limit, through separators, dot names and a character
 * outside GBK. Album, album-password and photo-file names are checked with single cases. The
 * storage test builds a real folder tree in temporary directories, plants a symbolic link to a
 * file outside the root and a linked account folder, and expects locate() and absolutePath() to
 * ignore both.
 */
#include "names.h"
#include "photostorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace albumd;

TEST(Names, AccountNames)
{
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"alice", true}, {"张三", true}, {"o'brien;--", true}, {"", false}, {".", false}, {"..", false},
        {"../etc", false}, {"a/b", false}, {"a\\b", false}, {"a:b", false}, {"a b", false}, {"a=b", false},
        {"a\tb", false}, {"abcdefghijklmnopqrstuvwxyz12", true}, {"abcdefghijklmnopqrstuvwxyz123", false},
        {"\xf0\x9f\x98\x80", false}, // not in GBK
    };
    // The raw name is printed with a failure, so the failing row is visible.
    for (const auto& c : cases)
        EXPECT_EQ(isAccountName(QString::fromUtf8(c.name)), c.ok) << c.name;
}

TEST(Names, AlbumNamesAndPhotoFileNames)
{
    // Angle brackets and spaces are allowed in album names; only ':' and control characters are
    // refused.
    EXPECT_TRUE(isAlbumName(QStringLiteral("春游 <b>2026</b>")));
    EXPECT_FALSE(isAlbumName(QStringLiteral("a:b")));
    EXPECT_FALSE(isAlbumName(QStringLiteral("a\tb")));
    EXPECT_FALSE(isAlbumName(QStringLiteral("   ")));
    EXPECT_TRUE(isAlbumPassword({}));
    // "abc" is 3 characters, one short of the password minimum of 4.
    EXPECT_FALSE(isAlbumPassword(QStringLiteral("abc")));

    EXPECT_TRUE(isPhotoFileName(QStringLiteral("260101@0001a1234560003.jpg")));
    for (const char* bad :
        {"../x.jpg", "a/b.jpg", "a\\b.jpg", ".hidden.jpg", "x.png", "a b.jpg", "a*b.jpg", ""})
        EXPECT_FALSE(isPhotoFileName(QString::fromUtf8(bad))) << bad;
}

TEST(PhotoStorage, FindsOnlyRegularFilesInTheAccountFolderOrRoot)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    PhotoStorage storage(dir.path());
    ASSERT_TRUE(storage.ensureAccountFolder(QStringLiteral("alice")));
    ASSERT_TRUE(QDir(dir.path()).exists(QStringLiteral("alice")));
    // ".." fails isAccountName before any folder is touched.
    EXPECT_FALSE(storage.ensureAccountFolder(QStringLiteral("..")));
    auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    touch(dir.filePath(QStringLiteral("alice/a.jpg")));
    touch(dir.filePath(QStringLiteral("root.jpg")));
    touch(outside.filePath(QStringLiteral("secret.jpg")));
    // alice/link.jpg points outside the root; it must stay invisible, because only regular files
    // that are not links count.
    ASSERT_TRUE(QFile::link(
        outside.filePath(QStringLiteral("secret.jpg")), dir.filePath(QStringLiteral("alice/link.jpg"))));

    EXPECT_EQ(
        storage.locate(QStringLiteral("alice"), QStringLiteral("a.jpg")), QStringLiteral("alice/a.jpg"));
    // root.jpg is not in alice's folder, so the fallback to the root finds it and the answer has
    // no account prefix.
    EXPECT_EQ(
        storage.locate(QStringLiteral("alice"), QStringLiteral("root.jpg")), QStringLiteral("root.jpg"));
    // bob has no folder and a.jpg is not in the root, so nothing is found.
    EXPECT_EQ(storage.locate(QStringLiteral("bob"), QStringLiteral("a.jpg")), QString());
    EXPECT_EQ(storage.locate(QStringLiteral("alice"), QStringLiteral("link.jpg")), QString());
    // A name with '/' or ".." is not a plain photo file name and is refused before any stat.
    EXPECT_EQ(storage.locate(QStringLiteral("alice"), QStringLiteral("../alice/a.jpg")), QString());
    // Several at once, one answer each; a folder that is a symbolic link
    // is not the account's folder.
    EXPECT_EQ(storage.locate(QStringLiteral("alice"),
                  QStringList {QStringLiteral("root.jpg"), QStringLiteral("x/a.jpg"), QStringLiteral("a.jpg"),
                      QStringLiteral("none.jpg")}),
        (QStringList {QStringLiteral("root.jpg"), QString(), QStringLiteral("alice/a.jpg"), QString()}));
    // carol is a link to alice's folder; the account folder is opened without following links, so
    // nothing is found through it.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("alice")), dir.filePath(QStringLiteral("carol"))));
    EXPECT_EQ(storage.locate(QStringLiteral("carol"), QStringLiteral("a.jpg")), QString());
    EXPECT_EQ(
        storage.absolutePath(QStringLiteral("alice/a.jpg")), dir.filePath(QStringLiteral("alice/a.jpg")));
    // ".." in the account part fails isAccountName, so the path is refused without touching the
    // disk.
    EXPECT_EQ(storage.absolutePath(QStringLiteral("alice/../root.jpg")), QString());
    EXPECT_EQ(storage.absolutePath(QStringLiteral("alice/link.jpg")), QString());
}
