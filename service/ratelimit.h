#pragma once

// Counts events per client address in a sliding window: "limited" once an
// address has reached the allowed number within the window.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <functional>

namespace albumd {

class RateLimiter {
public:
    // now: milliseconds of a monotonic clock (tests pass their own).
    RateLimiter(int allowed, qint64 windowMs, std::function<qint64()> now = {});

    bool isLimited(const QHostAddress& address);
    void record(const QHostAddress& address);

private:
    void expire(QList<qint64>& times, qint64 now) const;

    int allowed_;
    qint64 windowMs_;
    std::function<qint64()> now_;
    QHash<QHostAddress, QList<qint64>> events_;
};

} // namespace albumd
