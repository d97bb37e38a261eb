// Thumbnails: EXIF thumbnails when they are good enough, orientation, the
// broken-picture mark, and the loader's cache against changed files.

#include "browserfixture.h"
#include "thumbnails.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kf::browser;
namespace t = kf::browser::test;

namespace {

// An 800x600 picture fits this box as 100x75, because 97*800/600 is about 129, which is wider than
// 100. A 600x800 picture fits as 73x97, since 97*600/800 is 72.75. A square picture fits as 97x97.
const QSize kBox(100, 97);

// The main pictures are painted red and the embedded or replacing pictures blue, so a red value
// below 100 at a point inside the thumbnail means the blue one was shown.
int redAt(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

// Runs the event loop until the loader has delivered everything.
void settle(ThumbnailLoader& loader)
{
    // waitForIdle only waits for the decoding to finish; the loaded() signals still have to be
    // delivered by this thread's event loop.
    loader.waitForIdle();
    // The loop always runs at least two rounds, then stops once busy() is false, and gives up
    // after 20 rounds of up to 20 ms each.
    for (int i = 0; i < 20 && (loader.busy() || i < 2); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(Thumbnails, EmbeddedThumbnailServesOnlyWhenLargeEnoughAndOfTheSameShape)
{
    QTemporaryDir dir;
    // The main picture is red, its embedded thumbnails blue: the colour says
    // which one was decoded.
    const QImage main = t::testPicture(QSize(800, 600), QColor(230, 20, 20));
    const QByteArray jpeg = t::jpegBytes(main);
    struct Case {
        QSize thumb;
        bool used;
    };
    // 160x120 has the 4:3 shape of the picture and is larger than its 100x75 fit, so it is used.
    // 80x60 is smaller than that fit, and 160x90 has another shape, so both are refused.
    for (const Case c : {Case {{160, 120}, true}, {{80, 60}, false}, {{160, 90}, false}}) {
        const QString path = dir.filePath("p.jpg");
        ASSERT_TRUE(t::writeBytes(path, t::withExif(jpeg, 1, t::testPicture(c.thumb, QColor(20, 20, 230)))));
        const Thumbnail th = decodeThumbnail(path, kBox);
        ASSERT_FALSE(th.image.isNull()) << th.error.toStdString();
        // The size is 100x75 in every case, so only the colour tells which source was decoded.
        EXPECT_EQ(th.image.size(), QSize(100, 75)) << c.thumb.width();
        EXPECT_EQ(redAt(th.image, 50, 60) < 100, c.used) << c.thumb.width() << "x" << c.thumb.height();
    }
}

TEST(Thumbnails, OrientationAppliedAlikeToEmbeddedAndDecodedPictures)
{
    QTemporaryDir dir;
    const QImage main = t::testPicture(QSize(800, 600), QColor(230, 230, 230));
    // This thumbnail has the picture's proportions and is larger than its fit, so it qualifies
    // whenever embedded is true.
    const QImage thumb = main.scaled(160, 120);
    // 6: the stored picture is shown turned a quarter clockwise, so its dark
    // top band is the right edge; 8 the other way, 3 at the bottom.
    struct Case {
        int orientation;
        QPoint dark, light;
    };
    for (const Case c : {Case {6, {70, 50}, {5, 50}}, {8, {2, 50}, {70, 50}}, {3, {50, 70}, {50, 5}}}) {
        // Each orientation is tried with and without an embedded thumbnail, so both decoding paths
        // must turn the picture the same way.
        for (const bool embedded : {true, false}) {
            const QString path = dir.filePath("o.jpg");
            ASSERT_TRUE(t::writeBytes(
                path, t::withExif(t::jpegBytes(main), c.orientation, embedded ? thumb : QImage())));
            const Thumbnail th = decodeThumbnail(path, kBox);
            ASSERT_FALSE(th.image.isNull());
            // Orientations 6 and 8 swap width and height, so 600x800 fits as 73x97; orientation 3
            // keeps 100x75.
            const bool sideways = c.orientation != 3;
            EXPECT_EQ(th.image.size(), sideways ? QSize(73, 97) : QSize(100, 75)) << c.orientation;
            EXPECT_LT(qGray(th.image.pixel(c.dark)), 80) << c.orientation << " embedded " << embedded;
            EXPECT_GT(qGray(th.image.pixel(c.light)), 150) << c.orientation << " embedded " << embedded;
        }
    }
}

TEST(Thumbnails, DamagedExifFallsBackToThePicture)
{
    QTemporaryDir dir;
    QByteArray bytes = t::withExif(t::jpegBytes(t::testPicture(QSize(400, 300), QColor(230, 20, 20))), 1,
        t::testPicture(QSize(160, 120), QColor(20, 20, 230)));
    // Point the thumbnail far outside the block.
    const int at = bytes.indexOf(QByteArray("\x01\x02\x04\x00", 4));
    ASSERT_GT(at, 0);
    // Two bytes at a fixed distance after the found entry are set to high values, so the stated
    // position lands beyond the block. The decoder must then ignore the embedded thumbnail and
    // read the red main picture.
    bytes[at + 8] = char(0xF0);
    bytes[at + 9] = char(0xFF);
    ASSERT_TRUE(t::writeBytes(dir.filePath("d.jpg"), bytes));
    const Thumbnail th = decodeThumbnail(dir.filePath("d.jpg"), kBox);
    ASSERT_FALSE(th.image.isNull());
    EXPECT_GT(redAt(th.image, 50, 60), 150);
}

TEST(Thumbnails, CutOrGarbledExifIsRefusedSafely)
{
    const QByteArray good = t::withExif(t::jpegBytes(t::testPicture(QSize(400, 300), QColor(230, 20, 20))), 6,
        t::testPicture(QSize(160, 120), QColor(20, 20, 230)));
    // The 400x300 picture with orientation 6 is seen as 300x400.
    const QSize picture(300, 400);
    ASSERT_FALSE(exifThumbnail(good, kBox, picture).isNull());
    // The EXIF block runs from offset 2 to its stated length's end.
    const int exifEnd = 4 + (uchar(good[4]) << 8 | uchar(good[5]));
    ASSERT_GT(exifEnd, 100);
    // Every prefix that stops before the block's end must give a null image, never a partial one.
    for (int n = 0; n < exifEnd; ++n)
        EXPECT_TRUE(exifThumbnail(good.left(n), kBox, picture).isNull()) << n;
    // A fixed seed makes the 2000 rounds of damage the same on every run.
    quint32 seed = 7;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bad = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The damaged offsets fall from 4 up to 4 plus the smaller of 120 and the block
            // length, minus one.
            const int at = 4 + int((seed >> 8) % quint32(std::min<qsizetype>(120, exifEnd - 4)));
            bad[at] = char(seed >> 24);
        }
        (void)exifThumbnail(bad, kBox, picture); // must neither crash nor read outside
    }
}

TEST(Thumbnails, UnreadablePictureGivesAnErrorAndAMark)
{
    QTemporaryDir dir;
    // The file has only a JPEG start marker followed by text, so decoding must fail and report an
    // error.
    ASSERT_TRUE(t::writeBytes(dir.filePath("bad.jpg"), "\xFF\xD8 not really"));
    const Thumbnail th = decodeThumbnail(dir.filePath("bad.jpg"), kBox);
    EXPECT_TRUE(th.image.isNull());
    EXPECT_FALSE(th.error.isEmpty());
    const QImage mark = brokenPicture(kBox, "bad.jpg");
    EXPECT_EQ(mark.size(), kBox);
    // A pixel inside the card differs from a corner pixel, so the mark is more than a plain fill.
    EXPECT_NE(mark.pixel(50, 30), mark.pixel(2, 2)) << "the mark is drawn";
}

TEST(ThumbnailLoader, LoadsInTheBackgroundAndReadsChangedFilesAfresh)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        paths.append(dir.filePath(QString("p%1.jpg").arg(i)));
        ASSERT_TRUE(
            t::writeBytes(paths.last(), t::jpegBytes(t::testPicture(QSize(320, 240), QColor(230, 20, 20)))));
    }
    // The default capacity of 600 holds all twelve pictures.
    ThumbnailLoader loader(kBox);
    QSignalSpy loaded(&loader, &ThumbnailLoader::loaded);
    loader.request(paths);
    settle(loader);
    EXPECT_EQ(loaded.count(), 12);
    Thumbnail th;
    for (const QString& p : paths)
        EXPECT_TRUE(loader.lookup(p, &th)) << p.toStdString();

    // Asking again costs nothing.
    loaded.clear();
    loader.request(paths);
    settle(loader);
    // No signal is emitted, because request() skips every path that lookup() already gives.
    EXPECT_EQ(loaded.count(), 0);

    // Another picture under the same name is never shown as the old one.
    ASSERT_TRUE(t::writeBytes(paths[3], t::jpegBytes(t::testPicture(QSize(300, 300), QColor(20, 20, 230)))));
    EXPECT_FALSE(loader.lookup(paths[3], &th));
    loader.request({paths[3]});
    settle(loader);
    ASSERT_TRUE(loader.lookup(paths[3], &th));
    // The new picture is square, so it fits as 97x97, and it is blue rather than red.
    EXPECT_EQ(th.image.size(), QSize(97, 97));
    EXPECT_LT(redAt(th.image, 50, 60), 100);

    QFile::remove(paths[5]);
    // lookup() fails for a file that has gone, even though its thumbnail was cached.
    EXPECT_FALSE(loader.lookup(paths[5], &th));
}

TEST(ThumbnailLoader, CacheStaysBounded)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        paths.append(dir.filePath(QString("p%1.jpg").arg(i)));
        ASSERT_TRUE(
            t::writeBytes(paths.last(), t::jpegBytes(t::testPicture(QSize(64, 48), QColor(230, 20, 20)))));
    }
    // A capacity of 4 with ten pictures forces the cache to drop entries.
    ThumbnailLoader loader(kBox, 4);
    loader.request(paths);
    settle(loader);
    int kept = 0;
    for (const QString& p : paths)
        kept += loader.lookup(p, nullptr) ? 1 : 0;
    EXPECT_EQ(kept, 4);
}
