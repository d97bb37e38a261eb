// capture-tool as an operator runs it, with and without the test camera.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

// Runs the built tool with the test camera switched on or off through the environment. A run that
// takes more than 30 s is killed, and it or a crash gives exit code -1.
ToolRun tool(const QStringList& args, bool testCamera = true)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (testCamera)
        env.insert("KINFOLIO_TEST_CAMERA", "1");
    else
        env.remove("KINFOLIO_TEST_CAMERA");
    p.setProcessEnvironment(env);
    p.start(CAPTURE_TOOL_PATH, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

std::uint32_t le32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CaptureTool, ListsTheTestCameraOnlyWhenEnabled)
{
    const ToolRun on = tool({"--list"});
    EXPECT_EQ(on.exitCode, 0);
    // When enabled, the test camera is the last name listed.
    EXPECT_TRUE(on.out.endsWith("Test Camera\n")) << on.out.constData();
    const ToolRun off = tool({"--list"}, false);
    EXPECT_EQ(off.exitCode, 0);
    EXPECT_FALSE(off.out.contains("Test Camera"));
}

TEST(CaptureTool, GrabsRawAndProcessedFrames)
{
    // An opaque band over rows 0 to 119, the top quarter of 480 rows.
    QTemporaryDir dir;
    // Opaque band of a colour the test pattern never shows over the top
    // quarter of a 4:3 foreground, transparent below.
    QImage fore(640, 480, QImage::Format_RGBA8888);
    fore.fill(Qt::transparent);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 640; ++x)
            fore.setPixelColor(x, y, QColor(12, 34, 56));
    const QString png = dir.filePath("fore.png");
    ASSERT_TRUE(fore.save(png));

    const QString raw = dir.filePath("raw.bmp"), processed = dir.filePath("processed.bmp");
    // The raw grab sets the size explicitly, while the processed one does not. Both files must be
    // 640 × 480 × 3 + 54 = 921654 bytes.
    ASSERT_EQ(
        tool({"--grab", raw, "--device", "Test Camera", "--width", "640", "--height", "480", "--fore", png})
            .exitCode,
        0);
    ASSERT_EQ(
        tool({"--grab", processed, "--device", "Test Camera", "--processed", "--fore", png}).exitCode, 0);
    for (const QString& path : {raw, processed}) {
        const QByteArray b = readAll(path);
        ASSERT_EQ(b.size(), 921654);
        EXPECT_EQ(le32(b, 2), 921654u);
        EXPECT_EQ(le32(b, 10), 54u);
    }
    // Read back as pictures: the band shows in the processed one only.
    const QImage rawImage(raw), processedImage(processed);
    ASSERT_EQ(processedImage.size(), QSize(640, 480));
    EXPECT_EQ(processedImage.pixelColor(300, 20), QColor(12, 34, 56));
    EXPECT_NE(processedImage.pixelColor(300, 300), QColor(12, 34, 56));
    EXPECT_NE(rawImage.pixelColor(300, 20), QColor(12, 34, 56));
}

TEST(CaptureTool, HelpExitsZero)
{
    const ToolRun help = tool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--format BGR|BGRx|RGB16|RGB15")) << help.out.constData();
}

// A still in each frame type Grab takes shows the camera's colours: every
// pixel of a row across the colour bars is one of the colours the 24-bit
// still shows there (the bars scroll, so positions differ between stills).
TEST(CaptureTool, StillsOfEveryFrameTypeShowTheCameraColours)
{
    QTemporaryDir dir;
    const QString bgr = dir.filePath("BGR.bmp");
    ASSERT_EQ(tool({"--grab", bgr, "--device", "Test Camera", "--format", "BGR"}).exitCode, 0);
    const QImage reference(bgr);
    ASSERT_EQ(reference.size(), QSize(640, 480));
    // Every colour on row 20 of the 24-bit still forms the reference set that the other types must
    // match.
    const int row = 20;
    std::vector<QColor> bars;
    for (int x = 0; x < 640; ++x)
        bars.push_back(reference.pixelColor(x, row));
    struct Case {
        const char* format;
        int fileSize;
        int tolerance;
    };
    // BGRx uses 4 bytes a pixel plus 54. RGB16 uses 2 bytes plus 66 because its 12 mask bytes
    // follow the info header. RGB15 uses 2 bytes plus 54 with no masks.
    for (const Case c : {Case {"BGRx", 640 * 480 * 4 + 54, 0}, Case {"RGB16", 640 * 480 * 2 + 66, 8},
             Case {"RGB15", 640 * 480 * 2 + 54, 8}}) {
        SCOPED_TRACE(c.format);
        const QString path = dir.filePath(QString("%1.bmp").arg(c.format));
        ASSERT_EQ(tool({"--grab", path, "--device", "Test Camera", "--format", c.format}).exitCode, 0);
        EXPECT_EQ(QFile(path).size(), c.fileSize);
        const QImage still(path);
        ASSERT_EQ(still.size(), QSize(640, 480));
        for (int x = 0; x < 640; ++x) {
            const QColor got = still.pixelColor(x, row);
            const bool known = std::any_of(bars.begin(), bars.end(), [&](const QColor& b) {
                return std::abs(b.red() - got.red()) <= c.tolerance
                    && std::abs(b.green() - got.green()) <= c.tolerance
                    && std::abs(b.blue() - got.blue()) <= c.tolerance;
            });
            ASSERT_TRUE(known) << "column " << x << ": " << got.red() << ", " << got.green() << ", "
                               << got.blue();
        }
    }
    // An unknown format is refused by the parser with exit code 2, before any camera is opened.
    EXPECT_EQ(tool({"--grab", dir.filePath("x.bmp"), "--format", "YUY2"}).exitCode, 2);
}

TEST(CaptureTool, FailuresExitNonZeroAndWriteNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no/such/folder/shot.bmp");
    EXPECT_EQ(tool({"--grab", missing, "--device", "Test Camera"}).exitCode, 1);
    EXPECT_FALSE(QFile::exists(missing));
    const QString shot = dir.filePath("shot.bmp");
    // With no camera and the test camera off, a grab without --device fails with code 1.
    if (tool({"--list"}, false).out.isEmpty()) { // a machine without cameras
        EXPECT_EQ(tool({"--grab", shot}, false).exitCode, 1);
    }
    EXPECT_EQ(tool({"--grab", shot, "--device", "No Such Camera"}).exitCode, 1);
    // A foreground that cannot be loaded fails after the camera starts, and no file is written.
    EXPECT_EQ(
        tool({"--grab", shot, "--device", "Test Camera", "--fore", dir.filePath("missing.png")}).exitCode, 1);
    EXPECT_FALSE(QFile::exists(shot));
    // Each of these is refused by the parser with code 2. They cover no arguments, --grab with no
    // file, --list with --grab, width without height, a width that is not a number, unplug without
    // replug, replug before unplug, and unplug outside watch mode.
    for (const QStringList& bad : {QStringList {}, QStringList {"--grab"},
             QStringList {"--list", "--grab", shot}, QStringList {"--grab", shot, "--width", "640"},
             QStringList {"--grab", shot, "--width", "x", "--height", "480"},
             QStringList {"--watch", "2", "--unplug-after", "500"},
             QStringList {"--watch", "2", "--unplug-after", "900", "--replug-after", "500"},
             QStringList {"--grab", shot, "--unplug-after", "5", "--replug-after", "9"}})
        EXPECT_EQ(tool(bad).exitCode, 2) << bad.join(' ').toStdString();
}

TEST(CaptureTool, WatchShowsTheTestCameraGoingAndComingBack)
{
    // The test camera is pulled at 800 ms and put back at 1800 ms within a 4-second watch. The
    // output must show the loss before the return and end with the live picture.
    const ToolRun run = tool(
        {"--watch", "4", "--device", "Test Camera", "--unplug-after", "800", "--replug-after", "1800"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    const int lost = run.out.indexOf("camera lost");
    const int back = run.out.indexOf("camera back");
    EXPECT_GE(lost, 0) << run.out.toStdString();
    EXPECT_GT(back, lost) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("live at the end\n"));
}

} // namespace
