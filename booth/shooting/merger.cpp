/*
 * Builds booth photos from their copies. shotPictures turns a grabbed frame into a 320 x 240 clean
 * copy and a marked photo. recompose rebuilds a photo from its placed or clean copy with a new
 * template. endMerger places the clean copy on the canvas, composes, marks, replays colour steps
 * and writes the placed copy and the photo as one group. The canvas is loaded on first use and
 * kept in a mutable member, and templates go through a mutable TemplateCache, so const methods
 * still fill caches. composed is the shared template step, and its null result on an unreadable
 * template becomes false in every caller.
 */
#include "merger.h"

#include "compound.h"
#include "filecommit.h"
#include "imageio.h"
#include "shell/session.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kf {
namespace {

// A null error pointer is allowed, so callers can pass the default nullptr and still call this
// unconditionally.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Under the default floating-point rounding mode nearbyint rounds halves to the even neighbour:
// 2.5 gives 2, 3.5 gives 4.
int roundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

SiteMark siteMarkOf(const BoothSession& session)
{
    // Variant A puts the mark's left edge at kMarkLeftA (270); every other variant uses kMarkLeftB
    // (250).
    return SiteMark {session.config.siteMark(session.variant),
        session.variant == SkinVariant::A ? kMarkLeftA : kMarkLeftB};
}

void markPicture(Picture& picture, const SiteMark& mark)
{
    picture.setFont(QStringLiteral("Times New Roman"), 8, false, false, false);
    picture.drawText(mark.x, kMarkTop, mark.text, QColor(0, 0, 0));
    picture.fixText();
}

QPoint placementCropOrigin(int turnedWidth, int turnedHeight, int x, int y)
{
    // With no turn the canvas stays 640 wide, so left is 160 + x. If turning widens it to 905,
    // left is 132.5 + 160 + 0 = 292.5, which rounds to 292.
    const double left = (turnedWidth - kCanvasSide) / 2.0 + kCanvasPasteLeft + x;
    const double top = (turnedHeight - kCanvasSide) / 2.0 + kCanvasPasteTop + y;
    return QPoint(roundHalfEven(left), roundHalfEven(top));
}

Merger::Merger(QString canvasPath, SiteMark mark)
    : canvasPath_(std::move(canvasPath))
    , mark_(std::move(mark))
{
}

const QImage& Merger::canvas() const
{
    // Loaded once; later calls return the cached image. An unreadable file leaves a white 640 x
    // 640 canvas instead of failing.
    if (canvas_.isNull()) {
        QImage loaded = loadImage(canvasPath_);
        if (loaded.isNull()) {
            loaded = QImage(kCanvasSide, kCanvasSide, QImage::Format_RGB32);
            loaded.fill(Qt::white);
        }
        canvas_ = Picture(loaded).image();
        // A non-square or differently sized canvas is stretched to 640 x 640 without keeping its
        // aspect ratio.
        if (canvas_.size() != QSize(kCanvasSide, kCanvasSide))
            canvas_
                = canvas_.scaled(kCanvasSide, kCanvasSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return canvas_;
}

QImage Merger::templatePicture(const QString& path, QString* error) const
{
    return templates_.load(path, error);
}

QImage Merger::composed(const QImage& picture, const QString& templatePath, QString* error) const
{
    // With no template the picture only passes through Picture, and no error is set.
    if (templatePath.isEmpty())
        return Picture(picture).image();
    const QImage tmpl = templates_.load(templatePath, error);
    if (tmpl.isNull())
        return {};
    return composeTemplate(picture, tmpl);
}

bool Merger::shotPictures(
    const QImage& grabbed, const QString& templatePath, ShotPictures* out, QString* error) const
{
    Picture frame(grabbed);
    // An empty grab fails before anything is scaled or composed.
    if (frame.isNull()) {
        setError(error, QStringLiteral("no picture was grabbed"));
        return false;
    }
    Picture clean = frame;
    clean.scale(kWorkWidth, kWorkHeight);
    // The photo has the working size from the start, as every rebuild
    // gives it, so the mark sits in its lower right corner whatever size
    // the camera delivers.
    Picture photo;
    if (templatePath.isEmpty()) {
        photo = clean;
    } else {
        // On failure composed has already filled *error, so only false is returned here.
        const QImage picture = composed(clean.image(), templatePath, error);
        if (picture.isNull())
            return false;
        photo.setImage(picture);
    }
    markPicture(photo, mark_);
    out->clean = clean.image();
    out->photo = photo.image();
    return true;
}

bool Merger::recompose(const QString& photo, const QString& templatePath, QString* error) const
{
    // A placed copy, when present, wins over the clean copy, so a template change keeps the
    // operator's placement.
    const QString placedPath = placedCopy(photo);
    const QString source = QFileInfo::exists(placedPath) ? placedPath : cleanCopy(photo);
    const QImage base = loadImage(source, error);
    if (base.isNull())
        return false;
    const QImage picture = composed(base, templatePath, error);
    if (picture.isNull())
        return false;
    Picture result(picture);
    markPicture(result, mark_);
    // Only the photo is rewritten; the placed and clean copies stay as they are.
    return writeImage(result.image(), photo, kSaveTypeWorking, error);
}

QImage Merger::placed(const QImage& clean, int x, int y, int angle) const
{
    // Paste: the clean copy at the area's top left corner, at its own size,
    // clipped to the area.
    QImage board = canvas().copy();
    // Both the canvas and the clean copy pass through Picture(...).image() before their scan lines
    // are copied as raw QRgb words.
    const QImage src = Picture(clean).image();
    // A larger source contributes only its top left 320 x 240; a smaller one leaves the canvas
    // visible around it. Rows end at 440 and columns at 480, inside the 640 canvas.
    const int w = std::min(src.width(), kWorkWidth);
    const int h = std::min(src.height(), kWorkHeight);
    for (int row = 0; row < h; ++row)
        std::copy_n(reinterpret_cast<const QRgb*>(src.constScanLine(row)), w,
            reinterpret_cast<QRgb*>(board.scanLine(kCanvasPasteTop + row)) + kCanvasPasteLeft);
    Picture work;
    work.setImage(board);
    // The turn may change the board's size, which is why the crop origin is computed from work's
    // size after rotating.
    work.rotate(angle);
    const QPoint at = placementCropOrigin(work.width(), work.height(), x, y);
    work.crop(at.x(), at.y(), kWorkWidth, kWorkHeight);
    return work.image();
}

void Merger::applyColourSteps(Picture& picture, const QString& colourSteps)
{
    // Groups are applied in the order parseColourSteps returns them, each as brightness, then
    // contrast, then colour balance.
    for (const ColourStep& s : parseColourSteps(colourSteps)) {
        picture.brightness(s.brightness);
        picture.contrast(s.contrast);
        picture.colourBalance(s.red, s.green, s.blue);
    }
}

bool Merger::endMerger(
    const QString& photo, const PhotoSlot& slot, int x, int y, int angle, QString* error) const
{
    const QImage clean = loadImage(cleanCopy(photo), error);
    if (clean.isNull())
        return false;
    const QImage placedPicture = placed(clean, x, y, angle);
    const QImage picture = composed(placedPicture, slot.templatePath, error);
    if (picture.isNull())
        return false;
    Picture result(picture);
    markPicture(result, mark_);
    applyColourSteps(result, slot.colourSteps);
    // The placed copy and the photo are replaced together or not at all.
    const QByteArray placedBytes = encodeImage(placedPicture, kSaveTypeWorking, error);
    const QByteArray photoBytes = encodeImage(result.image(), kSaveTypeWorking, error);
    if (placedBytes.isEmpty() || photoBytes.isEmpty())
        return false;
    FileGroup files;
    files.add(placedCopy(photo), placedBytes);
    files.add(photo, photoBytes);
    // The two files are handed over as one FileGroup, and its commit result is the method's
    // result.
    return files.commit(error);
}

} // namespace kf
