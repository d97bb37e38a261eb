#include "steptimer.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

TEST(ManualStepTimer, RunsStepsInTheOrderTheyFallDueAndOnlyWhenAdvanced)
{
    kf::ManualStepTimer timer;
    QObject context;
    QStringList ran;
    timer.after(10, &context, [&] { ran << "10"; });
    timer.after(5, &context, [&] {
        ran << "5";
        // A step scheduled from a step runs once its own time comes.
        timer.after(3, &context, [&] { ran << "8"; });
    });
    timer.after(10, &context, [&] { ran << "10b"; });
    timer.advance(4);
    EXPECT_TRUE(ran.isEmpty());
    timer.advance(6);
    EXPECT_EQ(ran, (QStringList {"5", "8", "10", "10b"}));
    EXPECT_EQ(timer.now(), 10);
    EXPECT_TRUE(timer.idle());

    // A step whose context is gone does not run.
    auto gone = std::make_unique<QObject>();
    timer.after(1, gone.get(), [&] { ran << "gone"; });
    gone.reset();
    EXPECT_EQ(timer.runUntilIdle(), 1);
    EXPECT_EQ(ran.size(), 4);
}
