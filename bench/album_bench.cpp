// One whole upload of 20 photos of 640 x 480 on loopback: from the bitmaps
// in the upload folder to the moment the notice would show (JPEG and small
// copies on both cores, FTP to a real FTP server, registration, goodbye).
// The photos carry sensor-like noise, so JPEG encoding costs what it costs
// on a camera picture.

#include "benchmain.h"
#include "fakealbumserver.h"
#include "ftpserver.h"
#include "transfer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace kf::album;

class SilentPrompts : public AlbumPrompts {
public:
    void inform(const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool askOkCancel(const QString&, const QString&) override { return false; }
};

QImage photoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            line[x] = qRgb(std::clamp(x * 255 / width + noise, 0, 255),
                std::clamp(y * 255 / height + noise, 0, 255), std::clamp(128 + noise * 2, 0, 255));
        }
    }
    return image;
}

void BM_Upload20Photos(benchmark::State& state)
{
    test::FtpServer ftp;
    test::FakeAlbumServer server;
    if (!ftp.isRunning()) {
        state.SkipWithError("no FTP server");
        return;
    }
    QTemporaryDir upload;
    for (int i = 0; i < 20; ++i)
        photoLike(640, 480, quint32(i + 1))
            .save(upload.filePath(QStringLiteral("20261213@%1.bmp").arg(i)), "BMP");
    AlbumSettings settings;
    settings.server
        = ServerConfig::fromValues(QStringLiteral("127.0.0.1"), server.port(), ftp.user(), ftp.password());
    settings.ftpPort = ftp.port();
    SilentPrompts prompts;
    int run = 0;
    for (auto _ : state) {
        server.user = QStringLiteral("bench%1").arg(++run);
        Transfer transfer(settings, {server.user, server.password, upload.path(), {}, {}}, prompts);
        transfer.start();
        while (transfer.isRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (transfer.outcome() != Transfer::Outcome::Succeeded || transfer.photosRegistered() != 20) {
            state.SkipWithError("upload failed");
            return;
        }
    }
}
BENCHMARK(BM_Upload20Photos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
