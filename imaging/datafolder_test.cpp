/*
 * Tests where files go: with XDG_DATA_HOME pointed into a temporary folder, a read-only
 * installation falls back to the per-user folder, and the default writable test follows real
 * folder permissions.
 */
#include "datafolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kf {
namespace {

TEST(DataFolder, ReadOnlyInstallationWritesBelowTheUsersDataHome)
{
    QTemporaryDir home;
    // The old value is put back at the end, or the variable unset when qgetenv gave a null array,
    // so later tests see the environment unchanged.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("share")));
    const QString user = home.filePath("share/kinfolio");
    EXPECT_EQ(userDataFolder(), user);

    const auto never = [](const QString&) { return false; };
    const auto always = [](const QString&) { return true; };
    EXPECT_EQ(dataFolderFor("/opt/kinfolio", never), user);
    EXPECT_EQ(dataFolderFor("/opt/kinfolio", always), "/opt/kinfolio");
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

TEST(DataFolder, WritableTestFollowsThePermissions)
{
    QTemporaryDir dir;
    EXPECT_TRUE(isWritableFolder(dir.path()));
    EXPECT_FALSE(isWritableFolder(dir.filePath("missing")));
    QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(isWritableFolder(dir.filePath("file"))) << "a file is no folder";
    if (::geteuid() != 0) { // root writes everywhere
        QDir(dir.path()).mkdir("ro");
        // Owner read and search only: the folder can be listed but no file can be created in it.
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(isWritableFolder(dir.filePath("ro")));
        // With no writable test given, dataFolderFor uses isWritableFolder and so falls back to
        // the per-user folder.
        EXPECT_NE(dataFolderFor(dir.filePath("ro")), dir.filePath("ro"));
    }
    EXPECT_EQ(dataFolderFor(dir.path()), dir.path());
}

} // namespace
} // namespace kf
