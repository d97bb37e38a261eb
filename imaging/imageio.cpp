/*
 * Decodes picture files from disk or memory and encodes images as 24-bit BMP or JPEG bytes, which
 * writeImage hands to commitFile. Decoding detects the format from the content and applies the
 * orientation tag. decode first tries readPictureFile to hold the whole file and decode it from a
 * QBuffer; a file over the whole-read bound is streamed through QFile instead, and both routes
 * share decodeFrom. decodeFrom enforces kMaxPictureSide and kMaxPicturePixels on the header size
 * and again on the decoded size. It fits the result into an optional box, at decode time when the
 * header gives a size and by scaling afterwards when it does not. Encoding first lays any alpha
 * onto white, so both formats receive an opaque RGB32 image.
 */
#include "imageio.h"

#include "filecommit.h"
#include "picture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <algorithm>

namespace kf {
namespace {

// A null error pointer means the caller wants no message, so it is skipped.
void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// Zero or negative sides fail. The area is multiplied in 64 bits: 50000 x 50000 is 2.5e9, which
// would overflow int before the compare.
bool withinLimits(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide
        && size.height() <= kMaxPictureSide && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

// In Qt's transformation enum, every orientation that swaps width and height includes the Rotate90
// bit (Rotate270, the mirrored and flipped 90° ones), so one flag test covers them all.
bool turnsSideways(QImageIOHandler::Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

// Files up to this size are read whole and decoded from memory: the JPEG
// decoder then takes its input straight from the buffer instead of refilling
// a small one through QIODevice, which saves about a tenth of a large
// picture's decode. Larger files are streamed (the browser reads on several
// threads at once, so the bound is kept to what a few of them may hold).
constexpr qint64 kWholeReadBytes = 64LL * 1024 * 1024;

// Both settings must be made before size(), transformation() or read() is asked. Content detection
// lets a file with a wrong extension still decode. Auto-transform makes read() return the picture
// already turned by its orientation tag.
void prepare(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

// The decoding rules over an open reader; name is only for messages.
QImage decodeFrom(QImageReader& reader, const QString& name, QSize box, QString* error)
{
    prepare(reader);
    if (!reader.canRead()) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(name, reader.errorString()));
        return {};
    }
    // stored is the header size before orientation is applied; it is invalid when the handler
    // cannot tell the size without decoding.
    const QSize stored = reader.size();
    // Rejects an oversized picture from its header, before any pixel memory is allocated.
    if (stored.isValid() && !withinLimits(stored)) {
        setError(error,
            QStringLiteral("%1: picture too large (%2 x %3)")
                .arg(name)
                .arg(stored.width())
                .arg(stored.height()));
        return {};
    }
    const bool wantBox = box.isValid() && !box.isEmpty();
    if (wantBox && stored.isValid()) {
        // setScaledSize works on the stored, unrotated frame, so the box is fitted to the shown
        // size and transposed back. For example, 4000x3000 with Rotate90 shows as 3000x4000; box
        // 1000x1000 gives 750x1000, and the reader is asked for 1000x750.
        const bool sideways = turnsSideways(reader.transformation());
        const QSize shown = sideways ? stored.transposed() : stored;
        const QSize target = fittedSize(shown, box);
        // When the picture already fits, no scaled size is set, so the decoder does no resampling.
        if (target != shown)
            reader.setScaledSize(sideways ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, QStringLiteral("cannot decode %1: %2").arg(name, reader.errorString()));
        return {};
    }
    // Catches formats whose header gave no size, and so were not checked before decoding.
    if (!withinLimits(image.size())) {
        setError(error, QStringLiteral("%1: picture too large").arg(name));
        return {};
    }
    // When the header had no size, the whole picture was decoded, so it is fitted afterwards with
    // smooth scaling.
    if (wantBox && !stored.isValid()) {
        const QSize target = fittedSize(image.size(), box);
        if (target != image.size())
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage decodeBytes(const QByteArray& bytes, const QString& name, QSize box, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeFrom(reader, name, box, error);
}

QImage decode(const QString& path, QSize box, QString* error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name given"));
        return {};
    }
    QByteArray bytes;
    // Whole and Failed end here; TooLarge leaves bytes empty and falls through to streaming from
    // disk.
    switch (readPictureFile(path, &bytes, error)) {
    case PictureRead::Whole:
        return decodeBytes(bytes, path, box, error);
    case PictureRead::Failed:
        return {};
    case PictureRead::TooLarge:
        break;
    }
    // The file is opened again, because readPictureFile's QFile closed when that function
    // returned.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }
    QImageReader reader(&file);
    return decodeFrom(reader, path, box, error);
}

// Reads only the header. Width and height are swapped for sideways orientations. The result is
// invalid when the format gives no size without decoding.
QSize sizeFrom(QImageReader& reader)
{
    prepare(reader);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    return turnsSideways(reader.transformation()) ? stored.transposed() : stored;
}

// Writes little-endian, as BMP requires, and moves the caller's pointer past the field.
void put16(uchar*& at, quint16 value)
{
    qToLittleEndian(value, at);
    at += 2;
}

void put32(uchar*& at, quint32 value)
{
    qToLittleEndian(value, at);
    at += 4;
}

// 24-bit uncompressed BMP: 14-byte file header, 40-byte info header, rows of
// blue, green, red padded to 4 bytes, the bottom row first.
QByteArray encodeBmp(const QImage& rgb32)
{
    const int w = rgb32.width();
    const int h = rgb32.height();
    // Each row is padded to a multiple of 4 bytes: for w = 5, 15 bytes round up to 16. The sizes
    // are computed in 64 bits.
    const qint64 rowBytes = (qint64(w) * 3 + 3) & ~qint64(3);
    const qint64 pixelBytes = rowBytes * h;
    constexpr int kHeaderBytes = 54;
    // The buffer is zero-filled, so the row padding bytes need no writes.
    QByteArray bytes(kHeaderBytes + pixelBytes, '\0');
    auto* at = reinterpret_cast<uchar*>(bytes.data());
    *at++ = 'B';
    *at++ = 'M';
    // In order: file size, reserved, pixel data offset, info header size, width, positive height
    // (rows stored bottom-up), one plane, 24 bits, no compression, pixel data size, resolution,
    // and zero palette counts.
    put32(at, quint32(bytes.size()));
    put32(at, 0);
    put32(at, kHeaderBytes);
    put32(at, 40);
    put32(at, quint32(w));
    put32(at, quint32(h));
    put16(at, 1);
    put16(at, 24);
    put32(at, 0);
    put32(at, quint32(pixelBytes));
    // A negative dots-per-metre value is clamped to zero.
    put32(at, quint32(std::max(0, rgb32.dotsPerMeterX())));
    put32(at, quint32(std::max(0, rgb32.dotsPerMeterY())));
    put32(at, 0);
    put32(at, 0);
    auto* pixels = reinterpret_cast<uchar*>(bytes.data()) + kHeaderBytes;
    for (int y = 0; y < h; ++y) {
        // Reads each scanline as 32-bit QRgb. encodeImage passes the Format_RGB32 result of
        // opaqueImage.
        const auto* src = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        // Source row y goes to file row h-1-y, because BMP stores the bottom row first.
        uchar* dst = pixels + (h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            dst[0] = uchar(qBlue(src[x]));
            dst[1] = uchar(qGreen(src[x]));
            dst[2] = uchar(qRed(src[x]));
            dst += 3;
        }
    }
    return bytes;
}

} // namespace

QSize fittedSize(QSize size, QSize box)
{
    // An invalid or zero-area size yields an invalid QSize.
    if (!size.isValid() || size.isEmpty())
        return {};
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    QSize out;
    // Compares aspect ratios by cross-multiplying in 64 bits. For 4000x3000 into 1000x1000,
    // 4000*1000 >= 3000*1000, so width is the limit: 1000x750.
    if (qint64(size.width()) * box.height() >= qint64(size.height()) * box.width())
        out = QSize(box.width(), qRound(double(size.height()) * box.width() / size.width()));
    else
        out = QSize(qRound(double(size.width()) * box.height() / size.height()), box.height());
    // Keeps each side at least 1: for 10000x1 into 100x100, the height rounds to 0 and becomes 1.
    return out.expandedTo(QSize(1, 1));
}

QImage opaqueImage(const QImage& image)
{
    if (image.isNull())
        return {};
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // The transparent picture is drawn over a white fill with the painter's default source-over
    // blending.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // The painter is ended before flat is returned, so all drawing is finished.
    painter.end();
    return flat;
}

QImage loadImage(const QString& path, QString* error)
{
    return decode(path, QSize(), error);
}

PictureRead readPictureFile(const QString& path, QByteArray* bytes, QString* error)
{
    // Cleared first, so bytes is empty on every outcome other than Whole.
    bytes->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return PictureRead::Failed;
    }
    // TooLarge sets no error; the file is left unread for the caller to stream.
    if (file.size() > kWholeReadBytes)
        return PictureRead::TooLarge;
    *bytes = file.readAll();
    // readAll can return partial data on a read error, so the device error is checked and the
    // bytes are dropped.
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        bytes->clear();
        return PictureRead::Failed;
    }
    return PictureRead::Whole;
}

QImage loadScaled(const QString& path, QSize box, QString* error)
{
    return decode(path, box, error);
}

QSize imageSize(const QString& path)
{
    if (path.isEmpty())
        return {};
    // The reader opens the file by path itself; a missing file gives an invalid size.
    QImageReader reader(path);
    return sizeFrom(reader);
}

QSize imageSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return sizeFrom(reader);
}

QImage loadScaled(const QByteArray& bytes, QSize box, const QString& name, QString* error)
{
    return decodeBytes(bytes, name, box, error);
}

QByteArray encodeImage(const QImage& image, int saveType, QString* error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("no picture to save"));
        return {};
    }
    if (saveType != kSaveTypeWorking && saveType != kSaveTypeJpeg) {
        setError(error, QStringLiteral("unknown save type %1").arg(saveType));
        return {};
    }
    // Both save types get the opaque RGB32 copy; BMP has no alpha here, and JPEG has none.
    const QImage flat = opaqueImage(image);
    if (saveType == kSaveTypeWorking)
        return encodeBmp(flat);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(flat)) {
        setError(error, QStringLiteral("cannot encode a picture: %1").arg(writer.errorString()));
        return {};
    }
    return bytes;
}

bool writeImage(const QImage& image, const QString& path, int saveType, QString* error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name given"));
        return false;
    }
    const QByteArray bytes = encodeImage(image, saveType, error);
    // Empty bytes mean encodeImage failed and has already set the error, so path is not touched.
    if (bytes.isEmpty())
        return false;
    return commitFile(path, bytes, error);
}

} // namespace kf
