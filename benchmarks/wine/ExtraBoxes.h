#pragma once

#include "MainSceneLayout.h"

#include <cstddef>

// Small boxes in a block just in front of the demo's first camera (5 units behind the player,
// looking along +z), all in view: the frame-rate runs scale the demo's scene with them. Shared by
// the scaled demo and the reference loop so both draw the same pixels.
inline Placement ExtraBox(size_t i)
{
    constexpr size_t Columns = 40;
    constexpr size_t Rows = 25;
    const float column = static_cast<float>(i % Columns);
    const float row = static_cast<float>((i / Columns) % Rows);
    const float layer = static_cast<float>(i / (Columns * Rows));
    return Placement{{kPlayer.position[0] - 2.0f + column * 0.1f, kPlayer.position[1] - 1.2f + row * 0.1f,
                      kPlayer.position[2] + 2.0f + layer * 0.2f},
                     {0.05f, 0.05f, 0.05f},
                     true};
}
