// A long day at the booth in one process: 500 shots with template changes,
// placements, colour steps, strip paging and deletes. After the first 50
// shots resident memory may grow by less than 5 MB, and no file handle or
// thread may be left over; at the end every photo on disk is whole and
// paired.

#include "scriptedsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kf::test::Action;

struct Usage {
    qint64 residentKb = 0;
    int files = 0;
    int threads = 0;
};

Usage usage()
{
    Usage u;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                u.residentKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    u.files = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    u.threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return u;
}

TEST(Soak, FiveHundredShotsLeakNothing)
{
    // Leaks are the matter here, not the disk's speed: the photos go to
    // memory (tmpfs) where there is one, which saves most of the time.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir app(shm ? QStringLiteral("/dev/shm/kf-soak-XXXXXX") : QDir::tempPath() + "/kf-soak-XXXXXX");
    ASSERT_TRUE(app.isValid());
    kf::test::ScriptedSession session(app.path(), 20261213);
    kf::Shooting& s = session.shooting();
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(session.random()) < percent;
    };

    Usage after50;
    int shots = 0, deletes = 0;
    while (shots < 500) {
        if (s.state().shotButton == kf::ShotButton::Continue)
            session.run(Action::Shot); // back to the live picture
        if (chance(30))
            session.run(Action::Template);
        const int before = session.camera().frames;
        session.run(Action::Shot);
        ASSERT_EQ(session.camera().frames, before + 1) << "shot " << shots + 1 << " was not taken";
        ASSERT_EQ(s.state().preview, kf::PreviewMode::Still) << "shot " << shots + 1 << " is not shown";
        ++shots;
        if (chance(40))
            session.run(Action::Placement);
        if (chance(25))
            session.run(Action::Colour);
        if (chance(20)) {
            session.run(chance(50) ? Action::PreviousStripPage : Action::NextStripPage);
            session.run(Action::Pick);
        }
        // Deletes keep the strip from filling up: the photo shown goes,
        // and now and then all of them.
        if (s.state().table.photoCount >= 50 && chance(10)) {
            session.run(Action::DeleteAll);
            ++deletes;
        } else if (chance(45) || s.state().table.photoCount >= 60) {
            if (s.state().preview != kf::PreviewMode::Still)
                session.run(Action::Pick);
            session.run(Action::Delete);
            ++deletes;
        }
        if (shots == 50)
            after50 = usage();
    }
    const Usage end = usage();
    std::printf("after 50 shots: %lld kB resident, %d files, %d threads\n", after50.residentKb, after50.files,
        after50.threads);
    std::printf("after %d shots (%d deletes, %d photos kept): %lld kB resident (%+lld kB), %d files, %d threads\n",
        shots, deletes, s.state().table.photoCount, end.residentKb, end.residentKb - after50.residentKb, end.files,
        end.threads);
    EXPECT_LT(end.residentKb - after50.residentKb, 5 * 1024);
    EXPECT_LE(end.files, after50.files);
    EXPECT_LE(end.threads, after50.threads);

    const QString run = kf::test::ScriptedSession::runFolder(app.path());
    EXPECT_EQ(kf::test::checkRunFolder(run), QString());
    for (int n = 1; n <= s.state().table.photoCount; ++n)
        EXPECT_TRUE(QFile::exists(s.state().photoOf(n))) << "slot " << n;
}

} // namespace
