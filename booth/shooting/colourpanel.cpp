/*
 * Adjusts one photo's colour without building on earlier adjustments. begin copies the photo as it
 * is to its colour backup. Every setValue or reset then rebuilds the photo from that backup with
 * all five values: brightness, contrast and the three colour-balance values. begin must come
 * first, because apply reads only the backup.
 */
#include "colourpanel.h"

#include "imageio.h"
#include "picture.h"

#include <algorithm>
#include <cmath>

namespace kf {

ColourPanel::ColourPanel(QString photo)
    : photo_(std::move(photo))
{
}

bool ColourPanel::begin(QString* error)
{
    values_.fill(0);
    const QImage current = loadImage(photo_, error);
    if (current.isNull())
        return false;
    return writeImage(current, colourBackup(photo_), kSaveTypeWorking, error);
}

bool ColourPanel::setValue(int index, int v, QString* error)
{
    if (index < 0 || index >= kColourValues)
        return false;
    // A value out of range is clamped rather than refused. An index out of range returns false
    // without touching the photo.
    values_[static_cast<std::size_t>(index)] = std::clamp(v, kColourMin, kColourMax);
    return apply(error);
}

bool ColourPanel::reset(QString* error)
{
    values_.fill(0);
    return apply(error);
}

bool ColourPanel::apply(QString* error) const
{
    Picture picture;
    // Always from the backup, never from the current photo, so applying the same values twice
    // gives the same picture.
    if (!picture.load(colourBackup(photo_))) {
        if (error)
            *error = picture.errorString();
        return false;
    }
    picture.brightness(values_[0]);
    picture.contrast(values_[1]);
    picture.colourBalance(values_[2], values_[3], values_[4]);
    return writeImage(picture.image(), photo_, kSaveTypeWorking, error);
}

ColourStep ColourPanel::step() const
{
    return ColourStep {values_[0], values_[1], values_[2], values_[3], values_[4]};
}

// Accepts any decimal text and rounds it to the nearest integer within the range; for example "
// 12.6 " gives 13 and a value past kColourMax gives kColourMax. Empty, non-numeric or non-finite
// text gives no value.
std::optional<int> ColourPanel::valueFromText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double clamped = std::clamp(v, double(kColourMin), double(kColourMax));
    return static_cast<int>(std::nearbyint(clamped));
}

} // namespace kf
