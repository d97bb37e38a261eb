#include "splashwindow.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(SplashWindow, RefusesEveryCloseUntilTheFadeHasRunOut)
{
    // Left alone, and asked to close before anything happened: either way
    // the start-up work runs once and the splash ends only through the fade.
    for (bool closeAtOnce : {false, true}) {
        QImage picture(12, 9, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        int workRuns = 0;
        kf::ManualStepTimer timer;
        kf::SplashWindow splash(
            picture, [&] { ++workRuns; }, timer);
        QSignalSpy finished(&splash, &kf::SplashWindow::finished);
        splash.show();
        if (closeAtOnce) {
            EXPECT_FALSE(splash.close());
        }
        timer.advance(300);
        EXPECT_FALSE(splash.close()) << closeAtOnce;
        EXPECT_TRUE(splash.isVisible());
        EXPECT_EQ(finished.count(), 0);

        // Reveal at 100 ms, a second's wait, 128 fade ticks of 10 ms.
        const int took = timer.runUntilIdle();
        EXPECT_LE(timer.now(), 100 + 1000 + 128 * 10 + 10) << closeAtOnce;
        EXPECT_GT(took, 0);
        ASSERT_EQ(finished.count(), 1) << closeAtOnce;
        EXPECT_EQ(workRuns, 1);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_TRUE(splash.logic().done());
        EXPECT_EQ(splash.logic().opacity(), 0);
    }
}
