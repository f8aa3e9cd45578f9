/*
 * Names the built-in mesh shapes by fixed values in one signed byte.
 */
#pragma once

#include <cstdint>

enum class GeometryType : int8_t
{
    Box = 0,
    PyramidSquare = 1,
    PyramidTriangle = 2,
};
