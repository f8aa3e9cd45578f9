#include "Components/ComponentStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

size_t ComponentTypes::Next()
{
    static size_t next = 0;
    return next++;
}

ComponentStore& ComponentStore::GetInstance()
{
    static ComponentStore instance;
    return instance;
}

Component* ComponentStore::FindByFlag(const Entity* entity, uint32_t flag) const
{
    // One flag at a time: a component has a single one.
    if ((entity->componentMask & flag) == 0 || (flag & (flag - 1)) != 0)
        return nullptr;
    return ByFlag(flag, entity->GetHandle().index);
}

void ComponentStore::SetByFlag(uint32_t flag, uint32_t entitySlot, Component* component)
{
    std::vector<Component*>& byEntity = m_ByFlag[FlagBit(flag)];
    if (entitySlot >= byEntity.size())
    {
        if (component == nullptr)
            return;
        byEntity.resize(entitySlot + 1 + entitySlot / 2, nullptr);
    }
    byEntity[entitySlot] = component;
}

void ComponentStore::SetInWorld(const Entity* entity, bool inWorld)
{
    const uint32_t slot = entity->GetHandle().index;
    if (slot >= m_InWorld.size())
    {
        if (!inWorld)
            return;
        m_InWorld.resize(slot + 1 + slot / 2, 0);
    }
    m_InWorld[slot] = inWorld ? 1 : 0;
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

ComponentList*& ComponentStore::ListSlot(const Entity* entity)
{
    if (entity->IsHandedOver())
        return m_Lists[entity->index];
    const uint32_t slot = entity->GetHandle().index;
    if (slot >= m_UnplacedLists.size())
        m_UnplacedLists.resize(slot + 1 + slot / 2, nullptr);
    return m_UnplacedLists[slot];
}

ComponentList* ComponentStore::FindList(const Entity* entity) const
{
    if (entity->IsHandedOver())
        return m_Lists[entity->index];
    const uint32_t slot = entity->GetHandle().index;
    return slot < m_UnplacedLists.size() ? m_UnplacedLists[slot] : nullptr;
}

void ComponentStore::OnEntityPlaced(const Entity* entity)
{
    const uint32_t slot = entity->GetHandle().index;
    ComponentList* list = nullptr;
    if (slot < m_UnplacedLists.size())
        std::swap(list, m_UnplacedLists[slot]);
    m_Lists[entity->index] = list;
}

ComponentList*& ComponentStore::EnsureList(const Entity* entity)
{
    ComponentList*& list = ListSlot(entity);
    if (list == nullptr)
        list = new (m_ListStorage.Allocate()) ComponentList();
    return list;
}

void ComponentStore::DeleteListObject(ComponentList* list)
{
    m_SpareNodes.splice(m_SpareNodes.begin(), *list);
    list->~ComponentList();
    m_ListStorage.Free(list);
}

void ComponentStore::Append(ComponentList& list, Component* component)
{
    if (m_SpareNodes.empty())
    {
        list.push_back(component);
        return;
    }
    list.splice(list.end(), m_SpareNodes, m_SpareNodes.begin());
    list.back() = component;
}

void ComponentStore::Unlink(ComponentList*& list, Component* component)
{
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
    for (const std::unique_ptr<ComponentPoolBase>& pool : m_Pools)
    {
        if (pool != nullptr)
            pool->Remove(entitySlot);
    }
}
