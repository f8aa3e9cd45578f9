#include "World/EntityRegistry.h"

#include "World/EntityStorage.h"

#include <cstdint>
#include <vector>

namespace EntityRegistry::Detail
{
const Slot* g_Slots = nullptr;
uint32_t g_SlotCount = 0;
} // namespace EntityRegistry::Detail

namespace
{
using EntityRegistry::Detail::Slot;

// The addresses of the live entities: open addressing in one array (linear probing, tombstones),
// which a commit of many entities walks far more cheaply than a node-based map.
class PointerSet
{
public:
    void Insert(const void* p)
    {
        if ((m_Used + 1) * 2 > m_Table.size())
            Grow();
        size_t i = Home(p);
        size_t tombstone = SIZE_MAX;
        while (m_Table[i] != nullptr)
        {
            if (m_Table[i] == p)
                return;
            if (m_Table[i] == Tombstone() && tombstone == SIZE_MAX)
                tombstone = i;
            i = (i + 1) & (m_Table.size() - 1);
        }
        if (tombstone != SIZE_MAX)
            i = tombstone;
        else
            ++m_Used;
        m_Table[i] = p;
        ++m_Count;
    }
    void Erase(const void* p)
    {
        if (m_Table.empty())
            return;
        for (size_t i = Home(p); m_Table[i] != nullptr; i = (i + 1) & (m_Table.size() - 1))
        {
            if (m_Table[i] == p)
            {
                m_Table[i] = Tombstone();
                --m_Count;
                return;
            }
        }
    }
    bool Contains(const void* p) const
    {
        if (m_Table.empty())
            return false;
        for (size_t i = Home(p); m_Table[i] != nullptr; i = (i + 1) & (m_Table.size() - 1))
        {
            if (m_Table[i] == p)
                return true;
        }
        return false;
    }

private:
    static const void* Tombstone() { return reinterpret_cast<const void*>(uintptr_t{1}); }
    size_t Home(const void* p) const
    {
        // Fibonacci hashing of the address without its alignment bits.
        const uint64_t h = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 20) & (m_Table.size() - 1);
    }
    void Grow()
    {
        std::vector<const void*> old;
        old.swap(m_Table);
        // Room for the live entries at a quarter full, tombstones dropped.
        size_t size = 64;
        while (size < (m_Count + 1) * 4)
            size *= 2;
        m_Table.assign(size, nullptr);
        m_Used = m_Count = 0;
        for (const void* p : old)
        {
            if (p != nullptr && p != Tombstone())
                Insert(p);
        }
    }

    std::vector<const void*> m_Table;
    size_t m_Used = 0; // entries and tombstones
    size_t m_Count = 0;
};

constexpr uint32_t NoSlot = UINT32_MAX;

struct Registry
{
    std::vector<Slot> slots;
    // The last slot freed (NoSlot: none); each free slot names the one freed before it.
    uint32_t firstFree = NoSlot;
    // Entities outside EntityStorage's chunks (on the stack, members of other objects).
    PointerSet live;
    size_t count = 0;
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
    if (r.firstFree != NoSlot)
    {
        index = r.firstFree;
        r.firstFree = r.slots[index].nextFree;
    }
    else
    {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
        EntityRegistry::Detail::g_Slots = r.slots.data();
        EntityRegistry::Detail::g_SlotCount = static_cast<uint32_t>(r.slots.size());
    }
    r.slots[index].entity = entity;
    if (!EntityStorage::SetRegistered(entity, true))
        r.live.Insert(entity);
    ++r.count;
    return EntityHandle{index, r.slots[index].generation};
}

void Unregister(EntityHandle handle)
{
    Registry& r = Get();
    if (handle.index >= r.slots.size() || r.slots[handle.index].generation != handle.generation)
        return;
    Slot& slot = r.slots[handle.index];
    if (!EntityStorage::SetRegistered(slot.entity, false))
        r.live.Erase(slot.entity);
    --r.count;
    slot.entity = nullptr;
    // Generation 0 is the null handle's.
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    slot.nextFree = r.firstFree;
    r.firstFree = handle.index;
}

bool Contains(const Entity* entity)
{
    if (entity == nullptr)
        return false;
    const int stored = EntityStorage::IsRegistered(entity);
    return stored >= 0 ? stored == 1 : Get().live.Contains(entity);
}

size_t Count()
{
    return Get().count;
}
} // namespace EntityRegistry
