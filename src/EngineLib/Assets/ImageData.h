#pragma once

#include <cstdint>
#include <vector>

// A decoded image as RGBA8 rows, top row first, with its whole mip chain: mips[0] is width x height,
// each next level half the size (rounded down, at least 1) down to 1 x 1.
struct ImageData
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint8_t>> mips;
};
