/*
 * Runs a numbered batch of jobs on a thread pool at lowered priority and reports each finished
 * index, the progress and the end through Qt signals. start feeds the indices 0 to count-1 through
 * QtConcurrent::mapped, on the pool it was given or on one it creates and owns. The watcher's
 * signals are handled on this object: they count results and re-emit them as itemDone, progress
 * and finished. cancel drops work that has not started, and the destructor cancels and then waits,
 * so no job runs after the object is gone.
 */
#include "backgroundbatch.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <numeric>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace kf {
namespace {

// Lowers the calling thread's priority once; on Linux the nice value of
// PRIO_PROCESS with a thread id applies to that thread alone.
void lowerThisThread()
{
    // thread_local, so each pool thread lowers itself once, on the first job it runs, and keeps
    // that nice value for every later job.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, BackgroundBatch::kBackgroundNice);
}

} // namespace

BackgroundBatch::BackgroundBatch(QObject* parent, QThreadPool* pool)
    : QObject(parent)
    , pool_(pool)
{
    // Without a pool from the caller, a private one is built with one thread per ideal core, and
    // at least one thread even when the count is unknown.
    if (!pool_) {
        ownPool_ = std::make_unique<QThreadPool>();
        ownPool_->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        pool_ = ownPool_.get();
    }
    connect(&watcher_, &QFutureWatcher<int>::resultReadyAt, this, [this](int at) {
        // Results can arrive in any order, so done_ counts completions and the index comes from
        // the result rather than from done_.
        ++done_;
        emit itemDone(watcher_.resultAt(at));
        emit progress(done_, total_);
    });
    connect(&watcher_, &QFutureWatcher<int>::finished, this, [this] {
        // Keeps a cancel made through cancel() and also picks up a cancel made directly on the
        // watcher.
        cancelled_ = cancelled_ || watcher_.isCanceled();
        emit finished();
    });
}

BackgroundBatch::~BackgroundBatch()
{
    cancel();
    waitForFinished();
}

bool BackgroundBatch::start(int count, std::function<void(int)> job)
{
    // A second start while one is running is refused and leaves the counters and the current batch
    // untouched.
    if (isRunning())
        return false;
    // A negative count is clamped to 0, which gives an empty batch.
    total_ = std::max(0, count);
    done_ = 0;
    cancelled_ = false;
    std::vector<int> indices(static_cast<std::size_t>(total_));
    std::iota(indices.begin(), indices.end(), 0);
    // The job's index is returned as the mapped result, so resultReadyAt can say which item
    // finished.
    watcher_.setFuture(QtConcurrent::mapped(pool_, std::move(indices), [job = std::move(job)](int index) {
        lowerThisThread();
        job(index);
        return index;
    }));
    return true;
}

void BackgroundBatch::cancel()
{
    if (!isRunning())
        return;
    cancelled_ = true;
    watcher_.cancel();
}

void BackgroundBatch::waitForFinished()
{
    watcher_.waitForFinished();
}

bool BackgroundBatch::isRunning() const
{
    return watcher_.isRunning();
}

} // namespace kf
