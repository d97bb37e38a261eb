#pragma once

// What the notice after a finished upload shows: the site name, the album,
// the query code and, when the album service gave the upload a lookup token
// and the operator set the site's address, a QR code of <site>/t/<token>
// that a phone opens without anyone typing the query code.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kf::album {

struct AlbumSettings;
class Transfer;

class UploadNotice {
public:
    // site as AlbumSettings::site (checked, no trailing "/"), token as
    // Transfer::token() (checked); either empty: no link.
    UploadNotice(const QString& siteName, const QString& albumName, const QString& checkCode,
        const QString& site = {}, const QString& token = {});
    static UploadNotice after(const AlbumSettings& settings, const Transfer& transfer);

    QString siteName() const { return siteName_; }
    QString albumName() const { return albumName_; }
    QString checkCode() const { return checkCode_; }
    QString link() const { return link_; }
    bool hasQrCode() const { return modules_ > 0; }

    // Quiet zone on each side, and the smallest module, in pixels.
    static constexpr int kQuietModules = 4;
    static constexpr int kMinModulePixels = 4;
    // The side the code is made close to, in pixels, when its modules are
    // few enough to allow more than the smallest.
    static constexpr int kPreferredSide = 180;

    // Modules on a side, the quiet zone included; 0 without a code.
    int qrModules() const { return modules_; }
    // Pixels per module for a screen of this device pixel ratio: a whole
    // number, at least kMinModulePixels logical pixels.
    int modulePixels(qreal devicePixelRatio = 1.0) const;
    // The code, black on white, each module modulePixels() square, with the
    // image's device pixel ratio set; null without a link.
    QImage qrCode(qreal devicePixelRatio = 1.0) const;

private:
    QString siteName_;
    QString albumName_;
    QString checkCode_;
    QString link_;
    int modules_ = 0;
    QByteArray dark_; // modules_ x modules_, row by row, 1 = black
};

} // namespace kf::album
