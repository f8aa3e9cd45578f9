#pragma once

#include <cstdint>

// Names an entity without pointing at it: a slot of the entity registry and the generation that
// slot had when the entity took it. A slot reused by a later entity has another generation, so a
// handle kept past its entity's end resolves to nothing instead of to a stranger.
struct EntityHandle
{
    uint32_t index = 0;
    uint32_t generation = 0; // 0: the null handle

    bool IsNull() const { return generation == 0; }
    bool operator==(const EntityHandle& o) const { return index == o.index && generation == o.generation; }
    bool operator!=(const EntityHandle& o) const { return !(*this == o); }
};
