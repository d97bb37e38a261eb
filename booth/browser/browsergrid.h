#pragma once

// The thumbnail grid's arithmetic, in twips as the window was drawn: where
// each of the 12 cells sits, how far the scroll bar reaches, how a turn adds
// up, where the hover tools go, and which thumbnails a selection band
// catches. No widgets; the window and its logic both use it.

#include "shell/layout.h"

#include <QList>
#include <QPoint>
#include <QRect>

namespace kf::browser {

inline constexpr int kColumns = 3;
inline constexpr int kRows = 4;
inline constexpr int kPageSize = kColumns * kRows;

// The thumbnail area Picture1 within the window.
inline constexpr layout::TwipRect kThumbArea {2880, 360, 4935, 7605};
inline constexpr int kThumbWidth = 1500;
inline constexpr int kThumbHeight = 1455;
inline constexpr int kLabelHeight = 270;

// The scroll bar's maximum for a folder of count pictures: one unit is one
// picture, and a full page of 12 needs no scrolling.
constexpr int scrollMaximum(int count)
{
    return count > kPageSize ? count - kPageSize : 0;
}

// A kept bar value limited to a new folder's maximum.
constexpr int clampScroll(int value, int count)
{
    return value < 0 ? 0 : (value > scrollMaximum(count) ? scrollMaximum(count) : value);
}

// Cell position 0..11 of the page (row by row): the thumbnail's and its
// name label's rectangles inside the thumbnail area.
struct Cell {
    layout::TwipRect view;
    layout::TwipRect label;
};
constexpr Cell cellAt(int position)
{
    const int left = 80 + (position % kColumns) * 1600;
    const int top = 60 + (position / kColumns) * 1900;
    return {{left, top, kThumbWidth, kThumbHeight}, {left, top + 1450, kThumbWidth, kLabelHeight}};
}

// Accumulated turns in degrees; the remainder keeps the dividend's sign,
// so the angle stays within -270..270.
constexpr int turnLeft(int angle)
{
    return (angle + 90) % 360;
}
constexpr int turnRight(int angle)
{
    return (angle - 90) % 360;
}

// Hover tool i (0 turn left, 1 view, 2 turn right) under a thumbnail.
inline constexpr int kToolSize = 240;
constexpr QPoint toolPlace(int tool, const layout::TwipRect& view)
{
    return QPoint(view.left + 600 * tool + 35, view.top + view.height + 5);
}

// The pointer position as the band's end corner, in the thumbnail area's
// coordinates, limited to the area (x -20..4915, y 0..7545).
QPoint clampBandEnd(QPoint at);

// The band from its start to its end corner, whichever way it was dragged.
QRect bandRect(QPoint start, QPoint end);

// The pictures shownFrom..shownTo-1 (laid out from cell 0) caught by the
// band: those with at least one corner strictly inside it, in ascending
// order. A band inside one thumbnail catches nothing.
QList<int> bandCatch(QPoint start, QPoint end, int shownFrom, int shownTo);

// The hint line's next left edge: 10 twips to the left, starting again at
// the right end of the thumbnail area once it has passed the area's left.
constexpr int hintStep(int left, int width)
{
    const int next = left - 10;
    return next < kThumbArea.left ? kThumbArea.left + kThumbArea.width - width : next;
}

} // namespace kf::browser
