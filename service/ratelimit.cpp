/*
 * Sliding-window limiter per client address. Each address keeps its event times in order, and a
 * time drops out once it is a full window old. isLimited only prunes and reads; record prunes and
 * appends, so a caller checks before recording. The address table is capped: when it is full and a
 * new address arrives, expired entries are swept, and if the table is still full everything is
 * forgotten.
 */
#include "ratelimit.h"

#include <QElapsedTimer>

namespace albumd {

namespace {
// Addresses remembered at most; beyond it the oldest records go first.
constexpr qsizetype kMaxAddresses = 100000;
} // namespace

RateLimiter::RateLimiter(int allowed, qint64 windowMs, std::function<qint64()> now)
    : allowed_(allowed)
    , windowMs_(windowMs)
    , now_(std::move(now))
{
    // Without a given clock, a private timer is shared into the lambda, so it lives as long as
    // now_.
    if (!now_) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // Starts above the window so that "now - window" never reaches the
        // clock's origin.
        now_ = [clock, window = windowMs] { return clock->elapsed() + window; };
    }
}

void RateLimiter::expire(QList<qint64>& times, qint64 now) const
{
    // Times are appended in clock order, so expired ones are always at the front. With a 1000 ms
    // window at now 5000, a time of 4000 expires and 4001 stays.
    while (!times.isEmpty() && times.first() <= now - windowMs_)
        times.removeFirst();
}

bool RateLimiter::isLimited(const QHostAddress& address)
{
    auto it = events_.find(address);
    if (it == events_.end())
        return false;
    expire(*it, now_());
    // An address whose events have all expired is forgotten, keeping the table small.
    if (it->isEmpty()) {
        events_.erase(it);
        return false;
    }
    // With allowed 5, the fifth event inside the window makes the address limited.
    return it->size() >= allowed_;
}

void RateLimiter::record(const QHostAddress& address)
{
    const qint64 now = now_();
    // Only a new address can grow the table, so only then is the sweep needed.
    if (events_.size() >= kMaxAddresses && !events_.contains(address)) {
        for (auto it = events_.begin(); it != events_.end();) {
            expire(*it, now);
            it = it->isEmpty() ? events_.erase(it) : std::next(it);
        }
        // If every entry is still live, all are dropped at once, which also lifts every limit.
        if (events_.size() >= kMaxAddresses)
            events_.clear();
    }
    QList<qint64>& times = events_[address];
    expire(times, now);
    times.append(now);
}

} // namespace albumd
