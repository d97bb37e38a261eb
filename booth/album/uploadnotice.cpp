/*
 * Holds the text shown after an upload and, when both a site and a token are given, a QR code of
 * site/t/token. The constructor encodes the link with libqrencode and keeps a square map of dark
 * modules, quiet zone included. modulePixels and qrCode later scale that map into a grayscale
 * image. Without a site or token, or if encoding fails, modules_ stays 0, hasQrCode is false and
 * qrCode returns a null image.
 */
#include "uploadnotice.h"

#include "serverconfig.h"
#include "transfer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <qrencode.h>

namespace kf::album {

UploadNotice::UploadNotice(const QString& siteName, const QString& albumName, const QString& checkCode,
    const QString& site, const QString& token)
    : siteName_(siteName)
    , albumName_(albumName)
    , checkCode_(checkCode)
{
    if (site.isEmpty() || token.isEmpty())
        return;
    const QString link = site + QStringLiteral("/t/") + token;
    const QByteArray text = link.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0) {
        qWarning("album: no QR code for the link \"%s\" (%s)", text.constData(), strerror(errno));
        return;
    }
    link_ = link;
    const int inner = code->width;
    // For example, a version-1 code 21 modules wide becomes 29 modules with the 4-module border.
    modules_ = inner + 2 * kQuietModules;
    // Zero-filled first, so the quiet zone and every light module read as white.
    dark_.fill('\0', qsizetype(modules_) * modules_);
    for (int y = 0; y < inner; ++y) {
        for (int x = 0; x < inner; ++x) {
            // Bit 0 of each byte: the module is dark.
            if (code->data[y * inner + x] & 1)
                dark_[(y + kQuietModules) * modules_ + x + kQuietModules] = 1;
        }
    }
}

UploadNotice UploadNotice::after(const AlbumSettings& settings, const Transfer& transfer)
{
    return UploadNotice(
        settings.siteName, transfer.albumName(), transfer.checkCode(), settings.site, transfer.token());
}

int UploadNotice::modulePixels(qreal devicePixelRatio) const
{
    if (modules_ <= 0)
        return 0;
    // A ratio of zero or less is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int smallest = int(std::ceil(kMinModulePixels * ratio));
    // At ratio 1 with 29 modules: the smallest is 4 and the preferred is 180/29 = 6, so 6 px per
    // module and a side of 174. At ratio 1.5: ceil(6) = 6 versus 270/29 = 9, so 9.
    const int preferred = int(kPreferredSide * ratio) / modules_;
    return std::max(smallest, preferred);
}

QImage UploadNotice::qrCode(qreal devicePixelRatio) const
{
    if (modules_ <= 0)
        return {};
    const int scale = modulePixels(devicePixelRatio);
    const int side = modules_ * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        // Integer division maps each pixel row, and each column below, onto its module, so every
        // module fills a whole scale-by-scale square.
        const char* row = dark_.constData() + qsizetype(y / scale) * modules_;
        for (int x = 0; x < side; ++x)
            line[x] = row[x / scale] ? 0 : 255;
    }
    image.setDevicePixelRatio(devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    return image;
}

} // namespace kf::album
