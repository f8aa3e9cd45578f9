#pragma once

#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/Component.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "World/ComponentPool.h"
#include "World/EntityRegistry.h"
#include "World/SlotChunks.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Whether a component type is one of the engine's (it has a type flag).
template <typename T, typename = void>
struct HasTypeFlag : std::false_type
{
};
template <typename T>
struct HasTypeFlag<T, std::void_t<decltype(T::typeFlag)>> : std::true_type
{
};

// The flag a component type is kept under: its typeFlag when that is one bit and its own. The
// engine's flags (1 for scripts, and those of health, cameras and colliders) belong to the
// engine's types; a game type declaring one of them, or a flag of several bits, gets no flag (one
// line at its first AddComponent) and is found by its type, as a game type without a flag is.
template <typename T>
constexpr uint32_t TypeFlagOf()
{
    if constexpr (!HasTypeFlag<T>::value)
    {
        return 0;
    }
    else
    {
        constexpr uint32_t flag = T::typeFlag;
        if constexpr (flag == 0 || (flag & (flag - 1)) != 0 || flag == 1)
            return 0;
        else if constexpr (flag == HealthComponent::typeFlag)
            return std::is_base_of_v<HealthComponent, T> ? flag : 0;
        else if constexpr (flag == CameraComponent::typeFlag)
            return std::is_base_of_v<CameraComponent, T> ? flag : 0;
        else if constexpr (flag == CollisionComponent::typeFlag)
            return std::is_base_of_v<CollisionComponent, T> ? flag : 0;
        else
            return flag;
    }
}

// The bit of a one-bit type flag.
constexpr uint32_t FlagBit(uint32_t flag)
{
    uint32_t bit = 0;
    while (flag > 1)
    {
        flag >>= 1;
        ++bit;
    }
    return bit;
}

// A number for each component type, given the first time the type is used.
namespace ComponentTypes
{
size_t Next();
template <typename T>
size_t IndexOf()
{
    static const size_t index = Next();
    return index;
}
} // namespace ComponentTypes

// What every entity has. The pools, by type and registry slot, own the components and are the
// truth; the entity's component list, the by-flag arrays and the entity's mask are views of them
// that only Attach and Detach write. Whoever must be told of a change (the systems) is told by the
// caller, through the callbacks Detach takes, before a component goes.
class ComponentStore
{
public:
    static ComponentStore& GetInstance()
    {
        static ComponentStore instance;
        return instance;
    }

    ComponentStore() = default;
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;

    // A new component of this type on the entity (the caller checked it has none).
    template <typename T>
    T* Attach(Entity* entity);
    // Takes one component off the entity and destroys it; beforeGoing(flag) runs first, with the
    // flag it is kept under (0: none).
    template <typename F>
    void Detach(Entity* entity, Component* component, F&& beforeGoing);
    // Takes every component off the entity and destroys them; beforeGoing(component, flag) runs
    // first for each, in the order they were added.
    template <typename F>
    void DetachAll(Entity* entity, F&& beforeGoing);

    template <typename T>
    T* Find(uint32_t entitySlot) const;
    template <typename T>
    T* Find(const Entity* entity) const
    {
        return Find<T>(entity->GetHandle().index);
    }
    // By its type flag (any collider shape shares one flag).
    Component* FindByFlag(const Entity* entity, uint32_t flag) const;
    bool HasAny(const Entity* entity) const
    {
        const ComponentList* list = FindList(entity);
        return list != nullptr && !list->empty();
    }
    template <typename T>
    size_t Count() const
    {
        const ComponentPoolBase* pool = FindPool<T>();
        return pool != nullptr ? pool->Size() : 0;
    }
    // See SystemsManager::ForEach.
    template <typename... T, typename F>
    void ForEach(F&& fn) const;

    // Whether the entity is in the world (committed, not yet removed): passes skip the others.
    void SetInWorld(const Entity* entity, bool inWorld);

    // The component lists by dense entity index, malloc-backed so growth can keep the block.
    bool InitLists(size_t capacity);
    ComponentList** ResizeLists(size_t newCapacity);
    ComponentList** GetLists() const { return m_Lists; }
    void SwapLists(int32_t a, int32_t b) { std::swap(m_Lists[a], m_Lists[b]); }
    // The entity got its dense slot: the list it was given before moves into it.
    void OnEntityPlaced(const Entity* entity);
    // Destroys the components of entities never placed (their entity given first), then frees
    // every list and spare node.
    template <typename F>
    void ReleaseAll(F&& beforeEachEntity);

private:
    // Where the entity's list is kept: its dense slot, or, before the entity has one, a list of
    // its own by registry slot (its index would name another entity's slot).
    ComponentList*& ListSlot(const Entity* entity);
    ComponentList* FindList(const Entity* entity) const;
    ComponentList*& EnsureList(const Entity* entity);
    void DeleteListObject(ComponentList* list);
    void Append(ComponentList& list, Component* component);
    void Unlink(ComponentList*& list, Component* component);
    void RemoveFromPools(uint32_t entitySlot, const Component* component);
    void RemoveAllFromPools(uint32_t entitySlot);
    // The flag a component is kept under: its GetType only if it was registered under it.
    uint32_t KeptFlag(const Component& component, uint32_t entitySlot) const
    {
        const uint32_t flag = component.GetType();
        return flag != 0 && (flag & (flag - 1)) == 0 && ByFlag(flag, entitySlot) == &component ? flag : 0;
    }
    Component* ByFlag(uint32_t flag, uint32_t entitySlot) const
    {
        const std::vector<Component*>& byEntity = m_ByFlag[FlagBit(flag)];
        return entitySlot < byEntity.size() ? byEntity[entitySlot] : nullptr;
    }
    void SetByFlag(uint32_t flag, uint32_t entitySlot, Component* component);
    template <typename T>
    ComponentPool<T>& PoolOf();
    template <typename T>
    const ComponentPoolBase* FindPool() const
    {
        const size_t index = ComponentTypes::IndexOf<T>();
        return index < m_Pools.size() ? m_Pools[index].get() : nullptr;
    }
    template <typename... T, size_t... I>
    static std::tuple<T*...> FindEach(const std::array<const ComponentPoolBase*, sizeof...(T)>& pools,
                                      uint32_t entitySlot, std::index_sequence<I...>)
    {
        return {static_cast<T*>(pools[I]->Find(entitySlot))...};
    }

    // Every component, by type: they own the components.
    std::vector<std::unique_ptr<ComponentPoolBase>> m_Pools;
    // By flag bit, then registry slot: the component each entity has under that flag.
    std::array<std::vector<Component*>, 32> m_ByFlag;
    // By registry slot: whether the entity is in the world.
    std::vector<uint8_t> m_InWorld;
    ComponentList** m_Lists = nullptr;
    size_t m_ListsCapacity = 0;
    // By registry slot: the lists of entities not placed yet (see ListSlot).
    std::vector<ComponentList*> m_UnplacedLists;
    // The lists' own objects, side by side, and the nodes of lists and components gone, kept for
    // the next ones: from the general heap, after some churn, an entity's list and its node land
    // on lines of their own far apart, which a commit of many entities paid in cache misses.
    SlotChunks<ComponentList> m_ListStorage;
    ComponentList m_SpareNodes;
};

template <typename T>
T* ComponentStore::Attach(Entity* entity)
{
    constexpr uint32_t flag = TypeFlagOf<T>();
    const uint32_t slot = entity->GetHandle().index;
    T* component = PoolOf<T>().Add(slot, entity);
    Append(*EnsureList(entity), component);
    if constexpr (flag != 0)
        SetByFlag(flag, slot, component);
    entity->componentMask |= flag;
    return component;
}

template <typename F>
void ComponentStore::Detach(Entity* entity, Component* component, F&& beforeGoing)
{
    const uint32_t slot = entity->GetHandle().index;
    const uint32_t flag = KeptFlag(*component, slot);
    beforeGoing(flag);
    entity->componentMask &= ~flag;
    Unlink(ListSlot(entity), component);
    if (flag != 0)
        SetByFlag(flag, slot, nullptr);
    RemoveFromPools(slot, component);
}

template <typename F>
void ComponentStore::DetachAll(Entity* entity, F&& beforeGoing)
{
    // Those told may add entities (moving the lists): the slot is found again after.
    ComponentList* list = FindList(entity);
    if (list != nullptr)
    {
        const uint32_t slot = entity->GetHandle().index;
        for (Component* component : *list)
        {
            const uint32_t flag = KeptFlag(*component, slot);
            beforeGoing(component, flag);
            if (flag != 0)
                SetByFlag(flag, slot, nullptr);
        }
        RemoveAllFromPools(slot);
        DeleteListObject(list);
    }
    ListSlot(entity) = nullptr;
    entity->componentMask = 0;
}

template <typename F>
void ComponentStore::ReleaseAll(F&& beforeEachEntity)
{
    for (uint32_t slot = 0; slot < m_UnplacedLists.size(); ++slot)
    {
        if (m_UnplacedLists[slot] != nullptr)
            beforeEachEntity(EntityRegistry::EntityInSlot(slot));
    }
    m_UnplacedLists.clear();
    m_SpareNodes.clear();
    std::free(m_Lists);
    m_Lists = nullptr;
    m_ListsCapacity = 0;
}

template <typename T>
ComponentPool<T>& ComponentStore::PoolOf()
{
    const size_t index = ComponentTypes::IndexOf<T>();
    if (index >= m_Pools.size())
        m_Pools.resize(index + 1);
    if (m_Pools[index] == nullptr)
        m_Pools[index] = std::make_unique<ComponentPool<T>>();
    return static_cast<ComponentPool<T>&>(*m_Pools[index]);
}

template <typename T>
T* ComponentStore::Find(uint32_t entitySlot) const
{
    if constexpr (TypeFlagOf<T>() != 0)
    {
        // By its flag, so a type several concrete ones share a flag with (CollisionComponent) is
        // found whatever the shape; a shape checks it is its own.
        Component* component = ByFlag(T::typeFlag, entitySlot);
        return component != nullptr && T::IsOwnType(*component) ? static_cast<T*>(component) : nullptr;
    }
    else
    {
        const ComponentPoolBase* pool = FindPool<T>();
        return pool != nullptr ? static_cast<T*>(pool->Find(entitySlot)) : nullptr;
    }
}

template <typename... T, typename F>
void ComponentStore::ForEach(F&& fn) const
{
    using First = std::tuple_element_t<0, std::tuple<T...>>;
    const ComponentPoolBase* pool = FindPool<First>();
    const std::array<const ComponentPoolBase*, sizeof...(T)> pools = {FindPool<T>()...};
    for (const ComponentPoolBase* p : pools)
    {
        // No component of that type exists.
        if (p == nullptr)
            return;
    }
    // By the entities' registry slots, without reading the entities themselves.
    for (size_t i = 0; i < pool->Size();)
    {
        const uint32_t slot = pool->SlotAt(i);
        // Entities still queued for addition are not in the world yet.
        if (slot >= m_InWorld.size() || m_InWorld[slot] == 0)
        {
            ++i;
            continue;
        }
        const Component* visited = pool->ComponentAt(i);
        const std::tuple<T*...> components = FindEach<T...>(pools, slot, std::index_sequence_for<T...>{});
        if (((std::get<T*>(components) != nullptr) && ...))
            fn(*pool->EntityAt(i), *std::get<T*>(components)...);
        // fn removed the entity's own component of the first type: the last one took its place.
        if (i < pool->Size() && pool->ComponentAt(i) == visited)
            ++i;
    }
}

inline void ComponentStore::SetByFlag(uint32_t flag, uint32_t entitySlot, Component* component)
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

inline void ComponentStore::SetInWorld(const Entity* entity, bool inWorld)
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

inline ComponentList*& ComponentStore::ListSlot(const Entity* entity)
{
    if (entity->IsHandedOver())
        return m_Lists[entity->index];
    const uint32_t slot = entity->GetHandle().index;
    if (slot >= m_UnplacedLists.size())
        m_UnplacedLists.resize(slot + 1 + slot / 2, nullptr);
    return m_UnplacedLists[slot];
}

inline ComponentList* ComponentStore::FindList(const Entity* entity) const
{
    if (entity->IsHandedOver())
        return m_Lists[entity->index];
    const uint32_t slot = entity->GetHandle().index;
    return slot < m_UnplacedLists.size() ? m_UnplacedLists[slot] : nullptr;
}

inline void ComponentStore::OnEntityPlaced(const Entity* entity)
{
    const uint32_t slot = entity->GetHandle().index;
    ComponentList* list = nullptr;
    if (slot < m_UnplacedLists.size())
        std::swap(list, m_UnplacedLists[slot]);
    m_Lists[entity->index] = list;
}

inline ComponentList*& ComponentStore::EnsureList(const Entity* entity)
{
    ComponentList*& list = ListSlot(entity);
    if (list == nullptr)
        list = new (m_ListStorage.Allocate()) ComponentList();
    return list;
}

inline void ComponentStore::DeleteListObject(ComponentList* list)
{
    m_SpareNodes.splice(m_SpareNodes.begin(), *list);
    list->~ComponentList();
    m_ListStorage.Free(list);
}

inline void ComponentStore::Append(ComponentList& list, Component* component)
{
    if (m_SpareNodes.empty())
    {
        list.push_back(component);
        return;
    }
    list.splice(list.end(), m_SpareNodes, m_SpareNodes.begin());
    list.back() = component;
}

inline Component* ComponentStore::FindByFlag(const Entity* entity, uint32_t flag) const
{
    // One flag at a time: a component has a single one.
    if ((entity->componentMask & flag) == 0 || (flag & (flag - 1)) != 0)
        return nullptr;
    return ByFlag(flag, entity->GetHandle().index);
}

// The shorthand the systems use.
template <typename T>
T* FindComponent(const Entity* entity)
{
    return ComponentStore::GetInstance().Find<T>(entity);
}
