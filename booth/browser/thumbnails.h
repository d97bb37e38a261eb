#pragma once

// Thumbnails of the browser's pictures: decoded at thumbnail size (a JPEG's
// embedded EXIF thumbnail serves when it is large enough, otherwise the
// decoder scales while decoding), orientation applied, on background
// threads, kept in a bounded cache keyed by path and checked against the
// file's size and time, so a picture changed since it was decoded is read
// again and never shown as it was.

#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class QThreadPool;

namespace kf {
class BackgroundBatch;
}

namespace kf::browser {

// One decoded thumbnail: the picture fitted into the box, or a null image
// and why it could not be read.
struct Thumbnail {
    QImage image;
    QString error;
};

// Decodes path fitted into box (never enlarged). Reentrant.
Thumbnail decodeThumbnail(const QString& path, QSize box);

// The EXIF thumbnail of a JPEG file's first bytes, orientation applied and
// fitted into box, when it is at least as large as the picture fitted into
// box and has the picture's proportions; null otherwise. pictureSize is the
// picture's own size with orientation applied.
QImage exifThumbnail(const QByteArray& head, QSize box, QSize pictureSize);

// The mark shown for a picture that cannot be read: a grey card with a
// crossed-out frame and the file's name.
QImage brokenPicture(QSize box, const QString& name);

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // box: the thumbnail size in pixels; capacity: thumbnails kept (about
    // 40 KB each at 100 x 97 pixels).
    explicit ThumbnailLoader(QSize box, int capacity = 600, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    QSize box() const { return box_; }

    // The thumbnail of path when it was decoded and the file has not changed
    // since; false otherwise.
    bool lookup(const QString& path, Thumbnail* out);

    // Decodes paths in the background, in their order, skipping those that
    // lookup() would give. Requests not yet started are dropped, so the
    // latest page comes first. Each finished one is announced by loaded().
    void request(const QStringList& paths);
    // Drops every pending request (a folder change).
    void cancel();
    // Blocks until no decoding runs (tests and benchmarks).
    void waitForIdle();
    bool busy() const;

    void clearCache() { cache_.clear(); }

signals:
    // A thumbnail was decoded (its image null when the picture could not be
    // read); it is cached unless the picture has gone.
    void loaded(const QString& path, const kf::browser::Thumbnail& thumb);

private:
    struct Entry {
        Thumbnail thumb;
        QDateTime modified;
        qint64 size = -1;
    };
    struct Job;
    void harvest(const std::shared_ptr<Job>& job);

    QSize box_;
    QCache<QString, Entry> cache_;
    std::unique_ptr<QThreadPool> pool_;
    QList<QPointer<BackgroundBatch>> batches_;
};

} // namespace kf::browser
