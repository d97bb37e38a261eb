/*
 * Builds the test pictures and files, and provides fakes that record their calls. testPicture
 * draws an image and jpegBytes encodes it. withExif splices a hand-built little-endian EXIF block
 * into those bytes, and makeCameraFolder combines all three to fill a folder through writeBytes.
 * FakeAlbumWindows returns the answers set in its fields and stores what each call was given.
 */
#include "browserfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace kf::browser::test {

QImage testPicture(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width(), size.height() / 4), QColor(20, 20, 20));
    // Pen width and line spacing grow with the picture's width, never below 1 and 8 pixels, so
    // large pictures still show texture.
    p.setPen(QPen(colour.lighter(150), std::max(1, size.width() / 200)));
    for (int x = 0; x < size.width(); x += std::max(8, size.width() / 40))
        p.drawLine(x, size.height() / 4, size.width() - x, size.height());
    p.end();
    return image;
}

QByteArray jpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

namespace {

void put16(QByteArray& b, quint16 v)
{
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

// One 12-byte IFD entry with a count of 1. A type 3 value fills the first two bytes of the
// four-byte value field and is padded with zeros; any other type is written as 32 bits.
void entry(QByteArray& b, quint16 tag, quint16 type, quint32 value)
{
    put16(b, tag);
    put16(b, type);
    put32(b, 1);
    if (type == 3) {
        put16(b, quint16(value));
        put16(b, 0);
    } else {
        put32(b, value);
    }
}

} // namespace

QByteArray withExif(const QByteArray& jpeg, int orientation, const QImage& thumbnail)
{
    const QByteArray thumb = thumbnail.isNull() ? QByteArray() : jpegBytes(thumbnail, 80);
    // Little-endian TIFF: header, IFD0 (orientation), IFD1 (thumbnail).
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);
    const int ifd0Entries = orientation > 0 ? 1 : 0;
    // IFD1 follows IFD0's 2-byte count, 12 bytes per entry and the 4-byte next link: 26 with an
    // orientation, 14 without.
    const quint32 ifd1 = 8 + 2 + 12 * ifd0Entries + 4;
    put16(tiff, quint16(ifd0Entries));
    if (orientation > 0)
        entry(tiff, 0x0112, 3, quint32(orientation));
    // A zero link ends the IFD chain when there is no thumbnail.
    put32(tiff, thumb.isEmpty() ? 0 : ifd1);
    if (!thumb.isEmpty()) {
        // The thumbnail bytes start after IFD1's three entries and its link, at ifd1 + 42, which
        // is 68 when an orientation is present.
        const quint32 data = ifd1 + 2 + 12 * 3 + 4;
        put16(tiff, 3);
        entry(tiff, 0x0103, 3, 6);
        entry(tiff, 0x0201, 4, data);
        entry(tiff, 0x0202, 4, quint32(thumb.size()));
        put32(tiff, 0);
        tiff.append(thumb);
    }
    QByteArray app1("\xFF\xE1", 2);
    // The segment length is big-endian and counts its own two bytes, the six Exif bytes and the
    // TIFF data, but not the FF E1 marker.
    const quint16 length = quint16(2 + 6 + tiff.size());
    app1.append(char(length >> 8));
    app1.append(char(length & 0xFF));
    app1.append("Exif\0\0", 6);
    app1.append(tiff);
    // The block goes right after the first two bytes, the JPEG start marker.
    QByteArray out = jpeg.left(2);
    out.append(app1);
    out.append(jpeg.mid(2));
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool makeCameraFolder(const QString& folder, int count, QSize size, bool exifThumbnails)
{
    static const QColor colours[] = {QColor(200, 80, 60), QColor(60, 160, 90), QColor(70, 90, 200),
        QColor(210, 190, 60), QColor(150, 70, 170), QColor(60, 170, 180)};
    QByteArray bytes[6];
    for (int c = 0; c < 6; ++c) {
        const QImage picture = testPicture(size, colours[c]);
        bytes[c] = jpegBytes(picture);
        if (exifThumbnails)
            bytes[c] = withExif(
                bytes[c], 1, picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    for (int i = 0; i < count; ++i) {
        // Returns false at the first write that fails, leaving the files already written.
        if (!writeBytes(QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i + 1, 4, 10, QLatin1Char('0')),
                bytes[i % 6]))
            return false;
    }
    return true;
}

SignIn FakeAlbumWindows::signIn(QWidget*, const AlbumServer&)
{
    calls.append(QStringLiteral("signIn"));
    return answerSignIn;
}

AlbumChoice FakeAlbumWindows::chooseAlbum(QWidget*, const SignIn&, const AlbumServer&)
{
    calls.append(QStringLiteral("chooseAlbum"));
    return answerChoice;
}

bool FakeAlbumWindows::upload(QWidget*, const UploadOrder& o)
{
    calls.append(QStringLiteral("upload"));
    order = o;
    // The folder is listed at call time, so a test sees which copies existed when the upload
    // began.
    filesAtUpload = QDir(o.folder).entryList(QDir::Files, QDir::Name);
    return answerUpload;
}

} // namespace kf::browser::test
