#include "backgroundbatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kf {
namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until the batch's finished signal arrives. The signal is
// queued to this thread, so it is still on its way when the batch's threads
// are already done: whether the batch is running says nothing about it.
void runUntilFinished(BackgroundBatch& batch)
{
    QEventLoop loop;
    QObject::connect(&batch, &BackgroundBatch::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(BackgroundBatch, EveryItemRunsOnceOffTheCallingThreadAtLowerPriority)
{
    app();
    BackgroundBatch batch;
    std::atomic<int> lowered {0};
    std::vector<std::atomic<int>> runs(40);
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> offThread {true};
    std::set<int> reported;
    int lastDone = 0;
    QObject::connect(&batch, &BackgroundBatch::itemDone, [&](int i) { reported.insert(i); });
    QObject::connect(&batch, &BackgroundBatch::progress, [&](int done, int total) {
        EXPECT_EQ(total, 40);
        EXPECT_EQ(done, lastDone + 1);
        lastDone = done;
    });
    ASSERT_TRUE(batch.start(40, [&](int i) {
        ++runs[i];
        if (std::this_thread::get_id() == caller)
            offThread = false;
        if (::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))) >= BackgroundBatch::kBackgroundNice)
            ++lowered;
    }));
    EXPECT_FALSE(batch.start(1, [](int) {})) << "a second batch while one runs";
    runUntilFinished(batch);
    for (auto& r : runs)
        EXPECT_EQ(r, 1);
    EXPECT_TRUE(offThread);
    EXPECT_EQ(lowered, 40);
    EXPECT_EQ(reported.size(), 40u);
    EXPECT_EQ(lastDone, 40);
    EXPECT_FALSE(batch.wasCancelled());
}

TEST(BackgroundBatch, CancelSkipsItemsNotStartedAndStillFinishes)
{
    app();
    BackgroundBatch batch;
    std::atomic<int> ran {0};
    bool finished = false;
    QObject::connect(&batch, &BackgroundBatch::finished, [&] { finished = true; });
    batch.start(1000, [&](int) {
        ++ran;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    batch.cancel();
    // Give the items still running time to end before anyone waits: the
    // signal must arrive all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    runUntilFinished(batch);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(batch.wasCancelled());
    EXPECT_LT(ran.load(), 1000);
    // A new batch starts after a cancelled one.
    std::atomic<int> again {0};
    ASSERT_TRUE(batch.start(3, [&](int) { ++again; }));
    runUntilFinished(batch);
    EXPECT_EQ(again, 3);
}

TEST(BackgroundBatch, DestructorWaitsForRunningItems)
{
    app();
    std::atomic<int> finishedItems {0};
    {
        BackgroundBatch batch;
        batch.start(4, [&](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ++finishedItems;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int atEnd = finishedItems;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(finishedItems.load(), atEnd) << "no item may run after the batch is gone";
}

} // namespace
} // namespace kf
