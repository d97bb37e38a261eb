// The photo browser on this machine: from a folder change until all 12
// thumbnails of the first page are shown (12-megapixel camera JPEGs with and
// without embedded EXIF thumbnails, the run's 640 x 480 bitmaps, a folder of
// 1,000 pictures including its listing), a page seen before, and one upload
// copy (AddPic) of a 12-megapixel JPEG. The window runs hidden on the
// offscreen platform; every first-page run starts with an empty cache.

#include "benchmain.h"
#include "browser/browserfixture.h"
#include "browser/thumbswindow.h"
#include "browser/uploadcopy.h"
#include "imageio.h"
#include "picture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

namespace t = kf::browser::test;
using kf::browser::ThumbsWindow;

// A camera-like picture: gradients, shapes and sensor noise, so the JPEG
// is as large and as slow to decode as a real photo.
QImage cameraPicture(QSize size, int seed)
{
    // A gradient that changes with the seed, plus an ellipse. Each channel then gets noise from -8
    // to 7, taken from the top four bits of a linear congruential step. Example: s >> 28 = 3 gives
    // n = -5. The painter ends before the scanlines are written directly.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(90 + seed * 20, 140, 200));
    g.setColorAt(1, QColor(220, 180 - seed * 10, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(240, 200, 170));
    p.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.width() / 6, size.height() / 4);
    p.end();
    quint32 s = 12345u + quint32(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            s = s * 1664525u + 1013904223u;
            const int n = int(s >> 28) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

struct Folders {
    QTemporaryDir dir;
    QString camera, cameraExif, bitmaps, thousand, app;
    QString oneJpeg;

    Folders()
    {
        camera = dir.filePath("camera");
        cameraExif = dir.filePath("camera-exif");
        bitmaps = dir.filePath("run");
        thousand = dir.filePath("thousand");
        app = dir.filePath("app");
        for (const QString& f : {camera, cameraExif, bitmaps, thousand, app + "/PhotoSaved"})
            QDir().mkpath(f);
        // Three distinct pictures, each saved under four names. k = 0, for example, writes
        // IMG_0001, 0004, 0007 and 0010, so the 12 files need only three encodes of 4000 x 3000.
        for (int k = 0; k < 3; ++k) {
            const QImage picture = cameraPicture(QSize(4000, 3000), k);
            const QByteArray plain = t::jpegBytes(picture, 92);
            const QByteArray exif = t::withExif(
                plain, 1, picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            for (int i = k; i < 12; i += 3) {
                t::writeBytes(
                    QString("%1/IMG_%2.JPG").arg(camera).arg(i + 1, 4, 10, QLatin1Char('0')), plain);
                t::writeBytes(
                    QString("%1/IMG_%2.JPG").arg(cameraExif).arg(i + 1, 4, 10, QLatin1Char('0')), exif);
            }
        }
        oneJpeg = camera + "/IMG_0001.JPG";
        const QImage small = cameraPicture(QSize(640, 480), 1);
        const QByteArray bmp = kf::encodeImage(small, kf::kSaveTypeWorking);
        // 24 bitmaps fill two pages of 12, which BM_PageSeenBefore needs for scrolling.
        for (int i = 1; i <= 24; ++i)
            t::writeBytes(QString("%1/Photo%2.bmp").arg(bitmaps).arg(i), bmp);
        const QByteArray jpeg = t::jpegBytes(small, 90);
        // 1,000 copies of one JPEG, so listing the folder counts as well.
        for (int i = 1; i <= 1000; ++i)
            t::writeBytes(QString("%1/Photo%2.jpg").arg(thousand).arg(i), jpeg);
    }
};

Folders& folders()
{
    // Built once, on the first call. main calls it before any benchmark, so writing the files is
    // never timed.
    static Folders f;
    return f;
}

std::unique_ptr<ThumbsWindow> makeWindow()
{
    kf::browser::BrowserContext context;
    context.appFolder = folders().app;
    context.shootFolder = folders().bitmaps;
    context.uploadFolder = folders().app + "/PhotoSaved/picture";
    // Static, so the prompts outlive every window that points at them.
    static t::FakePrompts prompts;
    context.prompts = &prompts;
    return std::make_unique<ThumbsWindow>(context);
}

bool pageShown(ThumbsWindow& w)
{
    // Hidden cells are ignored, so a partly filled page counts as complete once its visible cells
    // have loaded.
    for (auto* cell : w.Thumb) {
        if (cell->isVisible() && cell->loading())
            return false;
    }
    return true;
}

// Sleeps in the event loop (as the booth does) until the page is complete.
void waitForPage(ThumbsWindow& w)
{
    // Without this check, exec could wait for a loaded signal that has already fired.
    if (pageShown(w))
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (pageShown(w))
            loop.quit();
    };
    const auto a = QObject::connect(&w.thumbnails(), &kf::browser::ThumbnailLoader::loaded, &loop, check);
    QTimer guard;
    // Rechecks every 50 ms, in case a cell finishes without a loaded signal reaching the check.
    QObject::connect(&guard, &QTimer::timeout, &loop, check);
    guard.start(50);
    loop.exec();
    QObject::disconnect(a);
}

void firstPage(benchmark::State& state, const QString& folder)
{
    auto w = makeWindow();
    w->show();
    for (auto _ : state) {
        // Untimed: switch to another folder, drain the loader and clear the cache, so every timed
        // run starts cold. The reported time comes from clock through SetIterationTime.
        state.PauseTiming();
        w->changeFolder(folders().app);
        w->thumbnails().waitForIdle();
        QCoreApplication::processEvents();
        w->thumbnails().clearCache();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        w->changeFolder(folder);
        waitForPage(*w);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    w->close();
}

void BM_FirstPageCameraJpeg(benchmark::State& state)
{
    firstPage(state, folders().camera);
}
void BM_FirstPageCameraJpegExif(benchmark::State& state)
{
    firstPage(state, folders().cameraExif);
}
void BM_FirstPageRunBitmaps(benchmark::State& state)
{
    firstPage(state, folders().bitmaps);
}
void BM_FirstPageFolderOf1000(benchmark::State& state)
{
    firstPage(state, folders().thousand);
}

void BM_PageSeenBefore(benchmark::State& state)
{
    auto w = makeWindow();
    w->show();
    w->changeFolder(folders().bitmaps);
    waitForPage(*w);
    // Both pages are loaded once before the loop, so the timed scroll back to 0 finds them cached.
    // The untimed scroll to 12 restores the starting point.
    w->VScroll1->setValue(12);
    waitForPage(*w);
    w->thumbnails().waitForIdle();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w->VScroll1->setValue(0);
        waitForPage(*w);
        QCoreApplication::processEvents();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        w->VScroll1->setValue(12);
        waitForPage(*w);
        state.ResumeTiming();
    }
    w->close();
}

// One thumbnail decoded on the calling thread (no competition).
void BM_DecodeThumbnail(benchmark::State& state)
{
    // Range 0 is a plain camera JPEG, 1 the same picture with an EXIF thumbnail, and 2 a bitmap.
    const QString path = state.range(0) == 0 ? folders().oneJpeg
        : state.range(0) == 1                ? folders().cameraExif + "/IMG_0001.JPG"
                                             : folders().bitmaps + "/Photo1.bmp";
    for (auto _ : state)
        benchmark::DoNotOptimize(kf::browser::decodeThumbnail(path, QSize(100, 97)));
}

void BM_AddPicCameraJpeg(benchmark::State& state)
{
    // Each iteration writes the same copy file, which is removed after the loop.
    const QString copy = folders().app + "/PhotoSaved/bench@copy.bmp";
    const int angle = int(state.range(0));
    for (auto _ : state) {
        QString error;
        if (!kf::browser::makeUploadCopy(folders().oneJpeg, angle, copy, &error))
            state.SkipWithError(qPrintable(error));
    }
    QFile::remove(copy);
}

} // namespace

BENCHMARK(BM_FirstPageCameraJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_FirstPageCameraJpegExif)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_FirstPageRunBitmaps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_FirstPageFolderOf1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_PageSeenBefore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DecodeThumbnail)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddPicCameraJpeg)->Arg(0)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    folders();
    return runBenchmarks(argc, argv);
}
