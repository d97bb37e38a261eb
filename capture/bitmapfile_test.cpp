// The bitmap file a still capture writes.
#include "bitmapfile.h"
#include "imagegrabber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace capture {
namespace {

// Reads four bytes at `at` as a little-endian value, taking the highest byte first and shifting it
// up, the reverse of put32.
std::uint32_t le32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

TEST(BitmapFile, HeaderInfoHeaderAndFrameByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.bmp");
    // Distinct byte patterns in the info header and the frame make any shifted or misplaced byte
    // show up in the comparisons.
    std::uint8_t info[40];
    for (int i = 0; i < 40; ++i)
        info[i] = static_cast<std::uint8_t>(0xA0 + i);
    // The size of a 640×480 frame at 3 bytes a pixel.
    std::vector<std::uint8_t> frame(921600);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7);

    ASSERT_EQ(writeBitmapFile(path, info, frame.data(), frame.size()), BitmapWriteResult::Written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // The 921600 frame bytes plus the 54 header bytes.
    ASSERT_EQ(b.size(), 921654);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(b, 2), 921654u);
    // One 32-bit read at offset 6 covers both 16-bit reserved words.
    EXPECT_EQ(le32(b, 6), 0u); // both reserved words
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(QByteArray(b.constData() + 14, 40), QByteArray(reinterpret_cast<const char*>(info), 40));
    EXPECT_EQ(0, std::memcmp(b.constData() + 54, frame.data(), frame.size()));
}

TEST(BitmapFile, FailureWritesNothingAndKeepsAnExistingFile)
{
    QTemporaryDir dir;
    const std::uint8_t info[40] = {40};
    const std::uint8_t frame[12] = {1, 2, 3};

    const QString missing = dir.filePath("no/such/folder/shot.bmp");
    // With no folder, the folder check after the failed commit reports CannotCreate.
    EXPECT_EQ(writeBitmapFile(missing, info, frame, sizeof frame), BitmapWriteResult::CannotCreate);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(writeBitmapFile(QString(), info, frame, sizeof frame), BitmapWriteResult::CannotCreate);
    // A folder where the file should go.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.bmp"));
    // A directory at the path is rejected by the isDir check before any buffer is built.
    EXPECT_EQ(writeBitmapFile(dir.filePath("taken.bmp"), info, frame, sizeof frame),
        BitmapWriteResult::CannotCreate);

    // Replacing a file: the new content replaces the old one completely.
    const QString path = dir.filePath("old.bmp");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    ASSERT_EQ(writeBitmapFile(path, info, frame, sizeof frame), BitmapWriteResult::Written);
    // 12 frame bytes + 54 header bytes = 66, so none of the old 5000 bytes remain.
    EXPECT_EQ(QFile(path).size(), 66);
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ReadOther);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"old.bmp"});
}

// A frame of each type Grab takes, written as a still capture writes it,
// decoded by Qt and by ImageMagick: every file shows the camera's colours
// (within what the type keeps of them).
struct Rgb {
    int r, g, b;
};

// Builds the frame bottom row first, with each row padded to a multiple of 4 bytes. `kind` doubles
// as the bit count for 24 and 32, while 16565 and 16555 both mean 16 bits. For width 4, 24 bits
// gives (96 + 31) / 32 * 4 = 12 bytes a row, and 16 bits gives 8.
std::vector<std::uint8_t> EncodeFrame(const std::vector<Rgb>& px, int width, int height, int kind)
{
    const int bits = kind > 32 ? 16 : kind; // kind: 24, 32, 16565 or 16555
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(rowBytes * height), 0);
    for (int y = 0; y < height; ++y) // buffer row y is picture row height - 1 - y
        for (int x = 0; x < width; ++x) {
            const Rgb c = px[static_cast<std::size_t>((height - 1 - y) * width + x)];
            std::uint8_t* p = frame.data() + y * rowBytes + x * bits / 8;
            if (bits >= 24) {
                // 24- and 32-bit pixels are stored blue, green, red.
                p[0] = static_cast<std::uint8_t>(c.b);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.r);
                if (bits == 32)
                    p[3] = 0; // what a camera's unused byte often holds
                continue;
            }
            // 5:6:5 keeps the top 5 bits of red, 6 of green and 5 of blue; 5:5:5 keeps 5 of each
            // and leaves the top bit zero. For example red 200 becomes 200 >> 3 = 25.
            const unsigned v = kind == 16565 ? ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)
                                             : ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
            // The 16-bit pixel is written low byte first.
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
        }
    return frame;
}

// The picture ImageMagick reads from a file, top row first, 3 bytes a pixel.
QByteArray MagickRgb(const QString& path)
{
    // Has ImageMagick's convert write the decoded picture as raw 8-bit RGB to standard output. A
    // timeout or a non-zero exit gives an empty result.
    QProcess p;
    p.start("convert", {path, "-depth", "8", "rgb:-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

TEST(BitmapFile, EveryFrameTypeDecodesToTheCameraColours)
{
    // A 4×2 picture with black, white and mixed colours, some with low bits that the 16-bit types
    // drop.
    const int W = 4, H = 2;
    const std::vector<Rgb> picture {{128, 128, 128}, {200, 40, 16}, {32, 184, 64}, {24, 48, 224},
        {255, 255, 255}, {0, 0, 0}, {248, 252, 248}, {96, 160, 8}};
    struct Case {
        const char* name;
        int bits; // 16565 for 5:6:5
        grab::SubType type;
        int tolerance;
    };
    // The ImageMagick checks run only when convert can be started; the Qt checks always run.
    const bool haveMagick = QProcess::execute("convert", {"-version"}) == 0;
    // Tolerance is 0 for 24 and 32 bits, and 7 for the 16-bit types, since dropping the low 3 bits
    // of a channel loses at most 7.
    for (const Case c : {Case {"BGR", 24, grab::SubType::Rgb24, 0},
             Case {"BGRx", 32, grab::SubType::Rgb32, 0}, Case {"RGB16", 16565, grab::SubType::Rgb565, 7},
             Case {"RGB15", 16555, grab::SubType::Rgb555, 7}}) {
        SCOPED_TRACE(c.name);
        const int bitCount = c.bits > 32 ? 16 : c.bits;
        const std::vector<std::uint8_t> frame = EncodeFrame(picture, W, H, c.bits);
        // The header Grab reports for the type.
        grab::BitmapInfoHeader info {};
        info.biSize = 40;
        info.biWidth = W;
        info.biHeight = H;
        info.biPlanes = 1;
        info.biBitCount = static_cast<std::uint16_t>(bitCount);
        // Only 5:6:5 is marked BI_BITFIELDS and gets kMasks565; 5:5:5 is written as plain 16-bit
        // with no masks.
        info.biCompression = c.type == grab::SubType::Rgb565 ? grab::kBiBitfields : 0;
        info.biSizeImage = static_cast<std::uint32_t>(frame.size());
        QTemporaryDir dir;
        const QString path = dir.filePath(QString("%1.bmp").arg(c.name));
        ASSERT_EQ(writeBitmapFile(path, reinterpret_cast<const std::uint8_t*>(&info), frame.data(),
                      frame.size(), c.type == grab::SubType::Rgb565 ? &kMasks565 : nullptr),
            BitmapWriteResult::Written);

        const QImage qt(path);
        ASSERT_EQ(qt.size(), QSize(W, H));
        const QByteArray magick = haveMagick ? MagickRgb(path) : QByteArray();
        if (haveMagick) {
            ASSERT_EQ(magick.size(), W * H * 3);
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The picture is compared top row first, so a decoder that failed to flip the
                // bottom-up frame would fail here.
                const Rgb want = picture[static_cast<std::size_t>(y * W + x)];
                const QColor got = qt.pixelColor(x, y);
                EXPECT_LE(std::abs(got.red() - want.r), c.tolerance) << "Qt (" << x << ", " << y << ")";
                EXPECT_LE(std::abs(got.green() - want.g), c.tolerance) << "Qt (" << x << ", " << y << ")";
                EXPECT_LE(std::abs(got.blue() - want.b), c.tolerance) << "Qt (" << x << ", " << y << ")";
                if (!haveMagick)
                    continue;
                const auto* m = reinterpret_cast<const std::uint8_t*>(magick.constData()) + (y * W + x) * 3;
                EXPECT_LE(std::abs(m[0] - want.r), c.tolerance) << "ImageMagick (" << x << ", " << y << ")";
                EXPECT_LE(std::abs(m[1] - want.g), c.tolerance) << "ImageMagick (" << x << ", " << y << ")";
                EXPECT_LE(std::abs(m[2] - want.b), c.tolerance) << "ImageMagick (" << x << ", " << y << ")";
            }
    }
}

// A folder that takes no new file but lets an existing one be rewritten (an
// immutable folder, which stops root too): no temporary file can be made
// beside the photo, so the write fails and the photo is left as it was,
// never truncated and rewritten in place.
TEST(BitmapFile, NoTemporaryFileMeansNoWriteAndTheOldFileKept)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("photos");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/Photo1.bmp";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    // Makes the folder immutable and skips the test where chattr fails. Unlock clears the flag on
    // every exit, even after a failed assertion, so the temporary directory can still be removed.
    if (QProcess::execute("chattr", {"+i", folder}) != 0)
        GTEST_SKIP() << "no immutable folders here";
    struct Unlock {
        QString folder;
        ~Unlock() { QProcess::execute("chattr", {"-i", folder}); }
    } unlock {folder};
    {
        // If a new file can still be created, the condition cannot be set up, and the test is
        // skipped.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly))
            GTEST_SKIP() << "the immutable folder still takes new files";
    }

    const std::uint8_t info[40] = {40};
    const std::uint8_t frame[12] = {1, 2, 3};
    // Any failure result passes. What matters is that the old 5000 bytes stay and that no other
    // file appears in the folder.
    EXPECT_NE(writeBitmapFile(path, info, frame, sizeof frame), BitmapWriteResult::Written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(5000, 'x'));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList {"Photo1.bmp"});
}

} // namespace
} // namespace capture
