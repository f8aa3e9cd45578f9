/*
 * Grows the array of per-entity component lists, unlinks components from their lists and removes
 * them from the type pools that own them. The lists only refer to components; removal from the
 * pool is what ends one.
 */
#include "Components/ComponentStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Numbers start at 0 and serve as indices into m_Pools.
size_t ComponentTypes::Next()
{
    static size_t next = 0;
    return next++;
}

bool ComponentStore::InitLists(size_t capacity)
{
    std::free(m_Lists);
    m_Lists = static_cast<ComponentList**>(std::calloc(capacity, sizeof(ComponentList*)));
    m_ListsCapacity = m_Lists != nullptr ? capacity : 0;
    return m_Lists != nullptr;
}

ComponentList** ComponentStore::ResizeLists(size_t newCapacity)
{
    // On failure the old array and its capacity stay in force.
    void* grown = std::realloc(m_Lists, newCapacity * sizeof(ComponentList*));
    if (grown == nullptr)
        return nullptr;
    m_Lists = static_cast<ComponentList**>(grown);
    // New slots start without a list: removing an entity that never had a component reads its
    // slot, which must not hold whatever the allocator left there.
    if (newCapacity > m_ListsCapacity)
        std::memset(m_Lists + m_ListsCapacity, 0, (newCapacity - m_ListsCapacity) * sizeof(ComponentList*));
    m_ListsCapacity = newCapacity;
    return m_Lists;
}

void ComponentStore::Unlink(ComponentList*& list, Component* component)
{
    // The node moves to the spares instead of being freed, so Append can reuse it without
    // allocating. The list must exist; once emptied it is deleted and its slot nulled.
    const auto node = std::find(list->begin(), list->end(), component);
    if (node != list->end())
        m_SpareNodes.splice(m_SpareNodes.begin(), *list, node);
    if (list->empty())
    {
        DeleteListObject(list);
        list = nullptr;
    }
}

void ComponentStore::RemoveFromPools(uint32_t entitySlot, const Component* component)
{
    for (const std::unique_ptr<ComponentPoolBase>& pool : m_Pools)
    {
        if (pool != nullptr && pool->Find(entitySlot) == component)
        {
            pool->Remove(entitySlot);
            return;
        }
    }
}

void ComponentStore::RemoveAllFromPools(uint32_t entitySlot)
{
    // Pools are asked whether or not the entity has that component, so Remove has to accept a slot
    // it does not hold.
    for (const std::unique_ptr<ComponentPoolBase>& pool : m_Pools)
    {
        if (pool != nullptr)
            pool->Remove(entitySlot);
    }
}
