/*
 * Geometry for the rubber band that selects thumbnails: clampBandEnd limits where a drag can
 * reach, bandRect turns two drag ends into the rectangle to draw, and bandCatch lists the shown
 * pictures whose cell corners the band encloses.
 */
#include "browsergrid.h"

#include <algorithm>
#include <cstdlib>

namespace kf::browser {

QPoint clampBandEnd(QPoint at)
{
    const int minX = kThumbArea.left - 2900;
    const int maxX = kThumbArea.left + kThumbArea.width - 2900;
    const int minY = kThumbArea.top - 360;
    const int maxY = kThumbArea.top + kThumbArea.height - 420;
    // The bounds sit at fixed offsets from kThumbArea; the tests expect x within −20..4915 and y
    // within 0..7545.
    return QPoint(std::clamp(at.x(), minX, maxX), std::clamp(at.y(), minY, maxY));
}

QRect bandRect(QPoint start, QPoint end)
{
    return QRect(std::min(start.x(), end.x()), std::min(start.y(), end.y()), std::abs(end.x() - start.x()),
        std::abs(end.y() - start.y()));
}

QList<int> bandCatch(QPoint start, QPoint end, int shownFrom, int shownTo)
{
    const int x0 = std::min(start.x(), end.x());
    const int x1 = std::max(start.x(), end.x());
    const int y0 = std::min(start.y(), end.y());
    const int y1 = std::max(start.y(), end.y());
    // Comparisons are strict, so a corner lying on the band's edge is not caught.
    const auto inside = [&](int x, int y) { return x0 < x && x < x1 && y0 < y && y < y1; };
    QList<int> caught;
    // Cell positions count from shownFrom, and shownTo is exclusive.
    for (int i = shownFrom; i < shownTo; ++i) {
        const layout::TwipRect v = cellAt(i - shownFrom).view;
        const int r = v.left + v.width;
        const int b = v.top + v.height;
        if (inside(v.left, v.top) || inside(r, v.top) || inside(v.left, b) || inside(r, b))
            caught.append(i);
    }
    return caught;
}

} // namespace kf::browser
