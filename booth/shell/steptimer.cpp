/*
 * Implements the two step timers. The event loop one hands each step to QTimer::singleShot. The
 * manual one keeps steps in a list and runs them only while advance() moves its clock: earliest
 * due first, ties in scheduling order.
 */
#include "steptimer.h"

#include <QTimer>
#include <algorithm>

namespace kf {

namespace {

class EventLoopTimer : public StepTimer {
public:
    void after(int milliseconds, QObject* context, std::function<void()> step) override
    {
        QTimer::singleShot(milliseconds, context, std::move(step));
    }
};

} // namespace

StepTimer& eventLoopTimer()
{
    static EventLoopTimer timer;
    return timer;
}

void ManualStepTimer::after(int milliseconds, QObject* context, std::function<void()> step)
{
    // Negative delays count as 0; next_ gives each entry a serial number that breaks ties.
    entries_.push_back({now_ + std::max(0, milliseconds), next_++, context, std::move(step)});
}

void ManualStepTimer::advance(int milliseconds)
{
    const qint64 until = now_ + std::max(0, milliseconds);
    for (;;) {
        const auto first
            = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                  // Equal due times run in scheduling order, e.g. "10" before "10b".
                  return a.due != b.due ? a.due < b.due : a.order < b.order;
              });
        if (first == entries_.end() || first->due > until)
            break;
        // The entry is removed before it runs. A step it schedules that falls due by until is
        // picked up on the next pass.
        Entry e = std::move(*first);
        entries_.erase(first);
        now_ = std::max(now_, e.due);
        // The QPointer is null once the context is destroyed; such steps are dropped unrun.
        if (e.context)
            e.step();
    }
    now_ = until;
}

int ManualStepTimer::runUntilIdle(int limit)
{
    const qint64 start = now_;
    while (!entries_.empty() && now_ - start < limit) {
        const auto first = std::min_element(
            entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });
        // Jumps straight to the earliest due step. The limit is checked only between jumps, so the
        // clock can pass it by one jump.
        advance(int(std::max<qint64>(0, first->due - now_)));
    }
    return int(now_ - start);
}

} // namespace kf
