// Where the booth writes: below its own folder when it may, below the
// user's data folder when its installation is read-only.
#include "appfolder.h"
#include "session.h"
#include "testsupport/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeIni(const QString& folder, const QByteArray& text)
{
    // Makes data/ below the folder first so that the file can be opened there; Truncate replaces
    // any earlier content.
    QDir(folder).mkpath(QStringLiteral("data"));
    QFile ini(QDir(folder).filePath(QStringLiteral("data/operator.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
}

TEST(BoothSession, ReadOnlyInstallationWritesBelowTheDataFolder)
{
    QTemporaryDir install, user;
    writeIni(install.path(), "[site]\nname=Installed\n[skinA]\nmark=Installed mark\n[album]\nport=8100\n");
    writeIni(user.path(), "[skinA]\nmark=Own mark\n[album]\nport=9100\n");

    // The installation's file is read first and the user's second, so the user's mark and port win
    // while the site name, absent there, stays.
    const kf::BoothSession s = kf::BoothSession::forInstallation(install.path(), user.path());
    EXPECT_EQ(s.config.siteName, "Installed") << "what the user's file leaves out stays";
    EXPECT_EQ(s.config.markA, "Own mark");
    EXPECT_EQ(s.config.albumPort, 9100);
    // The upload folder and written data go below the data folder, while content read through
    // dataPath stays below the installation.
    EXPECT_EQ(s.uploadFolder(), user.filePath("PhotoSaved/picture"));
    EXPECT_EQ(s.writablePath("data/data.dat"), user.filePath("data/data.dat"));
    EXPECT_EQ(s.dataPath("main.jpg"), install.filePath("data/main.jpg")) << "content stays installed";

    // The run's folder is made below the data folder, PhotoSaved included.
    const auto shoot = kf::createShootFolder(s.dataFolder);
    ASSERT_TRUE(shoot);
    EXPECT_TRUE(shoot->startsWith(user.filePath("PhotoSaved/")));
    // Nothing is written below the installation.
    EXPECT_FALSE(QDir(install.filePath("PhotoSaved")).exists());
}

TEST(BoothSession, WritableInstallationKeepsItsOwnLayout)
{
    QTemporaryDir install;
    writeIni(install.path(), "[skinA]\nmark=Installed mark\n");
    const kf::BoothSession s = kf::BoothSession::forInstallation(install.path());
    // With one argument the data folder here is the installation itself, since the temporary
    // folder is writable.
    EXPECT_EQ(s.dataFolder, install.path());
    EXPECT_EQ(s.config.markA, "Installed mark");
    EXPECT_EQ(s.uploadFolder(), install.filePath("PhotoSaved/picture"));
}

TEST(BoothSession, SettingsFileFromTheEnvironmentOverridesKeyByKey)
{
    QTemporaryDir install, extra;
    writeIni(install.path(), "[album]\nhost=album.example\nport=8100\nftpuser=booth\nsite=\n");
    const QString demo = extra.filePath(QStringLiteral("album-settings.ini"));
    {
        QFile f(demo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[album]\nhost=127.0.0.1\nport=4321\nsite=http://127.0.0.1:4322\n");
    }
    // The variable is set only around the call and unset right after, so no other test reads this
    // file.
    qputenv("KINFOLIO_SETTINGS", QFile::encodeName(demo));
    // Passing the same folder twice reads data/operator.ini once; the extra file then overrides
    // host, port and site, while ftpuser, absent from it, keeps the installed value.
    const kf::BoothSession s = kf::BoothSession::forInstallation(install.path(), install.path());
    qunsetenv("KINFOLIO_SETTINGS");
    EXPECT_EQ(s.config.albumHost, "127.0.0.1");
    EXPECT_EQ(s.config.albumPort, 4321);
    EXPECT_EQ(s.config.albumSite, "http://127.0.0.1:4322");
    EXPECT_EQ(s.config.ftpUser, "booth") << "what the file leaves out stays";
}

} // namespace
