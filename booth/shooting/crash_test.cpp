// The booth killed (SIGKILL) at random moments of a scripted session: after
// each kill the start's repair leaves a run folder whose every file is a
// whole picture, every photo with its clean copy and every copy with its
// photo, and the next session starts in the same folder. The seed is
// printed; KF_CRASH_SEED repeats a run.

#include "scriptedsession.h"
#include "shell/cleanup.h"
#include "shell/session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int kKills = 50;
constexpr int kActions = 240;

TEST(Crash, KilledAtAnyMomentLeavesWholePairedPhotos)
{
    unsigned seed = std::random_device {}();
    if (!qEnvironmentVariableIsEmpty("KF_CRASH_SEED"))
        seed = qEnvironmentVariable("KF_CRASH_SEED").toUInt();
    std::printf("KF_CRASH_SEED=%u\n", seed);
    std::mt19937 random(seed);

    // A killed process loses nothing the kernel already has, so the flushes
    // to disk play no part here: in memory (tmpfs) where there is one, the
    // sessions are ten times faster.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir app(shm ? QStringLiteral("/dev/shm/kf-crash-XXXXXX") : QDir::tempPath() + "/kf-crash-XXXXXX");
    ASSERT_TRUE(app.isValid());
    const kf::BoothSession installed = kf::BoothSession::forInstallation(app.path());
    int kills = 0, completed = 0, files = 0;
    // How long a whole session takes; the kills are spread over it.
    qint64 sessionMs = 1000;
    for (int round = 0; kills < kKills; ++round) {
        ASSERT_LT(round, 3 * kKills) << "sessions end before the kill";
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Every other session dies at a rename of a file group instead of
        // at a moment in time.
        QStringList args {app.path(), QString::number(random()), QString::number(kActions)};
        if (round % 2 == 1)
            args << QString::number(std::uniform_int_distribution<int>(1, 200)(random));
        driver.start(QStringLiteral(KF_CRASH_DRIVER), args);
        ASSERT_TRUE(driver.waitForStarted(5000));
        ASSERT_TRUE(driver.waitForReadyRead(20000)) << "the session did not start";
        ASSERT_EQ(driver.readLine().trimmed(), "ready");
        QElapsedTimer clock;
        clock.start();
        const auto wait = args.size() > 3 ? 20000 : std::uniform_int_distribution<qint64>(0, sessionMs)(random);
        if (driver.waitForFinished(int(wait)) && driver.exitStatus() == QProcess::NormalExit) {
            ASSERT_EQ(driver.exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(driver.exitCode(), 0);
            if (args.size() == 3)
                sessionMs = std::max<qint64>(clock.elapsed(), 50);
            ++completed;
        } else {
            driver.kill(); // SIGKILL, unless it killed itself
            ASSERT_TRUE(driver.state() == QProcess::NotRunning || driver.waitForFinished(5000));
            ++kills;
        }
        // The booth's start repairs the folders; then everything must pair up.
        kf::recoverRunFolders(installed.writablePath(QStringLiteral("PhotoSaved")), installed.uploadFolder());
        const QString run = kf::test::ScriptedSession::runFolder(app.path());
        const QString fault = kf::test::checkRunFolder(run);
        ASSERT_TRUE(fault.isEmpty()) << "after kill " << kills << " (" << qPrintable(args.join(' ')) << ", " << wait
                                     << " ms): " << qPrintable(fault);
        files += int(QDir(run).entryList(QDir::Files).size());
    }
    std::printf("%d kills, %d sessions ran to the end, %d files checked\n", kills, completed, files);
}

} // namespace
