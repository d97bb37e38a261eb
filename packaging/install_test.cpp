// `cmake --install` of this build into a prefix of the test's own: the
// installed application folder holds what the build's application folder
// holds for the product, and nothing a developer uses.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Files below root, as paths relative to it.
QSet<QString> filesBelow(const QString& root)
{
    QSet<QString> files;
    // Hidden and System entries are included so dot-files count too. Only files are listed, so an
    // empty directory never shows up in the comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

QString sorted(const QSet<QString>& set)
{
    // QSet order is unspecified; sorting and joining give stable text, so EXPECT_EQ prints a
    // readable diff.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(u'\n');
}

// What the build's application folder holds that is no part of the product:
// what a booth run from the build folder writes, and developers' programs.
bool writtenByARunOrDevelopers(const QString& relative)
{
    // These prefixes are matched case-insensitively.
    static const QStringList runPrefixes {"PhotoSaved/", "download/"};
    for (const QString& prefix : runPrefixes)
        if (relative.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    // data/data.dat is matched without regard to case; shooting-walk must match exactly.
    return relative.compare("data/data.dat", Qt::CaseInsensitive) == 0 || relative == "shooting-walk";
}

class InstallTest : public ::testing::Test {
protected:
    // The install runs once for the whole suite. DESTDIR is removed from the environment so the
    // files land under the temporary prefix itself.
    static void SetUpTestSuite()
    {
        s_prefix = new QTemporaryDir;
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DESTDIR");
        install.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(KF_CMAKE_COMMAND, {"--install", KF_BUILD_DIR, "--prefix", s_prefix->path()});
        // Success requires finishing within 100 s, a normal exit and exit code 0.
        s_installed = install.waitForFinished(100'000) && install.exitStatus() == QProcess::NormalExit
            && install.exitCode() == 0;
        // The merged stdout and stderr are kept so that SetUp can print them when the install
        // failed.
        s_output = install.readAll();
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the prefix and everything installed into it.
        delete s_prefix;
        s_prefix = nullptr;
    }

    // Every test stops at once when the install failed and shows the install's output.
    void SetUp() override { ASSERT_TRUE(s_installed) << s_output.toStdString(); }

    static QString appDir() { return QDir(s_prefix->path()).filePath(KF_INSTALL_APP_DIR); }

    static inline QTemporaryDir* s_prefix = nullptr;
    static inline bool s_installed = false;
    static inline QByteArray s_output;
};

TEST_F(InstallTest, TheApplicationFolderIsTheBuiltOneWithoutWhatDevelopersUse)
{
    QSet<QString> expected;
    // The expected set is the built application folder minus what a run or a developer leaves
    // there.
    for (const QString& file : filesBelow(KF_BUILT_APP_DIR))
        if (!writtenByARunOrDevelopers(file))
            expected.insert(file);
    const QSet<QString> installed = filesBelow(appDir());
    EXPECT_EQ(sorted(installed), sorted(expected));

    // The parts of the layout the booth needs, named.
    for (const char* file : {"Kinfolio", "Renovo", "capture-tool", "lib/gstreamer-1.0/libgstgrab.so",
             "help.mht", "data/operator.ini", "data/Video.jpg", "data/back.jpg", "data/harrow.cur"})
        EXPECT_TRUE(installed.contains(file)) << file;
    for (const char* program : {"Kinfolio", "Renovo", "capture-tool"})
        EXPECT_TRUE(QFileInfo(QDir(appDir()).filePath(program)).isExecutable()) << program;
    const auto has = [&](const QString& prefix) {
        return std::any_of(
            installed.begin(), installed.end(), [&](const QString& f) { return f.startsWith(prefix); });
    };
    EXPECT_TRUE(has("lib/libcapture.so")) << sorted(installed).toStdString();
    EXPECT_TRUE(has("lib/libsheen.so"));
    // Requires exactly six subdirectories under image.
    EXPECT_EQ(QDir(QDir(appDir()).filePath("image")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 6)
        << "six template categories";
    // PhotoSaved's contents are excluded from the comparison, but the folder itself must be
    // installed.
    EXPECT_TRUE(QFileInfo(QDir(appDir()).filePath("PhotoSaved")).isDir());
    // No installed file may look like a test, a benchmark, the shooting-walk program or a static
    // library.
    for (const QString& file : installed)
        EXPECT_FALSE(file.endsWith("_test") || file.contains("bench") || file.startsWith("shooting-walk")
            || file.endsWith(".a"))
            << file.toStdString();
}

TEST_F(InstallTest, DesktopEntryAndIconsNameTheInstalledProgram)
{
    const QDir prefix(s_prefix->path());
    QFile desktop(prefix.filePath("share/applications/kinfolio.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    // The Exec line must give the absolute installed path, encoded as file-name bytes, followed by
    // /Kinfolio.
    EXPECT_TRUE(desktop.readAll().contains("\nExec=" + QFile::encodeName(appDir()) + "/Kinfolio\n"));
    for (const char* icon :
        {"share/icons/hicolor/48x48/apps/kinfolio.png", "share/icons/hicolor/256x256/apps/kinfolio.png"})
        EXPECT_TRUE(QFileInfo(prefix.filePath(icon)).isFile()) << icon;

    // Nothing else below the prefix but Sheen's form-designer plugin, which
    // goes to Qt's plugin folder.
    for (const QString& file : filesBelow(prefix.path())) {
        // Allowed: the application folder, the desktop entry, the icons and the designer plugin
        // folder; any other file fails the test.
        if (file.startsWith(QString(KF_INSTALL_APP_DIR) + "/") || file.startsWith("share/applications/")
            || file.startsWith("share/icons/") || file.contains("/plugins/designer/"))
            continue;
        ADD_FAILURE() << "not part of the product: " << file.toStdString();
    }
}

TEST_F(InstallTest, InstalledProgramsFindTheirLibraries)
{
    // capture-tool links Capture's library from lib/ beside it.
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // --help is enough to make the dynamic loader resolve every linked library.
    tool.start(QDir(appDir()).filePath("capture-tool"), {"--help"});
    ASSERT_TRUE(tool.waitForFinished(30'000));
    const QByteArray output = tool.readAll();
    // On Linux, a missing shared library makes the loader print that message and exit with 127.
    EXPECT_NE(tool.exitCode(), 127) << output.toStdString();
    EXPECT_FALSE(output.contains("error while loading shared libraries")) << output.toStdString();
}

} // namespace
