/*
 * Checks that PlaceBeside finds room for a window inside a screen area without covering another
 * rectangle. Each table row holds the inputs and the exact rectangle expected, and one loop runs
 * them all. The rows go from a whole window in a free band, through a shrunk one, to an overlap
 * that cannot be avoided.
 */
#include "Core/WindowPlacement.h"

#include <gtest/gtest.h>

namespace
{
struct PlacementCase
{
    const char* name;
    ScreenRect keepClear;
    int32_t width, height;
    ScreenRect area;
    ScreenRect expected;
};

// A 720 × 480 game window with its frame, a 658 × 405 console, and at least 240 × 120 of it.
const PlacementCase Cases[] = {
    {"whole, right when it fits", {0, 0, 730, 520}, 658, 405, {0, 0, 1920, 1080}, {730, 0, 1388, 405}},
    {"whole, below when only that fits", {0, 0, 730, 520}, 658, 405, {0, 0, 1280, 1000}, {0, 520, 658, 925}},
    {"whole, left when only that fits", {700, 0, 1430, 520}, 658, 405, {0, 0, 1430, 800}, {42, 0, 700, 405}},
    {"whole, above when only that fits", {0, 405, 730, 920}, 658, 405, {0, 0, 1280, 920}, {0, 0, 658, 405}},
    {"shrunk into the largest band", {0, 0, 730, 520}, 658, 405, {0, 0, 1280, 800}, {730, 0, 1280, 405}},
    {"shrunk into a band below", {0, 0, 730, 520}, 658, 405, {0, 0, 900, 800}, {0, 520, 658, 800}},
    {"a screen-wide window shrunk to the band",
     {0, 0, 730, 520},
     2000,
     100,
     {0, 0, 1280, 600},
     {730, 0, 1280, 100}},
    {"overlapping least, on screen, when no band is large enough",
     {0, 0, 730, 520},
     658,
     405,
     {0, 0, 800, 600},
     {0, 195, 658, 600}},
};

TEST(WindowPlacementTest, KeepsTheWindowOffTheGameAsFarAsTheScreenAllows)
{
    for (const PlacementCase& c : Cases)
    {
        // 240 and 120 are the least width and height a shrunk window may keep. In the 800 × 600
        // area the free bands are 70 wide and 80 high, both too small, so the full size goes to
        // the bottom-left corner.
        const ScreenRect r = PlaceBeside(c.keepClear, c.width, c.height, c.area, 240, 120);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}
} // namespace
