#pragma once

#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/Component.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/MiscUtils.h"
#include "Core/Report.h"
#include "Managers/GameManager.h"
#include "Systems/ECSystem.h"
#include "World/ComponentPool.h"
#include "World/EntityRegistry.h"
#include "World/SlotChunks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Owns the component lists and the components, and the fixed table of systems updated every
// frame in table order.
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

class SystemsManager
{
public:
    static constexpr int SystemSlots = 6;

    static SystemsManager* GetInstance();

    SystemsManager();
    ~SystemsManager();
    SystemsManager(const SystemsManager&) = delete;
    SystemsManager& operator=(const SystemsManager&) = delete;

    bool Init();
    void Uninit();

    template <typename TSystem>
    void AddSystem();
    // A game's own system, made and owned here until Shutdown. It gets Init, Start, Update and the
    // entity and component notifications as the engine's systems do, and runs after every system
    // of a lower or equal order: the engine's run at 0 (scripts), 2 (health), 3 (camera),
    // 4 (collisions) and 5 (audio), so order 1 runs between the scripts and health, and 5 after audio.
    template <typename TSystem, typename... Args>
    TSystem* AddSystem(int order, Args&&... args);

    template <typename T>
    T* AddComponent(Entity* entity);
    template <typename T>
    T* GetComponent(Entity* entity) const;
    // The same through a handle: null once the entity is gone. It reads the registry and one array
    // by entity only, not the entity, so a pass over many handles stays in small, dense arrays.
    template <typename T>
    T* GetComponent(EntityHandle handle) const;
    template <typename T>
    bool HasComponent(Entity* entity) const
    {
        if constexpr (TypeFlagOf<T>() != 0)
            return (entity->componentMask & T::typeFlag) != 0;
        else
            return GetComponent<T>(entity) != nullptr;
    }
    bool HasAnyComponent(Entity* entity) const
    {
        const ComponentList* list = FindList(entity);
        return entity->componentMask != 0 || (list != nullptr && !list->empty());
    }
    // How many components of this (concrete) type exist, on entities in the world or not yet.
    template <typename T>
    size_t ComponentCount() const
    {
        const ComponentPoolBase* pool = FindPool<T>();
        return pool != nullptr ? pool->Size() : 0;
    }
    // Looks a component up by its type flag (any collider shape shares one flag).
    Component* GetComponentByFlag(Entity* entity, uint32_t flag) const;
    // Deletes the entity's component of this type, after its system forgot it; false if it had none.
    template <typename T>
    bool RemoveComponent(Entity* entity);

    // Calls fn(entity, components...) for every entity in the world that has a component of each
    // (concrete) type, in the order of the first type's components: the order they were added,
    // except that the last one takes the place of one removed. Entities added or destroyed by fn
    // take effect at the next frame boundary, as anywhere else. fn may remove the visited entity's
    // components, its component of the first type too (the one that takes its place is visited
    // next); a component of the first type it adds to another entity may be visited in this pass,
    // and removing another entity's may skip one.
    template <typename... T, typename F>
    void ForEach(F&& fn);

    ComponentList** ResizeComponentsArray(int32_t newSizeInBytes);
    void StartSystems(Entity** entities);
    void NotifyEntityAdded(Entity* entity);
    void DestroyComponents(Entity* entity);
    void SwapComponents(int32_t a, int32_t b);
    void Update();

    // The entity got its slot: components added before that move into it.
    void OnEntityPlaced(Entity* entity);
    // An entity deleted without ever being handed over takes the components it was given along.
    static void OnUnplacedEntityDeleted(Entity* entity);

    // The game manager's entity array moved after growth.
    void OnEntityArrayMoved(Entity** entities);

    ECSystem* GetSystem(int position) const { return m_Systems.at(static_cast<size_t>(position)); }
    ComponentList** GetComponentsArray() const { return m_ComponentsArray; }
    // Uninitialises every system completely (base part included) and this manager, and
    // releases the component-list array; the lists must already be destroyed.
    void Shutdown();

    // Called by a system's destructor so the manager never calls into a destroyed system.
    static void ForgetSystem(ECSystem* system);

private:
    // Where the entity's component list is kept: its slot, or, before the entity has one, a
    // list of its own (its index would name another entity's slot).
    ComponentList*& ListSlot(Entity* entity);
    ComponentList* FindList(const Entity* entity) const;
    // An unplaced entity's list, its slot left empty.
    ComponentList* TakeUnplacedList(const Entity* entity);
    // Tells the systems, then deletes every component of the list and the list.
    void DeleteList(Entity* entity, ComponentList* list);
    // Deletes one component of the entity, after the system that serves it forgot it.
    void RemoveFromEntity(Entity* entity, Component* component);
    // Tells the systems a component goes: the engine's one by the flag it is kept under (KeptFlag),
    // a game's to every game system.
    void NotifyComponentRemoved(Entity* entity, Component* component, uint32_t flag);
    // The flag a component is kept under: its GetType only if it was registered under it.
    uint32_t KeptFlag(const Component& component, uint32_t entitySlot) const
    {
        const uint32_t flag = component.GetType();
        return flag != 0 && (flag & (flag - 1)) == 0 && FindByFlag(flag, entitySlot) == &component ? flag : 0;
    }
    // One line: the entity's removal already took its components.
    static void RefuseComponentOnRemovedEntity(const Entity& entity);
    void NotifyComponentAdded(Entity* entity, uint32_t flag);
    ComponentList*& EnsureList(Entity* entity);
    // Destroys an entity's list object; its nodes join the spare ones.
    void DeleteListObject(ComponentList* list);
    // push_back, taking a spare node when there is one.
    void Append(ComponentList& list, Component* component);
    template <typename T>
    ComponentPool<T>& PoolOf();
    // The entity's component under an engine flag (one per flag, whatever its concrete type).
    Component* FindByFlag(uint32_t flag, uint32_t entitySlot) const
    {
        const std::vector<Component*>& byEntity = m_ByFlag[FlagBit(flag)];
        return entitySlot < byEntity.size() ? byEntity[entitySlot] : nullptr;
    }
    void SetByFlag(uint32_t flag, uint32_t entitySlot, Component* component);
    template <typename T>
    T* FindComponent(uint32_t entitySlot) const;
    template <typename... T, size_t... I>
    static std::tuple<T*...> FindEach(const std::array<const ComponentPoolBase*, sizeof...(T)>& pools,
                                      uint32_t entitySlot, std::index_sequence<I...>)
    {
        return {static_cast<T*>(pools[I]->Find(entitySlot))...};
    }
    template <typename T>
    ComponentPoolBase* FindPool() const
    {
        const size_t index = ComponentTypes::IndexOf<T>();
        return index < m_Pools.size() ? m_Pools[index].get() : nullptr;
    }
    // The engine's systems and the game's, in update order.
    void RebuildSequence();
    // The world matrix of an entity in a hierarchy, after its ancestors'.
    void PlaceInHierarchy(Entity* entity);
    void AddGameSystem(std::unique_ptr<ECSystem> system, int order);

    static SystemsManager* s_Instance;

    bool m_IsInitialized = false;
    std::array<ECSystem*, SystemSlots> m_Systems{};
    // The game's systems, and the engine's systems beyond the flag table (audio): they are told
    // of every component without a flag.
    struct GameSystem
    {
        ECSystem* system;
        int order;
        std::unique_ptr<ECSystem> owned; // null for the engine's
    };
    void InsertGameSystem(GameSystem entry);
    std::vector<GameSystem> m_GameSystems;
    std::vector<ECSystem*> m_Sequence;
    bool m_Started = false;
    uint32_t m_WorldPass = 0;
    GameManager* m_GameManager = nullptr;
    Entity** m_Entities = nullptr;
    ComponentList** m_ComponentsArray = nullptr;
    size_t m_ComponentsCapacity = 0;
    // By registry slot: the lists of entities not handed over yet (see ListSlot).
    std::vector<ComponentList*> m_UnplacedLists;
    // The lists' own objects, side by side, and the nodes of lists and components gone, kept for
    // the next ones: from the general heap, after some churn, an entity's list and its node land
    // on lines of their own far apart, which a commit of many entities paid in cache misses.
    SlotChunks<ComponentList> m_ListStorage;
    ComponentList m_SpareNodes;
    // Every component, by type: they own the components; the lists above only name them.
    std::vector<std::unique_ptr<ComponentPoolBase>> m_Pools;
    // By flag bit, then registry slot: the component each entity has under that flag.
    std::array<std::vector<Component*>, 32> m_ByFlag;
    // By registry slot: whether the entity is in the world (committed, not yet removed).
    std::vector<uint8_t> m_InWorld;
    // What is being taken away while the systems are told of it (they may call back): an entity
    // losing every component, or one component. A call back that would change it is refused
    // (adding to the entity) or does nothing (removing). Frames live on the stack of the removal.
    struct GoingFrame
    {
        const void* what;
        const GoingFrame* outer; // a removal a system's callback started inside another
    };
    const GoingFrame* m_Going = nullptr;
    bool IsGoing(const void* what) const
    {
        for (const GoingFrame* frame = m_Going; frame != nullptr; frame = frame->outer)
        {
            if (frame->what == what)
                return true;
        }
        return false;
    }
};

template <typename TSystem>
void SystemsManager::AddSystem()
{
    TSystem* system = TSystem::GetInstance();
    system->Init();
    m_Systems.at(system->GetOrder()) = system;
}

template <typename T>
T* SystemsManager::AddComponent(Entity* entity)
{
    if (entity->m_Ending == Entity::Ending::ComponentsGone || IsGoing(entity))
    {
        RefuseComponentOnRemovedEntity(*entity);
        return nullptr;
    }
    constexpr uint32_t flag = TypeFlagOf<T>();
    if constexpr (flag != 0)
    {
        if (Component* existing = GetComponentByFlag(entity, flag))
        {
            // One component per flag: a collider of another shape cannot be handed out as this one.
            ENGINE_ASSERT(T::IsOwnType(*existing), "AddComponent",
                          "AddComponent(): the entity already has a collider of another shape.");
            return static_cast<T*>(existing);
        }
    }
    else
    {
        if constexpr (HasTypeFlag<T>::value)
        {
            static bool said = false;
            if (!said)
            {
                said = true;
                ENGINE_LOG_ERR(LogLevel::Warning,
                               "AddComponent(): type flag " + std::to_string(T::typeFlag) +
                                   " is not a one-bit flag of the game's own (the engine's are 1, 4, 8 and "
                                   "16); the component is found by its type only.\n");
            }
        }
        if (T* existing = GetComponent<T>(entity))
            return existing;
    }
    T* component = PoolOf<T>().Add(entity->GetHandle().index, entity);
    Append(*EnsureList(entity), component);
    if constexpr (flag != 0)
        SetByFlag(flag, entity->GetHandle().index, component);
    entity->componentMask |= flag;
    NotifyComponentAdded(entity, flag);
    return component;
}

template <typename TSystem, typename... Args>
TSystem* SystemsManager::AddSystem(int order, Args&&... args)
{
    auto system = std::make_unique<TSystem>(std::forward<Args>(args)...);
    TSystem* added = system.get();
    AddGameSystem(std::move(system), order);
    return added;
}

template <typename T>
bool SystemsManager::RemoveComponent(Entity* entity)
{
    T* component = GetComponent<T>(entity);
    if (component == nullptr || IsGoing(entity) || IsGoing(component))
        return false;
    RemoveFromEntity(entity, component);
    return true;
}

template <typename T>
ComponentPool<T>& SystemsManager::PoolOf()
{
    const size_t index = ComponentTypes::IndexOf<T>();
    if (index >= m_Pools.size())
        m_Pools.resize(index + 1);
    if (m_Pools[index] == nullptr)
        m_Pools[index] = std::make_unique<ComponentPool<T>>();
    return static_cast<ComponentPool<T>&>(*m_Pools[index]);
}

template <typename... T, typename F>
void SystemsManager::ForEach(F&& fn)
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

template <typename T>
T* SystemsManager::GetComponent(EntityHandle handle) const
{
    if (!EntityRegistry::IsCurrent(handle))
        return nullptr;
    return FindComponent<T>(handle.index);
}

template <typename T>
T* SystemsManager::GetComponent(Entity* entity) const
{
    return FindComponent<T>(entity->GetHandle().index);
}

template <typename T>
T* SystemsManager::FindComponent(uint32_t entitySlot) const
{
    if constexpr (TypeFlagOf<T>() != 0)
    {
        // By its flag, so a type several concrete ones share a flag with (CollisionComponent) is
        // found whatever the shape; a shape checks it is its own.
        Component* component = FindByFlag(T::typeFlag, entitySlot);
        return component != nullptr && T::IsOwnType(*component) ? static_cast<T*>(component) : nullptr;
    }
    else
    {
        const ComponentPoolBase* pool = FindPool<T>();
        return pool != nullptr ? static_cast<T*>(pool->Find(entitySlot)) : nullptr;
    }
}
