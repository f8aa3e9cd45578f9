#pragma once

#include <cstdint>

// A screen rectangle in the layout of a Win32 RECT (right and bottom exclusive).
struct ScreenRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// Where a window of width × height goes inside `area` so that it covers as little of `keepClear` as
// it can: whole beside it (right, below, left, above: the first that fits); else in the largest free
// band beside it, shrunk to that band but not below minWidth × minHeight; else, at full size,
// wherever it overlaps `keepClear` least.
ScreenRect PlaceBeside(const ScreenRect& keepClear, int32_t width, int32_t height, const ScreenRect& area,
                       int32_t minWidth, int32_t minHeight);
