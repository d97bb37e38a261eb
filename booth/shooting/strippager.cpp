/*
 * Fills the four cells of one strip page. Each cell takes its slot from kStripPager, its picture
 * from holds, and its label from the StripNumbers rule. A slot outside 1..lastSlot gets neither a
 * picture nor a number. An empty holds shows no pictures.
 */
#include "strippager.h"

namespace kf {

StripPageCells stripPageCells(
    int page, int photoCount, StripNumbers numbers, const std::function<bool(int slot)>& holds, int lastSlot)
{
    StripPageCells cells {};
    for (int i = 0; i < kStripCells; ++i) {
        StripPageCell& c = cells[static_cast<std::size_t>(i)];
        // Page 2, position 3 gives slot (2-1)*4+3+1 = 8.
        c.slot = kStripPager.itemAt(page, i);
        const bool exists = c.slot >= 1 && c.slot <= lastSlot;
        c.picture = exists && holds && holds(c.slot);
        bool numbered = false;
        switch (numbers) {
        case StripNumbers::Stored:
            numbered = c.picture;
            break;
        case StripNumbers::UpToCount:
            numbered = c.slot <= photoCount;
            break;
        case StripNumbers::UpToNextFree:
            numbered = c.slot <= photoCount + 1;
            break;
        case StripNumbers::All:
            numbered = true;
            break;
        }
        c.number = numbered && exists ? c.slot : 0;
    }
    return cells;
}

} // namespace kf
