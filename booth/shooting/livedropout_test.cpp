// The real window with the test camera: its cable is pulled in the middle of
// the live picture and put back; the booth shows the placeholder with its
// message meanwhile and the live picture with the chosen template again
// within 3 s of the return. KF_DROPOUT_SCREENSHOTS=DIR saves what the window
// shows during the dropout and after the return.

#include "capturectrl.h"
#include "imageview.h"
#include "shell/imagebutton.h"
#include "shell/mainwindow.h"
#include "shootingfixture.h"
#include "shootingtexts.h"
#include "shootingui.h"
#include "testcamera.h"
#include "testsupport/fakeinstall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kf;

namespace {

// Polls done about every 5 ms, running a short local event loop between checks so timers, signals
// and camera frames keep flowing. done is tested before the clock, so a condition already true
// returns true even with a budget of zero or less.
template <class F> bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void screenshot(QWidget& w, const char* name)
{
    // Without KF_DROPOUT_SCREENSHOTS, or with it empty, nothing is grabbed. A failed save is only
    // a non-fatal expectation.
    const QString dir = qEnvironmentVariable("KF_DROPOUT_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QString::fromLatin1(name)), "PNG"));
    }
}

} // namespace

TEST(LiveDropout, TestCameraUnpluggedAndBackGivesTheLivePictureWithItsTemplate)
{
    capture::plugTestCamera();
    test::FakeInstall install;
    const QString cartoon = install.file(QStringLiteral("image/") + QString::fromUtf8(kCategoryTags[0]));
    // A decoration frame of a colour the test pattern never shows.
    const QColor frameColour(12, 34, 56);
    // The overlaid check below takes pixel (2, 2) showing this colour as proof that the template
    // lies over the live frame.
    test::writeTemplate(cartoon, QStringLiteral("t00.png"), test::ShootingInstall::Kind::Png, frameColour);
    BoothSession session = BoothSession::forInstallation(install.path());
    session.shootFolder = *createShootFolder(install.path());
    MainWindow w(session);
    w.setPrompts(std::make_unique<test::QuietPrompts>());
    auto* ui = new ShootingUi(w.services()); // the real Capture control
    w.startUp();
    w.show();
    const ShootingControls& u = ui->controls();
    const BoothState& s = ui->shooting().state();
    capture::CaptureCtrl& live = *u.live;
    live.SelectDevice(0);
    ui->shooting().openCamera();
    ASSERT_TRUE(s.cameraOpen);
    ASSERT_EQ(live.settings().deviceList.back(), capture::kTestCameraName)
        << "the booth opens camera 0; this test needs the test camera to be it";
    // Counting delivered frames shows the picture is moving, not a last frame left on screen.
    auto frames = [&] { return live.videoPane()->core().framesDelivered(); };
    // Wait for more than three frames so the stream runs before a template is chosen.
    ASSERT_TRUE(waitFor([&] { return frames() > 3; }, 5000));
    ui->shooting().showCategory(0);
    ui->shooting().chooseTemplate(0);
    ASSERT_FALSE(s.pendingTemplate.isEmpty());
    auto overlaid = [&] {
        const QImage f = live.videoPane()->currentFrame();
        return !f.isNull() && QColor(f.pixel(2, 2)) == frameColour;
    };
    ASSERT_TRUE(waitFor(overlaid, 3000));

    capture::unplugTestCamera();
    ASSERT_TRUE(waitFor([&] { return s.cameraLost; }, 3000));
    EXPECT_EQ(s.preview, PreviewMode::Placeholder);
    EXPECT_TRUE(u.still->isVisible());
    EXPECT_FALSE(live.isVisible());
    auto* label = w.findChild<QLabel*>(QStringLiteral("LabelMsg"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QString::fromUtf8(texts::kCameraReconnecting));
    EXPECT_EQ(u.shot->toolTip(), QString::fromUtf8(texts::kShotNeedsCamera));
    // A condition that is never true makes this a plain 300 ms event pump so the window repaints
    // before the grab; the result is ignored.
    waitFor([] { return false; }, 300);
    screenshot(w, "dropout.png");

    // Started just before the replug, so the 3 s budget is measured from the camera's return.
    QElapsedTimer back;
    back.start();
    capture::plugTestCamera();
    const std::uint64_t before = frames();
    ASSERT_TRUE(
        waitFor([&] { return !s.cameraLost && s.preview == PreviewMode::Live && live.isVisible(); }, 3000));
    // The second wait gets what is left of the 3 s: if the live state took 800 ms, 2200 ms remain.
    // More than two new frames must arrive with the template on them.
    ASSERT_TRUE(waitFor([&] { return frames() > before + 2 && overlaid(); }, int(3000 - back.elapsed())))
        << "frames " << before << " -> " << frames() << ", overlaid " << overlaid();
    EXPECT_LT(back.elapsed(), 3000);
    std::printf("live picture with its template back %lld ms after the camera returned\n",
        static_cast<long long>(back.elapsed()));
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(u.shot->toolTip().isEmpty());
    waitFor([] { return false; }, 300);
    screenshot(w, "back.png");
}
