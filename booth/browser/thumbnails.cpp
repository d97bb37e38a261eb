/*
 * Makes thumbnails for picture files, using the small JPEG a camera embeds in its EXIF block when
 * it fits the cell and otherwise decoding and scaling the whole picture. ThumbnailLoader runs
 * decodes on its own thread pool in BackgroundBatch jobs; harvest moves finished items into a
 * cache keyed by path and checked against file size and modification time, and emits loaded for
 * each. A new request first asks the previous batches to cancel.
 */
#include "thumbnails.h"

#include "backgroundbatch.h"
#include "imageio.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <vector>

namespace kf::browser {
namespace {

// An EXIF block lives in the first segments; 128 KB hold the largest one.
constexpr qint64 kHeadBytes = 128 * 1024;

// Reads the TIFF structure inside an APP1 "Exif" segment with bounds checks.
class TiffReader {
public:
    TiffReader(const uchar* data, qsizetype size)
        : d_(data)
        , n_(size)
    {
        // The first 8 bytes must be a byte-order mark II or MM followed by 42; otherwise n_
        // becomes 0, has() fails and every read returns 0.
        if (n_ >= 8 && d_[0] == 'I' && d_[1] == 'I')
            little_ = true;
        else if (n_ >= 8 && d_[0] == 'M' && d_[1] == 'M')
            little_ = false;
        else
            n_ = 0;
        if (n_ && u16(2) != 42)
            n_ = 0;
    }
    bool valid() const { return n_ > 0; }
    qsizetype size() const { return n_; }
    const uchar* data() const { return d_; }
    // Taking 64-bit arguments keeps at + bytes from overflowing for 32-bit offsets and counts read
    // from the file.
    bool has(qint64 at, qint64 bytes) const { return at >= 0 && bytes >= 0 && at + bytes <= n_; }
    quint16 u16(qint64 at) const
    {
        if (!has(at, 2))
            return 0;
        return little_ ? qFromLittleEndian<quint16>(d_ + at) : qFromBigEndian<quint16>(d_ + at);
    }
    quint32 u32(qint64 at) const
    {
        if (!has(at, 4))
            return 0;
        return little_ ? qFromLittleEndian<quint32>(d_ + at) : qFromBigEndian<quint32>(d_ + at);
    }
    // The value of a SHORT or LONG tag in the IFD at offset, 0 when absent.
    quint32 tag(qint64 ifd, quint16 wanted) const
    {
        // The whole entry table is bounds-checked before scanning. Each entry is 12 bytes of tag,
        // type, count and value; a SHORT (type 3) sits in the value field's first two bytes, other
        // types are read as 32 bits.
        const int count = u16(ifd);
        if (!has(ifd + 2, qint64(count) * 12))
            return 0;
        for (int i = 0; i < count; ++i) {
            const qint64 e = ifd + 2 + qint64(i) * 12;
            if (u16(e) != wanted)
                continue;
            const quint16 type = u16(e + 2);
            return type == 3 ? u16(e + 8) : u32(e + 8);
        }
        return 0;
    }
    qint64 nextIfd(qint64 ifd) const
    {
        const int count = u16(ifd);
        // The next IFD's offset follows the entry table; 0 means none, which exifThumbnail treats
        // as no thumbnail.
        return u32(ifd + 2 + qint64(count) * 12);
    }

private:
    const uchar* d_;
    qsizetype n_;
    bool little_ = true;
};

// Applies an EXIF orientation (1..8) as the JPEG reader does: mirror, then
// a quarter turn clockwise where the value asks for one.
QImage oriented(const QImage& image, int orientation)
{
    // 1 (upright) and the 0 of a missing tag leave the image unchanged. 6 is a plain quarter turn;
    // 8 mirrors both ways and then turns, which equals a quarter turn the other way.
    if (orientation < 2 || orientation > 8)
        return image;
    const bool horizontal = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool vertical = orientation == 3 || orientation == 4 || orientation == 5 || orientation == 8;
    const bool quarter = orientation >= 5;
    QImage out = image.mirrored(horizontal, vertical);
    if (quarter)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

} // namespace

QImage exifThumbnail(const QByteArray& head, QSize box, QSize pictureSize)
{
    const auto* d = reinterpret_cast<const uchar*>(head.constData());
    const qsizetype n = head.size();
    // Only JPEG data with a known, non-empty picture size is considered; the size is needed to
    // judge the thumbnail's shape.
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8 || !pictureSize.isValid() || pictureSize.isEmpty())
        return {};
    qsizetype at = 2;
    // Each segment is FF, a marker byte and a big-endian length counting itself but not the
    // marker; the walk stops at start of scan or end of image.
    while (at + 4 <= n && d[at] == 0xFF) {
        const uchar marker = d[at + 1];
        const int length = qFromBigEndian<quint16>(d + at + 2);
        if (marker == 0xDA || marker == 0xD9 || length < 2)
            break;
        // The TIFF data begins 10 bytes into the segment (marker 2, length 2, signature 6) and
        // runs length - 8 bytes.
        if (marker == 0xE1 && length >= 8 && at + 2 + length <= n && memcmp(d + at + 4, "Exif\0\0", 6) == 0) {
            const TiffReader tiff(d + at + 10, length - 8);
            if (!tiff.valid())
                return {};
            // IFD0 holds the orientation; IFD1, the next one, describes the embedded thumbnail,
            // whose offset and byte count are tags 0x0201 and 0x0202.
            const qint64 ifd0 = tiff.u32(4);
            const int orientation = int(tiff.tag(ifd0, 0x0112));
            const qint64 ifd1 = tiff.nextIfd(ifd0);
            if (ifd1 <= 0)
                return {};
            const qint64 offset = tiff.tag(ifd1, 0x0201);
            const qint64 bytes = tiff.tag(ifd1, 0x0202);
            if (offset <= 0 || bytes <= 0 || !tiff.has(offset, bytes))
                return {};
            QImage thumb;
            if (!thumb.loadFromData(tiff.data() + offset, int(bytes), "JPEG"))
                return {};
            thumb = oriented(thumb, orientation);
            const QSize target = fittedSize(pictureSize, box);
            // A thumbnail smaller than the fitted cell size is never enlarged; it is rejected and
            // the full picture decoded instead.
            if (thumb.width() < target.width() || thumb.height() < target.height())
                return {};
            // A thumbnail padded to another shape would show bars.
            const double want = double(pictureSize.width()) / pictureSize.height();
            const double have = double(thumb.width()) / thumb.height();
            // A 3% tolerance: for a 4000 x 3000 picture want is 1.333, so 160 x 120 passes and 160
            // x 90 (1.778) does not.
            if (std::abs(have - want) > 0.03 * want)
                return {};
            if (thumb.size() != target)
                thumb = thumb.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return thumb.convertToFormat(QImage::Format_RGB32);
        }
        at += 2 + length;
    }
    return {};
}

Thumbnail decodeThumbnail(const QString& path, QSize box)
{
    Thumbnail result;
    // One read serves the EXIF look-up, the header and the decode; a file
    // too big to hold gives its head to the look-up and is decoded streamed.
    QByteArray bytes;
    const PictureRead read = readPictureFile(path, &bytes, &result.error);
    if (read == PictureRead::Failed)
        return result;
    const bool whole = read == PictureRead::Whole;
    // Not read whole: only the first kHeadBytes go to the EXIF look-up, and the picture size is
    // taken from the file path.
    if (!whole) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(kHeadBytes);
    }
    // Only JPEG data tries the embedded thumbnail; a BMP goes straight to the scaled decode.
    if (bytes.startsWith("\xFF\xD8")) {
        result.image = exifThumbnail(bytes, box, whole ? imageSize(bytes) : imageSize(path));
        if (!result.image.isNull())
            return result;
    }
    result.image = whole ? loadScaled(bytes, box, path, &result.error) : loadScaled(path, box, &result.error);
    // Only the full decode goes through opaqueImage; the EXIF path already returns RGB32.
    if (!result.image.isNull())
        result.image = opaqueImage(result.image);
    return result;
}

QImage brokenPicture(QSize box, const QString& name)
{
    QImage card(box, QImage::Format_RGB32);
    card.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything scales with the box: for 160 x 120 the frame is 80 x 40 starting at (40, 20), and
    // the text below it is 13 pixels high.
    const QRect frame
        = card.rect().adjusted(box.width() / 4, box.height() / 6, -box.width() / 4, -box.height() / 2);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    p.drawRect(frame);
    p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 3));
    p.drawLine(frame.topLeft(), frame.bottomRight());
    p.drawLine(frame.topRight(), frame.bottomLeft());
    QFont font = p.font();
    font.setPixelSize(std::max(8, box.height() / 9));
    p.setFont(font);
    p.setPen(QColor(0x40, 0x40, 0x40));
    const QRect textArea(4, frame.bottom() + 4, box.width() - 8, box.height() - frame.bottom() - 6);
    p.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
        QStringLiteral("无法显示\n") + name);
    p.end();
    return card;
}

// One request: paths to decode and, per path, its result once ready.
struct ThumbnailLoader::Job {
    struct Item {
        QString path;
        Thumbnail thumb;
        QDateTime modified;
        qint64 size = -1;
        // The worker stores ready with release after writing every other field and harvest loads
        // it with acquire, so a ready item's thumbnail, size and time are complete when read;
        // harvested is written only by harvest.
        std::atomic<bool> ready {false};
        bool harvested = false;
    };
    explicit Job(qsizetype count)
        : items(static_cast<std::size_t>(count))
    {
    }
    std::vector<Item> items;
};

ThumbnailLoader::ThumbnailLoader(QSize box, int capacity, QObject* parent)
    : QObject(parent)
    , box_(box)
    , cache_(capacity)
    , pool_(std::make_unique<QThreadPool>())
{
    // At least one thread even when the ideal count is unknown; the pool belongs to the loader
    // alone.
    pool_->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader()
{
    // Batches still listed are deleted, then the pool is drained before it is destroyed.
    for (const auto& batch : batches_)
        delete batch.data();
    batches_.clear();
    pool_->waitForDone();
}

bool ThumbnailLoader::lookup(const QString& path, Thumbnail* out)
{
    Entry* entry = cache_.object(path);
    if (!entry)
        return false;
    const QFileInfo info(path);
    // A hit counts only while the file keeps the size and modification time recorded at decode; a
    // changed or vanished file evicts the entry so it is decoded again.
    if (!info.exists() || info.size() != entry->size || info.lastModified() != entry->modified) {
        cache_.remove(path);
        return false;
    }
    if (out)
        *out = entry->thumb;
    return true;
}

void ThumbnailLoader::harvest(const std::shared_ptr<Job>& job)
{
    for (auto& item : job->items) {
        // Each ready item is cached and announced exactly once; harvested keeps later calls from
        // repeating it.
        if (item.harvested || !item.ready.load(std::memory_order_acquire))
            continue;
        item.harvested = true;
        cache_.insert(item.path, new Entry {item.thumb, item.modified, item.size});
        emit loaded(item.path, item.thumb);
    }
}

void ThumbnailLoader::request(const QStringList& paths)
{
    // Paths are deduplicated and fresh cache hits dropped: a page of 12 with 9 cached starts a
    // batch of 3, and a fully cached page starts nothing and emits no loaded.
    cancel();
    QStringList wanted;
    for (const QString& path : paths) {
        if (!wanted.contains(path) && !lookup(path, nullptr))
            wanted.append(path);
    }
    if (wanted.isEmpty())
        return;
    auto job = std::make_shared<Job>(wanted.size());
    for (qsizetype i = 0; i < wanted.size(); ++i)
        job->items[std::size_t(i)].path = wanted.at(i);
    auto* batch = new BackgroundBatch(this, pool_.get());
    batches_.append(batch);
    // itemDone harvests as items finish, so thumbnails arrive one by one; finished harvests a last
    // time so no ready item is left behind, then drops the batch.
    connect(batch, &BackgroundBatch::itemDone, this, [this, job](int) { harvest(job); });
    connect(batch, &BackgroundBatch::finished, this, [this, job, batch] {
        batch->waitForFinished();
        harvest(job);
        batches_.removeAll(batch);
        batch->deleteLater();
    });
    // Copied so the worker lambda captures only values and the shared job, never this.
    const QSize box = box_;
    batch->start(int(wanted.size()), [job, box](int index) {
        auto& item = job->items[std::size_t(index)];
        const QFileInfo info(item.path);
        item.modified = info.lastModified();
        item.size = info.size();
        item.thumb = decodeThumbnail(item.path, box);
        item.ready.store(true, std::memory_order_release);
    });
}

void ThumbnailLoader::cancel()
{
    for (const auto& batch : batches_) {
        if (batch)
            batch->cancel();
    }
}

void ThumbnailLoader::waitForIdle()
{
    for (const auto& batch : batches_) {
        if (batch)
            batch->waitForFinished();
    }
}

bool ThumbnailLoader::busy() const
{
    // True while any listed batch still runs.
    for (const auto& batch : batches_) {
        if (batch && batch->isRunning())
            return true;
    }
    return false;
}

} // namespace kf::browser
