#include "World/EntityRegistry.h"

#include <unordered_map>
#include <vector>

namespace
{
struct Slot
{
    Entity* entity = nullptr;
    uint32_t generation = 1;
};

struct Registry
{
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
    std::unordered_map<const Entity*, uint32_t> live;
};

Registry& Get()
{
    // Never destroyed: entities may outlive the other statics at exit.
    static Registry* registry = new Registry();
    return *registry;
}
} // namespace

namespace EntityRegistry
{
EntityHandle Register(Entity* entity)
{
    Registry& r = Get();
    uint32_t index = 0;
    if (!r.free.empty())
    {
        index = r.free.back();
        r.free.pop_back();
    }
    else
    {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    r.slots[index].entity = entity;
    r.live.emplace(entity, index);
    return EntityHandle{index, r.slots[index].generation};
}

void Unregister(EntityHandle handle)
{
    Registry& r = Get();
    if (handle.index >= r.slots.size() || r.slots[handle.index].generation != handle.generation)
        return;
    Slot& slot = r.slots[handle.index];
    r.live.erase(slot.entity);
    slot.entity = nullptr;
    // Generation 0 is the null handle's.
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    r.free.push_back(handle.index);
}

Entity* Resolve(EntityHandle handle)
{
    const Registry& r = Get();
    if (handle.IsNull() || handle.index >= r.slots.size() ||
        r.slots[handle.index].generation != handle.generation)
        return nullptr;
    return r.slots[handle.index].entity;
}

bool Contains(const Entity* entity)
{
    return entity != nullptr && Get().live.count(entity) != 0;
}

size_t Count()
{
    return Get().live.size();
}
} // namespace EntityRegistry
