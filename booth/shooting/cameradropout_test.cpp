// The camera drops out mid-session and comes back: the booth shows the
// placeholder with its message, refuses shots without touching a photo, and
// returns to the live picture with the chosen template by itself.

#include "shooting.h"
#include "shootingfixture.h"
#include "shootingtexts.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>

using namespace kf;
using kf::test::FakeCamera;
using kf::test::FakeRetryTimer;
using kf::test::QuietPrompts;
using kf::test::ShootingInstall;

namespace {

struct Booth {
    ShootingInstall install;
    FakeCamera camera;
    QuietPrompts prompts;
    FakeRetryTimer retry;
    Shooting shooting {install.session(), camera, prompts, QSize(65, 46)};
    QStringList shown; // messages and hints, in order; "-" for a hidden message

    Booth()
    {
        shooting.setRetryTimer(&retry);
        QObject::connect(&shooting, &Shooting::message, [this](const QString& t) { shown << t; });
        QObject::connect(&shooting, &Shooting::hint, [this](const QString& t, int) { shown << t; });
        QObject::connect(&shooting, &Shooting::messageHidden, [this] { shown << QStringLiteral("-"); });
        shooting.openCamera();
    }
    const BoothState& s() const { return shooting.state(); }
    // Every file of the run folder with its bytes.
    std::map<QString, QByteArray> folder() const
    {
        std::map<QString, QByteArray> m;
        const QDir dir(install.session().shootFolder);
        for (const QString& name : dir.entryList(QDir::Files))
            m[name] = kf::test::fileBytes(dir.filePath(name));
        return m;
    }
};

const QString kReconnecting = QString::fromUtf8(texts::kCameraReconnecting);
const QString kNeedsCamera = QString::fromUtf8(texts::kShotNeedsCamera);

} // namespace

TEST(CameraDropout, PlaceholderWhileLostThenLiveWithTheTemplateWithoutAClick)
{
    Booth b;
    b.shooting.pressShot();
    b.shooting.pressShot(); // "Continue": live again, slot 2 next
    const QString tmpl = b.install.addTemplate(0, "frame.png", ShootingInstall::Kind::Png, Qt::red);
    b.shooting.showCategory(0);
    b.shooting.chooseTemplate(0);
    ASSERT_TRUE(b.camera.merge);
    const auto files = b.folder();
    const StripState strip = b.s().strip;
    ASSERT_EQ(files.size(), 2u);

    b.shown.clear();
    b.camera.unplug();
    EXPECT_TRUE(b.s().cameraLost);
    EXPECT_EQ(b.s().preview, PreviewMode::Placeholder);
    EXPECT_EQ(b.shown, QStringList {kReconnecting});
    EXPECT_TRUE(b.retry.active());
    EXPECT_EQ(b.retry.interval, kCameraRetryMilliseconds);

    // A shot (or Enter) says why there is none; nothing on disk or in the
    // strip changes, no frame is asked for.
    b.camera.calls.clear();
    b.shooting.pressShot();
    EXPECT_EQ(b.shown.last(), kNeedsCamera);
    EXPECT_FALSE(b.camera.calls.join(',').contains("Grab"));
    EXPECT_EQ(b.folder(), files);
    EXPECT_EQ(b.s().strip.cells, strip.cells);
    EXPECT_EQ(b.s().table.photoCount, 1);
    EXPECT_EQ(b.s().table.currentPhoto, 2);
    EXPECT_EQ(b.s().pendingTemplate, tmpl);

    // The retry finds nothing while the cable is out.
    b.retry.fire();
    EXPECT_EQ(b.camera.calls.last(), "Reconnect");
    EXPECT_TRUE(b.s().cameraLost);

    // The device comes back: the monitor's event brings the live picture
    // back with the chosen template over it.
    b.camera.plug();
    EXPECT_FALSE(b.s().cameraLost);
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_FALSE(b.retry.active());
    EXPECT_EQ(b.shown.last(), "-");
    EXPECT_TRUE(b.camera.merge);
    ASSERT_FALSE(b.camera.fore.isNull());
    EXPECT_EQ(QColor(b.camera.fore.pixel(5, 5)), QColor(Qt::red));

    b.shooting.pressShot();
    EXPECT_EQ(b.s().table.photoCount, 2);
    EXPECT_EQ(b.s().table.slot(2).templatePath, tmpl);
}

// A real camera runs a moment after its pipeline is built; an overlay given
// before that does not reach it and is given again once the camera runs.
TEST(CameraDropout, ACameraThatStartsSlowlyGetsItsTemplateOnceItRuns)
{
    Booth b;
    b.install.addTemplate(0, "frame.png", ShootingInstall::Kind::Png, Qt::red);
    b.shooting.showCategory(0);
    b.shooting.chooseTemplate(0);
    b.camera.unplug();
    b.camera.startsSlowly = true;
    b.camera.plug();
    EXPECT_FALSE(b.s().cameraLost);
    EXPECT_TRUE(b.camera.fore.isNull());

    b.camera.start();
    EXPECT_TRUE(b.camera.merge);
    ASSERT_FALSE(b.camera.fore.isNull());
    EXPECT_EQ(QColor(b.camera.fore.pixel(5, 5)), QColor(Qt::red));
    // Given once: a later start of the same picture loads nothing again.
    b.camera.calls.clear();
    b.camera.start();
    EXPECT_FALSE(b.camera.calls.contains("SetFore"));
}

TEST(CameraDropout, AStillPictureStaysAndTheRetryTimerFindsTheCamera)
{
    Booth b;
    b.shooting.pressShot(); // the shot is shown, "Continue" next
    ASSERT_EQ(b.s().preview, PreviewMode::Still);
    const QString shownPhoto = b.s().shownPhoto;

    b.camera.unplug();
    EXPECT_EQ(b.s().preview, PreviewMode::Still);
    EXPECT_EQ(b.s().shownPhoto, shownPhoto);
    // "Continue" moves on, but there is no live picture to show yet.
    b.shooting.pressShot();
    EXPECT_EQ(b.s().preview, PreviewMode::Placeholder);
    EXPECT_EQ(b.s().shotButton, ShotButton::Shot);
    EXPECT_EQ(b.s().table.currentPhoto, 2);

    // The camera is there again without the monitor telling (a device that
    // only answers again): the 2 s retry finds it.
    b.camera.devices = 1;
    b.retry.fire();
    EXPECT_FALSE(b.s().cameraLost);
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_FALSE(b.camera.merge); // no template was chosen
    b.shooting.pressShot();
    EXPECT_EQ(b.s().table.photoCount, 2);
}

TEST(CameraDropout, TheCameraButtonLooksAtOnceAndRepeatedLossesCountOnce)
{
    Booth b;
    b.camera.unplug();
    b.camera.unplug(); // error and removal both report the loss
    EXPECT_EQ(b.shown.count(kReconnecting), 1);
    b.camera.devices = 1;
    b.camera.calls.clear();
    b.shooting.openCamera();
    EXPECT_TRUE(b.camera.calls.contains("Reconnect"));
    EXPECT_FALSE(b.camera.calls.contains("Capture")); // the dead pipeline is not asked to build
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_TRUE(b.prompts.informed.isEmpty());
}
