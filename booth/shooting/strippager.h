#pragma once

// Paging arithmetic for anything shown N items at a time (the photo strip's
// four thumbnails, a thumbnail grid, an upload list), and what each cell of
// a photo-strip page shows. Pure: no widgets, no files, no photo table.
//
// Items are numbered from 1; pages are numbered from 1; positions on a page
// from 0.

#include <array>
#include <functional>

namespace kf {

class Pager {
public:
    explicit constexpr Pager(int pageSize)
        : size_(pageSize > 0 ? pageSize : 1)
    {
    }

    constexpr int pageSize() const { return size_; }
    // Page and position of item k (k >= 1).
    constexpr int pageOf(int k) const { return (k - 1) / size_ + 1; }
    constexpr int positionOf(int k) const { return (k - 1) % size_; }
    // Item at a position of a page.
    constexpr int itemAt(int page, int position) const { return (page - 1) * size_ + position + 1; }
    constexpr int firstOf(int page) const { return itemAt(page, 0); }
    // Pages needed for count items: at least one, also for none.
    constexpr int pageCount(int count) const { return count <= 0 ? 1 : pageOf(count); }
    // The last page of count items (its items are the last ones, 1..pageSize
    // of them); page 1 for none.
    constexpr int lastPage(int count) const { return pageCount(count); }
    // How many of count items page shows (0 past the end).
    constexpr int itemsOn(int page, int count) const
    {
        const int left = count - (page - 1) * size_;
        return left <= 0 ? 0 : (left < size_ ? left : size_);
    }
    // A next page exists when items lie beyond page.
    constexpr bool hasNext(int page, int count) const { return page * size_ < count; }
    constexpr bool hasPrevious(int page) const { return page > 1; }

private:
    int size_;
};

// ---------------------------------------------------------------------------
// The photo strip

inline constexpr int kStripCells = 4;
inline constexpr Pager kStripPager {kStripCells};

// Which cells of a refilled strip page carry a number label. Every cell
// shows the picture of its slot when the slot holds one; the labels differ
// with what the refill is for.
enum class StripNumbers {
    Stored, // only cells whose slot holds a photo (a page turned by a shot or "Continue")
    UpToCount, // slots up to the highest used slot (next page, after an import)
    UpToNextFree, // ... and the first slot after it (after a deletion)
    All, // all four (previous page, after deleting every photo)
};

struct StripPageCell {
    int slot = 0; // the slot this cell stands for
    bool picture = false; // shows the slot's photo
    int number = 0; // number on its label; 0 = label hidden
    friend bool operator==(const StripPageCell&, const StripPageCell&) = default;
};
using StripPageCells = std::array<StripPageCell, kStripCells>;

// The cells of strip page `page` of a table whose highest used slot is
// photoCount; holds(slot) tells whether a slot holds a photo; lastSlot is
// the highest slot that exists (no label numbers a slot past it).
StripPageCells stripPageCells(
    int page, int photoCount, StripNumbers numbers, const std::function<bool(int slot)>& holds, int lastSlot);

} // namespace kf
