#pragma once

#include <cstdint>

// A fingerprint of the game world: every live entity (by id) with its transform, health and
// camera, and the active camera, hashed over the exact bits of their values (FNV-1a, 64 bits).
// Two runs that end on the same digest ended in the same world.
uint64_t ComputeWorldDigest();
