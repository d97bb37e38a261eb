/*
 * Generates every file the installation ships, each as a relative path and its encoded bytes: the
 * main background, button pictures cut from it, fixed pictures, the pointer cursor, the help page
 * with its images, and the templates. The background JPEG is encoded first and decoded again, so
 * buttons and the help overview come from what the window will really display. Template bytes pass
 * through toggleTemplateBytes before being stored. The file also holds the template category list,
 * whose first entry the help overview shows, and draws the application icon at any size.
 */
#include "art/content.h"

#include "art/encode.h"
#include "art/helpdoc.h"
#include "art/layout.h"
#include "art/paint.h"
#include "art/pictures.h"
#include "art/skin.h"
#include "art/splash.h"
#include "art/templates.h"
#include "shell/templatescramble.h"

#include <QPainter>

namespace kf::art {

// Each name is also a folder under image/, and the first one fills the help page's template grid.
QStringList templateCategories()
{
    return {QString::fromUtf8("动画"), QString::fromUtf8("另类"), QString::fromUtf8("爱情"),
        QString::fromUtf8("杂志"), QString::fromUtf8("海报"), QString::fromUtf8("朦胧照")};
}

namespace {

// Main background budget: the booth takes a main.jpg of 175 KB or less as
// skin variant A; stay well inside it.
constexpr int kMainJpegBudget = 150 * 1024;

} // namespace

QList<ContentFile> buildContent()
{
    QList<ContentFile> files;
    const QImage background = mainBackground();
    const QByteArray mainJpeg = encodeJpegWithin(background, kMainJpegBudget, 95);
    files.append({QStringLiteral("data/main.jpg"), mainJpeg});
    // Buttons are cut from the background as the window will show it, i.e.
    // after JPEG decoding, so no seam shows around them.
    QImage shown = QImage::fromData(mainJpeg, "JPG").convertToFormat(QImage::Format_RGB32);
    // If the encoded background cannot be decoded, buttons are cut from the unencoded picture
    // instead, so they are still produced.
    if (shown.isNull())
        shown = background;

    QList<HelpImage> helpImages;
    for (const ButtonPicture& b : mainWindowButtons()) {
        const QByteArray normal = encodeGif(buttonPicture(shown, b, false));
        files.append({QStringLiteral("data/") + b.normal, normal});
        // Only normal button pictures go into the help page, under their own file names. Hover
        // pictures are written only for buttons that name one.
        helpImages.append({b.normal, QStringLiteral("image/gif"), normal});
        if (!b.hover.isEmpty())
            files.append({QStringLiteral("data/") + b.hover, encodeGif(buttonPicture(shown, b, true))});
    }

    const QImage cameraOff = cameraOffPicture();
    files.append({QStringLiteral("data/Video.jpg"), encodeJpeg(cameraOff, 92)});
    files.append({QStringLiteral("data/back.jpg"), encodeJpeg(placementCanvas(), 95)});
    files.append({QStringLiteral("data/photo.jpg"), encodeJpeg(albumTile(), 92)});
    const QImage splash = splashPicture().convertToFormat(QImage::Format_RGB32);
    files.append({QStringLiteral("data/splash.png"), encodePng(splash)});
    QPoint hot;
    const QImage pointer = linkPointer(&hot);
    files.append({QStringLiteral("data/harrow.cur"), encodeCursor(pointer, hot)});

    const QList<TemplateArt> templates = allTemplates();
    // The help page shows the window at work: the first category in the
    // grid and a photo in the strip.
    QList<QImage> cells;
    for (const TemplateArt& t : templates) {
        // Keeps at most 15 templates of the first category for the preview grid.
        if (t.category == templateCategories().constFirst() && cells.size() < 15)
            cells << t.image;
    }
    QImage shot = samplePhoto();
    {
        // The first template is drawn over the sample photo at the origin, so the preview's photo
        // appears framed.
        QPainter p(&shot);
        p.drawImage(0, 0, templates.constFirst().image);
    }
    const QImage overview = mainWindowPreview(shown, false, shot, cells, {shot});
    helpImages.append(
        {QStringLiteral("overview.jpg"), QStringLiteral("image/jpeg"), encodeJpeg(overview, 88)});
    // help.mht is built after all its pictures, including the overview, have been collected.
    files.append({QStringLiteral("help.mht"), helpDocument(helpImages)});

    for (const TemplateArt& t : templates) {
        // t.jpeg chooses between JPEG at quality 92 and PNG. The same toggle is applied again when
        // reading, so it must undo itself.
        QByteArray bytes = t.jpeg ? encodeJpeg(t.image, 92) : encodePng(t.image);
        kf::toggleTemplateBytes(
            reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size()));
        // Stored as image/<category>/<fileName>.
        files.append({QStringLiteral("image/%1/%2").arg(t.category, t.fileName), bytes});
    }
    return files;
}

QImage appIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing is done in a 256-unit square. For size 64 the scale is 0.25, so the tile spans 4 to
    // 60 pixels.
    p.scale(size / 256.0, size / 256.0);
    const QPainterPath tile = roundedRectPath(QRectF(16, 16, 224, 224), 52);
    softShadow(p, tile, QColor(120, 30, 60, 120), QPointF(0, 6), 10);
    QLinearGradient g(0, 16, 0, 240);
    g.setColorAt(0, QColor(255, 150, 150));
    g.setColorAt(1, QColor(226, 70, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(tile);
    gloss(p, tile, 0.35);
    drawCamera(p, QRectF(52, 66, 152, 118), QColor(255, 250, 246), QColor(110, 40, 80), QColor(90, 140, 220));
    p.setBrush(QColor(255, 230, 120));
    p.drawPath(sparklePath(QPointF(196, 58), 18));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(heartPath(QPointF(128, 212), 26));
    p.end();
    // Returned with straight rather than premultiplied alpha.
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace kf::art
