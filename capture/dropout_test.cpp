// Losing the camera and getting it back: the test camera is unplugged,
// stalled and plugged in again under a running control.
#include "capturectrl.h"
#include "eventwait.h"
#include "testcamera.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace capture {
namespace {

bool listsTestCamera(const CaptureCtrl& ctrl)
{
    const auto& list = ctrl.settings().deviceList;
    return std::find(list.begin(), list.end(), kTestCameraName) != list.end();
}

// A control running the test camera; the cable is put back afterwards
// whatever the test did.
class Dropout : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugTestCamera();
        stallTestCamera(false);
        ASSERT_GE(ctrl.GetDeviceNumber(), 1);
        ASSERT_TRUE(listsTestCamera(ctrl));
        ctrl.SelectDevice(static_cast<std::int16_t>(ctrl.settings().deviceList.size() - 1));
        ctrl.SetIsChangeVideoFormat(false);
        ASSERT_TRUE(ctrl.Capture());
        ASSERT_TRUE(framesFlow());
    }
    void TearDown() override
    {
        stallTestCamera(false);
        plugTestCamera();
    }
    // New frames arrive within a few seconds.
    bool framesFlow()
    {
        const auto before = ctrl.videoPane()->core().framesDelivered();
        return waitProcessingEvents(
            [&] { return ctrl.videoPane()->core().framesDelivered() > before + 3; }, 5000);
    }

    CaptureCtrl ctrl;
};

// A camera that gives no frame yet is built but not running: the control
// says when it runs, and the foreground is taken from then on.
TEST_F(Dropout, RunningIsSignalledWhenTheRebuiltPictureRuns)
{
    QSignalSpy running(&ctrl, &CaptureCtrl::running);
    stallTestCamera(true);
    unplugTestCamera();
    ASSERT_TRUE(waitProcessingEvents([&] { return ctrl.cameraLost(); }, 3000));
    plugTestCamera();
    ASSERT_TRUE(ctrl.Reconnect());
    runEventsFor(300);
    EXPECT_EQ(running.count(), 0);
    EXPECT_FALSE(ctrl.isRunning());

    stallTestCamera(false);
    ASSERT_TRUE(waitProcessingEvents([&] { return running.count() > 0; }, 3000));
    EXPECT_TRUE(ctrl.isRunning());
    QTemporaryDir dir;
    QImage fore(320, 240, QImage::Format_RGBA8888);
    fore.fill(QColor(10, 20, 30, 128));
    ASSERT_TRUE(fore.save(dir.filePath("fore.png")));
    EXPECT_TRUE(ctrl.SetFore(dir.filePath("fore.png")));
}

TEST_F(Dropout, UnplugIsReportedOnceAndReplugRestartsThePicture)
{
    QSignalSpy lost(&ctrl, &CaptureCtrl::lost);
    unplugTestCamera();
    ASSERT_TRUE(waitProcessingEvents([&] { return lost.count() > 0; }, 3000));
    EXPECT_TRUE(ctrl.cameraLost());
    // Later errors of the dead pipeline add no second report.
    runEventsFor(200);
    EXPECT_EQ(lost.count(), 1);

    // While the cable is out a retry finds nothing to open.
    EXPECT_FALSE(ctrl.Reconnect());
    EXPECT_FALSE(listsTestCamera(ctrl));
    EXPECT_TRUE(ctrl.cameraLost());

    plugTestCamera();
    ASSERT_TRUE(ctrl.Reconnect());
    EXPECT_FALSE(ctrl.cameraLost());
    EXPECT_TRUE(framesFlow());
    EXPECT_TRUE(waitProcessingEvents([&] { return ctrl.isRunning(); }, 2000));
    // The new pipeline takes a foreground again.
    QTemporaryDir dir;
    QImage fore(320, 240, QImage::Format_RGBA8888);
    fore.fill(QColor(10, 20, 30, 128));
    ASSERT_TRUE(fore.save(dir.filePath("fore.png")));
    EXPECT_TRUE(ctrl.SetFore(dir.filePath("fore.png")));
    // And a later loss is reported again.
    unplugTestCamera();
    EXPECT_TRUE(waitProcessingEvents([&] { return lost.count() == 2; }, 3000));
}

TEST_F(Dropout, FramesThatStopComingAreALoss)
{
    ctrl.setFrameTimeout(300);
    ctrl.Run(); // the watch starts over with the shorter timeout
    QSignalSpy lost(&ctrl, &CaptureCtrl::lost);
    runEventsFor(900);
    EXPECT_EQ(lost.count(), 0) << "frames were flowing";

    stallTestCamera(true);
    ASSERT_TRUE(waitProcessingEvents([&] { return lost.count() > 0; }, 3000));
    EXPECT_TRUE(lost.front().front().toString().contains("no frame"));

    stallTestCamera(false);
    ASSERT_TRUE(ctrl.Reconnect());
    EXPECT_TRUE(framesFlow());
}

TEST_F(Dropout, APausedPictureOwesNoFrames)
{
    ctrl.setFrameTimeout(200);
    QSignalSpy lost(&ctrl, &CaptureCtrl::lost);
    ctrl.Pause();
    ASSERT_TRUE(waitProcessingEvents([&] { return ctrl.videoPane()->core().isPaused(); }, 2000));
    runEventsFor(800);
    EXPECT_EQ(lost.count(), 0);
    EXPECT_FALSE(ctrl.cameraLost());
}

} // namespace
} // namespace capture
