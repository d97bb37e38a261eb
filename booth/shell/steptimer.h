#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace kf {

// Runs a window's timed steps. The booth's windows take one of these so that
// their timing (the splash's reveal, wait and fade, the main window's start
// timer) can be stepped through without waiting on the wall clock.
class StepTimer {
public:
    virtual ~StepTimer() = default;
    // Runs step once, milliseconds from now, from the event loop of the
    // context's thread; nothing runs when context is gone by then.
    virtual void after(int milliseconds, QObject* context, std::function<void()> step) = 0;
};

// The event loop's timers.
StepTimer& eventLoopTimer();

// A clock moved by hand: steps run only inside advance(), in the order they
// fall due (steps scheduled meanwhile included when they fall due in time).
class ManualStepTimer : public StepTimer {
public:
    void after(int milliseconds, QObject* context, std::function<void()> step) override;
    // Moves the clock on by milliseconds.
    void advance(int milliseconds);
    // Advances until nothing is scheduled any more or limit milliseconds have
    // passed; returns the time that passed.
    int runUntilIdle(int limit = 60'000);
    qint64 now() const { return now_; }
    bool idle() const { return entries_.empty(); }

private:
    struct Entry {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> step;
    };
    qint64 now_ = 0;
    quint64 next_ = 0;
    std::vector<Entry> entries_;
};

} // namespace kf
