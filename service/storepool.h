#pragma once

// Database work off the event loop: a few threads, each with its own
// connection (a Qt SQL connection belongs to the thread that opened it),
// taking jobs from one queue. A job runs with its thread's Store; its result
// is handed to done on the thread that owns the pool, unless the context
// object is gone by then.
//
// Jobs of one caller that depend on each other must be chained (start the
// next from done): two queued jobs may run at the same time on two threads.

#include "settings.h"
#include "store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace albumd {

class StorePool : public QObject {
    Q_OBJECT
public:
    StorePool(const DatabaseSettings& settings, int threads, QObject* parent = nullptr);
    // Finishes the jobs already queued, then closes every connection.
    ~StorePool() override;

    // Starts the threads and opens their connections one after the other;
    // false with the reason when one cannot be opened.
    bool open(QString* error);
    int threadCount() const { return threadCount_; }

    template <class Result>
    void run(QObject* context, std::function<Result(Store&)> job, std::function<void(Result)> done)
    {
        post([this, context = QPointer<QObject>(context), job = std::move(job), done = std::move(done)](
                 Store& store) {
            const Result result = job(store);
            QMetaObject::invokeMethod(
                this,
                [context, done, result] {
                    if (context)
                        done(result);
                },
                Qt::QueuedConnection);
        });
    }

private:
    using Job = std::function<void(Store&)>;
    void post(Job job);
    void work(int index);

    DatabaseSettings settings_;
    int threadCount_;
    std::vector<std::unique_ptr<QThread>> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    // While open() waits for one thread's connection.
    std::condition_variable opened_;
    int openState_ = 0; // 0 opening, 1 open, -1 failed
    QString openError_;
};

} // namespace albumd
