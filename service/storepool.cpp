/*
 * Runs Store work on a fixed set of threads. Each thread opens its own Store and then takes jobs
 * from one shared queue, guarded by one mutex. open() starts the threads one at a time and waits
 * on opened_ until the new thread reports its result through openState_, so a failure stops
 * start-up at that thread. The destructor sets stopping_ and joins the threads, and a worker
 * returns only once the queue is empty, so jobs already queued still run.
 */
#include "storepool.h"

#include <QThread>

namespace albumd {

StorePool::StorePool(const DatabaseSettings& settings, int threads, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , threadCount_(std::max(1, threads))
{
}

StorePool::~StorePool()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (const auto& thread : threads_)
        thread->wait();
}

bool StorePool::open(QString* error)
{
    for (int i = 0; i < threadCount_; ++i) {
        {
            const std::lock_guard lock(mutex_);
            // Reset before each start, so the wait below sees this thread's result and not the 1
            // left by the previous one.
            openState_ = 0;
        }
        threads_.push_back(std::unique_ptr<QThread>(QThread::create([this, i] { work(i); })));
        threads_.back()->setObjectName(QStringLiteral("albumd-db-%1").arg(i));
        threads_.back()->start();
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return openState_ != 0; });
        if (openState_ < 0) {
            *error = openError_;
            return false;
        }
    }
    return true;
}

void StorePool::post(Job job)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StorePool::work(int index)
{
    Store store(settings_, QStringLiteral("albumd-db-%1").arg(index));
    QString error;
    const bool ok = store.open(&error);
    {
        const std::lock_guard lock(mutex_);
        openState_ = ok ? 1 : -1;
        openError_ = error;
    }
    opened_.notify_all();
    if (!ok)
        return;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Reached non-empty while not stopping, so an empty queue here means stopping with
            // nothing left.
            if (queue_.empty())
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job(store);
    }
}

} // namespace albumd
