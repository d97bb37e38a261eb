// Paging arithmetic and the cells of a photo-strip page.

#include "strippager.h"

#include <gtest/gtest.h>
#include <set>

using namespace kf;

TEST(Pager, PagesPositionsAndTheLastPage)
{
    // Each case gives a page size and an item count, with the expected page count and the number
    // of items on the last page. A count of 0 still gives one page holding nothing. For size 4 and
    // count 65 there are 16 full pages plus one more, so 17 pages with 1 item on the last.
    struct Case {
        int size, count;
        int pages, lastItems; // items on the last page
    };
    const Case cases[] = {
        {4, 0, 1, 0},
        {4, 1, 1, 1},
        {4, 4, 1, 4},
        {4, 5, 2, 1},
        {4, 8, 2, 4},
        {4, 9, 3, 1},
        {4, 65, 17, 1},
        {15, 20, 2, 5},
        {15, 15, 1, 15},
        {1, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " count " << c.count);
        const Pager p(c.size);
        EXPECT_EQ(p.pageCount(c.count), c.pages);
        // The last page number equals the page count, so pages are numbered from 1.
        EXPECT_EQ(p.lastPage(c.count), c.pages);
        EXPECT_EQ(p.itemsOn(p.lastPage(c.count), c.count), c.lastItems);
        EXPECT_FALSE(p.hasNext(p.lastPage(c.count), c.count));
        // Page 1 has a next page only when there is more than one page; size 15 with count 20
        // gives 2 pages, so it is true.
        EXPECT_EQ(p.hasNext(1, c.count), c.pages > 1);
        // The page after the last one holds no items, never a negative count.
        EXPECT_EQ(p.itemsOn(c.pages + 1, c.count), 0);
        // Every item sits on exactly one page and position, and comes back.
        for (int k = 1; k <= c.count; ++k) {
            // Items are numbered from 1. pageOf and positionOf must be inverted by itemAt, and
            // positions are 0-based below both the page size and that page's item count.
            const int page = p.pageOf(k);
            const int pos = p.positionOf(k);
            ASSERT_GE(pos, 0);
            ASSERT_LT(pos, c.size);
            ASSERT_LE(page, c.pages);
            ASSERT_EQ(p.itemAt(page, pos), k);
            ASSERT_LT(pos, p.itemsOn(page, c.count));
        }
    }
    EXPECT_FALSE(Pager(4).hasPrevious(1));
    EXPECT_TRUE(Pager(4).hasPrevious(2));
    // A page size of 0 is raised to 1, which keeps pageCount and pageOf from dividing by zero.
    EXPECT_EQ(Pager(0).pageSize(), 1); // no division by zero
}

namespace {

// Collects the four cells' numbers into one array so a whole page compares in one check;
// picturesOf does the same for the picture flags.
std::array<int, 4> numbersOf(const StripPageCells& cells)
{
    return {cells[0].number, cells[1].number, cells[2].number, cells[3].number};
}

std::array<bool, 4> picturesOf(const StripPageCells& cells)
{
    return {cells[0].picture, cells[1].picture, cells[2].picture, cells[3].picture};
}

} // namespace

TEST(StripPager, WhichCellsShowAPictureAndANumber)
{
    // Slots 1..5 and 7 hold photos (6 is a gap left by a pick beyond the end).
    const std::set<int> filled {1, 2, 3, 4, 5, 7};
    // Stands in for the photo table lookup that stripPageCells asks for each slot.
    const auto holds = [&](int k) { return filled.count(k) > 0; };
    struct Case {
        const char* name;
        int page, photoCount;
        StripNumbers rule;
        std::array<int, 4> numbers;
    };
    // Page 2 covers slots 5 to 8, and a number of 0 means the cell shows none. Stored numbers only
    // slots 5 and 7, UpToCount adds 6 because it is within the count of 7, and UpToNextFree and
    // All add 8 as well. With 65 as the last slot, page 17 holds slots 65 to 68, and only 65 is
    // numbered even under All.
    const Case cases[] = {
        {"stored only", 2, 7, StripNumbers::Stored, {5, 0, 7, 0}},
        {"up to the count", 2, 7, StripNumbers::UpToCount, {5, 6, 7, 0}},
        {"and the next free slot", 2, 7, StripNumbers::UpToNextFree, {5, 6, 7, 8}},
        {"all four", 2, 7, StripNumbers::All, {5, 6, 7, 8}},
        {"a full page", 1, 7, StripNumbers::Stored, {1, 2, 3, 4}},
        {"past the end, up to the count", 3, 7, StripNumbers::UpToCount, {0, 0, 0, 0}},
        {"past the end, all", 3, 7, StripNumbers::All, {9, 10, 11, 12}},
        {"empty table after a deletion", 1, 0, StripNumbers::UpToNextFree, {1, 0, 0, 0}},
        {"no slot past the last exists", 17, 65, StripNumbers::All, {65, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StripPageCells cells = stripPageCells(c.page, c.photoCount, c.rule, holds, 65);
        EXPECT_EQ(numbersOf(cells), c.numbers);
        for (int i = 0; i < 4; ++i) {
            // The slot does not depend on the rule: page 2 gives (2 - 1) * 4 + i + 1, that is 5 to
            // 8. A picture shows exactly where the slot holds a photo.
            EXPECT_EQ(cells[std::size_t(i)].slot, (c.page - 1) * 4 + i + 1);
            EXPECT_EQ(cells[std::size_t(i)].picture, holds(cells[std::size_t(i)].slot));
        }
    }
    // All numbers every cell of page 2, yet only slots 5 and 7 show a picture, so pictures follow
    // the stored photos and not the numbering rule.
    EXPECT_EQ(picturesOf(stripPageCells(2, 7, StripNumbers::All, holds, 65)),
        (std::array<bool, 4> {true, false, true, false}));
}
