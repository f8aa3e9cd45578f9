#pragma once

#include "Core/EntityHandle.h"

#include <cstddef>
#include <cstdint>

struct Entity;

// Every entity that exists, from its construction to its destruction, by handle. Entities register
// and leave themselves (Entity's constructor and destructor); the game manager resolves handles and
// tells live entities from freed memory through it.
namespace EntityRegistry
{
namespace Detail
{
struct Slot
{
    Entity* entity = nullptr;
    uint32_t generation = 1;
    // While the slot is free: the next free slot (the free slots are a stack linked through them).
    uint32_t nextFree = 0;
};
// The slot table, read inline: every lookup by handle goes through it, and a call per lookup would
// cost more than the lookup itself.
extern const Slot* g_Slots;
extern uint32_t g_SlotCount;
} // namespace Detail

EntityHandle Register(Entity* entity);
void Unregister(EntityHandle handle);
// Whether the handle still names its entity.
inline bool IsCurrent(EntityHandle handle)
{
    return !handle.IsNull() && handle.index < Detail::g_SlotCount &&
           Detail::g_Slots[handle.index].generation == handle.generation;
}
// The entity that holds a slot now, whatever its generation (null: a free slot).
inline Entity* EntityInSlot(uint32_t index)
{
    return index < Detail::g_SlotCount ? Detail::g_Slots[index].entity : nullptr;
}
// The entity the handle names, or null once it is gone.
inline Entity* Resolve(EntityHandle handle)
{
    return IsCurrent(handle) ? Detail::g_Slots[handle.index].entity : nullptr;
}
// Whether `entity` is an entity that exists now. Never reads through the pointer, so a pointer to
// an entity already deleted is answered safely (unless another entity took its address since).
bool Contains(const Entity* entity);
size_t Count();
} // namespace EntityRegistry
