// The notice's content: the token link only with both a site and a token,
// and its QR code as a phone can read it from the screen.

#include "uploadnotice.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kf::album;

namespace {

const QString kSite = QStringLiteral("http://127.0.0.1:8080");
const QString kToken = QStringLiteral("Ab0-_xYz9Ab0-_xYz9Ab0-");

TEST(UploadNotice, LinkOnlyWithASiteAndAToken)
{
    const struct {
        QString site;
        QString token;
        QString link;
    } cases[] = {
        {kSite, kToken, kSite + QStringLiteral("/t/") + kToken},
        {QStringLiteral("https://photos.example.com/booth"), QStringLiteral("t"),
            QStringLiteral("https://photos.example.com/booth/t/t")},
        {{}, kToken, {}},
        {kSite, {}, {}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        const UploadNotice n(QStringLiteral("Snapolia"), QStringLiteral("旅行"),
            QStringLiteral("261213010203121234"), c.site, c.token);
        EXPECT_EQ(n.siteName(), QStringLiteral("Snapolia"));
        EXPECT_EQ(n.albumName(), QStringLiteral("旅行"));
        EXPECT_EQ(n.checkCode(), QStringLiteral("261213010203121234"));
        EXPECT_EQ(n.link(), c.link) << c.site.toStdString() << " " << c.token.toStdString();
        EXPECT_EQ(n.hasQrCode(), !c.link.isEmpty());
        EXPECT_EQ(n.qrCode().isNull(), c.link.isEmpty());
    }
}

// The module at (x, y), counted in modules: true when black. Every pixel of
// the module must have the same value, black or white.
bool darkModule(const QImage& image, int scale, int x, int y)
{
    const int value = qGray(image.pixel(x * scale, y * scale));
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
            const int v = qGray(image.pixel(x * scale + dx, y * scale + dy));
            if (v != value || (v != 0 && v != 255)) {
                ADD_FAILURE() << "module " << x << "," << y << " is not one colour";
                return false;
            }
        }
    }
    return value == 0;
}

TEST(UploadNotice, QrCodeHasWholeModulesAQuietZoneAndItsFinders)
{
    const UploadNotice n({}, {}, {}, kSite, kToken);
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        const QImage image = n.qrCode(ratio);
        const int scale = n.modulePixels(ratio);
        const int modules = n.qrModules();
        ASSERT_GE(scale / ratio, UploadNotice::kMinModulePixels) << ratio;
        ASSERT_EQ(image.size(), QSize(modules * scale, modules * scale)) << ratio;
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        const int inner = modules - 2 * UploadNotice::kQuietModules;
        ASSERT_GE(inner, 21); // the smallest QR code
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                const bool quiet = x < 4 || y < 4 || x >= modules - 4 || y >= modules - 4;
                const bool dark = darkModule(image, scale, x, y);
                if (quiet) {
                    ASSERT_FALSE(dark) << "quiet zone " << x << "," << y;
                }
            }
        }
        // The three finder patterns: a black ring, a white ring, a black
        // 3 x 3 centre, in the corners inside the quiet zone.
        for (const QPoint corner : {QPoint(4, 4), QPoint(modules - 11, 4), QPoint(4, modules - 11)}) {
            for (int y = 0; y < 7; ++y) {
                for (int x = 0; x < 7; ++x) {
                    const int ring = std::min({x, y, 6 - x, 6 - y});
                    EXPECT_EQ(darkModule(image, scale, corner.x() + x, corner.y() + y), ring != 1)
                        << corner.x() << "," << corner.y() << " +" << x << "," << y;
                }
            }
        }
    }
}

TEST(UploadNotice, QrCodeReadsBackAsTheLink)
{
    // Needs a decoder on the machine (zbar-tools), which CI does not have.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    QTemporaryDir dir;
    for (const QString& site :
        {kSite, QStringLiteral("https://") + QString(150, u'p') + QStringLiteral(".example")}) {
        const UploadNotice n({}, {}, {}, site, kToken);
        const QString png = dir.filePath(QStringLiteral("qr.png"));
        ASSERT_TRUE(n.qrCode().save(png));
        QProcess p;
        p.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), n.link());
    }
}

} // namespace
