// The operator's commands, run as the albumd program.
#include "secrets.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace albumd;

namespace {

// Exit code of one run, or -1 when the program did not exit normally, with both output streams
// decoded as UTF-8.
struct Outcome {
    int code;
    QString out;
    QString err;
};

// Runs the built albumd program with args and waits at most 30 seconds for it to finish.
Outcome albumd(const QStringList& args)
{
    QProcess p;
    p.start(test::albumdProgram(), args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Creates an account from the command line and checks that an upper-case duplicate is refused as
// existing and that "../x" fails and creates nothing. It then stores one upload directly and reads
// it back with list-uploads.
TEST(Commands, AddUserAndListUploads)
{
    test::Sandbox sandbox;
    sandbox.writeIni();
    const QString ini = sandbox.iniPath;
    EXPECT_EQ(albumd({QStringLiteral("add-user"), QStringLiteral("demo"), QStringLiteral("demo1234"),
                         QStringLiteral("--config"), ini})
                  .code,
        0);
    EXPECT_TRUE(QDir(sandbox.settings.storageFolder).exists(QStringLiteral("demo")));
    const Outcome again = albumd({QStringLiteral("add-user"), QStringLiteral("DEMO"),
        QStringLiteral("demo1234"), QStringLiteral("--config"), ini});
    EXPECT_NE(again.code, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("exists"))) << again.err.toStdString();
    EXPECT_NE(albumd({QStringLiteral("add-user"), QStringLiteral("../x"), QStringLiteral("demo1234"),
                         QStringLiteral("--config"), ini})
                  .code,
        0);
    EXPECT_FALSE(QDir(sandbox.settings.storageFolder).exists(QStringLiteral("../x")));

    {
        // initSecrets runs first, as runCommand does before any command touches a store.
        ASSERT_TRUE(initSecrets());
        Store store(sandbox.settings.database, QStringLiteral("cmd"));
        QString error;
        ASSERT_TRUE(store.open(&error));
        const auto demo = store.account(QStringLiteral("demo"));
        ASSERT_TRUE(demo);
        EXPECT_TRUE(verifyPassword(demo->passwordHash, QStringLiteral("demo1234")));
        QString token;
        // Registers one photo under a query code made of a fixed prefix and the account id, with
        // token "tok", in the account's default album.
        ASSERT_EQ(store.registerPhotos(demo->id, demo->defaultAlbum,
                      QStringLiteral("26121301342912") + QString::number(demo->id), QStringLiteral("tok"),
                      {{0, QStringLiteral("demo/a.jpg"), QStringLiteral("demo/a0.jpg")}}, &token),
            Store::Result::Done);
    }
    const Outcome all = albumd({QStringLiteral("list-uploads"), QStringLiteral("--config"), ini});
    EXPECT_EQ(all.code, 0);
    EXPECT_TRUE(all.out.contains(QStringLiteral("\t26121301342912")));
    // The row must list the account, the default album's name, a photo count of 1 and the token,
    // separated by tabs.
    EXPECT_TRUE(all.out.contains(QStringLiteral("\tdemo\t我的大头帖\t1\ttok")));
    // A start far in the future lists no rows; "yesterday" parses neither as a date-time nor as a
    // date, so it gives a non-zero code.
    const Outcome none = albumd({QStringLiteral("list-uploads"), QStringLiteral("--since"),
        QStringLiteral("2999-01-01"), QStringLiteral("--config"), ini});
    EXPECT_EQ(none.code, 0);
    EXPECT_FALSE(none.out.contains(QStringLiteral("demo")));
    EXPECT_NE(albumd({QStringLiteral("list-uploads"), QStringLiteral("--since"), QStringLiteral("yesterday"),
                         QStringLiteral("--config"), ini})
                  .code,
        0);
}

// Usage mistakes (no command, an unknown one, a wrong argument count) give 2; a settings file that
// is missing or invalid gives 1.
TEST(Commands, UsageAndSettingsErrors)
{
    test::Sandbox sandbox;
    EXPECT_EQ(albumd({}).code, 2);
    EXPECT_EQ(albumd({QStringLiteral("frobnicate")}).code, 2);
    EXPECT_EQ(albumd({QStringLiteral("add-user"), QStringLiteral("only-name")}).code, 2);
    const Outcome missing = albumd({QStringLiteral("serve"), QStringLiteral("--config"),
        sandbox.dir.filePath(QStringLiteral("none.ini"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("cannot read"))) << missing.err.toStdString();
    QFile f(sandbox.iniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Replaces the settings with an unsupported database driver, which loading must refuse by
    // naming the two drivers it accepts.
    f.write("[storage]\nfolder=s\n[database]\ndriver=oracle\n");
    f.close();
    const Outcome bad = albumd({QStringLiteral("serve"), QStringLiteral("--config"), sandbox.iniPath});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("sqlite or postgresql"))) << bad.err.toStdString();
}

} // namespace
