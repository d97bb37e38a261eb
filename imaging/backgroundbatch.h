#pragma once

// Background work: the one way the booth runs a batch of slow items (picture
// conversions, thumbnails, upload copies) without freezing its windows.
//
// Items run on a pool of background threads at a lower scheduling priority
// than the user-interface thread, so a click is answered at once even while
// both cores convert pictures. Signals arrive on the thread that owns the
// batch (the user-interface thread):
//
//   BackgroundBatch batch;
//   connect(&batch, &BackgroundBatch::itemDone, ...);   // index, any order
//   connect(&batch, &BackgroundBatch::progress, ...);   // done, total
//   connect(&batch, &BackgroundBatch::finished, ...);   // all done or cancelled
//   batch.start(count, [](int index) { ... });           // runs on a worker
//
// cancel() skips every item not yet started; items already running finish.
// The destructor cancels and waits, so an item never outlives the objects
// the batch's owner gave it.

#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <memory>

class QThreadPool;

namespace kf {

class BackgroundBatch : public QObject
{
    Q_OBJECT
public:
    // pool: the threads to run on; nullptr gives the batch a pool of its own
    // with one thread per core.
    explicit BackgroundBatch(QObject* parent = nullptr, QThreadPool* pool = nullptr);
    ~BackgroundBatch() override;

    // Starts job(0) .. job(count - 1). False (nothing started) while an
    // earlier batch is still running.
    bool start(int count, std::function<void(int index)> job);

    void cancel();
    // Blocks until every started item has finished (signals still queued
    // are delivered by the event loop later, or dropped with the batch).
    void waitForFinished();

    bool isRunning() const;
    bool wasCancelled() const { return cancelled_; }
    int total() const { return total_; }
    int done() const { return done_; }

    // The nice value background threads run at (0 = as the UI thread).
    static constexpr int kBackgroundNice = 10;

signals:
    void itemDone(int index);
    void progress(int done, int total);
    void finished();

private:
    std::unique_ptr<QThreadPool> ownPool_;
    QThreadPool* pool_;
    QFutureWatcher<int> watcher_;
    int total_ = 0;
    int done_ = 0;
    bool cancelled_ = false;
};

} // namespace kf
