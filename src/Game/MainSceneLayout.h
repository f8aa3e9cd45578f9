#pragma once

#include <array>

// Where the demo's objects stand: the player (entity 0), then entities 1 to 22. Shared with the
// frame-rate reference, which draws the same boxes.
struct Placement
{
    float position[3];
    float scale[3];
    bool visible;
};

constexpr Placement kPlayer{{850, 2731, 1300}, {0.25f, 0.25f, 0.25f}, true};

// Entities 1 to 22: the platform, three markers (two of them invisible) and the pillars.
constexpr std::array<Placement, 22> kWorld{{
    {{850, 2730, 1300}, {20, 0.25f, 20}, true},
    {{850, 2731, 1303}, {0.35f, 0.35f, 0.35f}, false},
    {{848, 2731, 1303}, {0.35f, 0.35f, 0.35f}, false},
    {{852, 2731, 1303}, {0.35f, 0.35f, 0.35f}, true},
    {{852, 2750, 1350}, {3, 100, 3}, true},
    {{700, 2750, 1330}, {3, 100, 3}, true},
    {{948, 2750, 1330}, {3, 100, 3}, true},
    {{780, 2750, 1400}, {4, 80, 4}, true},
    {{920, 2750, 1420}, {3.5f, 90, 3.5f}, true},
    {{800, 2750, 1150}, {5, 120, 5}, true},
    {{900, 2750, 1200}, {4, 110, 4}, true},
    {{750, 2750, 1250}, {3, 85, 3}, true},
    {{650, 2750, 1200}, {4.5f, 95, 4.5f}, true},
    {{1000, 2750, 1250}, {3.8f, 105, 3.8f}, true},
    {{1050, 2750, 1350}, {4.2f, 115, 4.2f}, true},
    {{730, 2750, 1450}, {3.2f, 75, 3.2f}, true},
    {{850, 2750, 1500}, {5, 130, 5}, true},
    {{950, 2750, 1100}, {3.7f, 85, 3.7f}, true},
    {{600, 2750, 1300}, {4.8f, 125, 4.8f}, true},
    {{680, 2750, 1380}, {3.5f, 95, 3.5f}, true},
    {{980, 2750, 1380}, {4, 110, 4}, true},
    {{880, 2750, 1050}, {3.3f, 90, 3.3f}, true},
}};
