#pragma once

#include <cstdint>

// How the game manager's dense entity array is filled: its capacity, and slots 0 to lastIndex hold
// the live entities. The game manager names these as its own (GameManager::lastEntityIndex); the
// systems below it read them here.
struct EntityArray
{
    static inline int32_t size = 512;
    static inline int32_t lastIndex = -1;
};
