#pragma once

#include "Components/Component.h"
#include "Core/Entity.h"
#include "Core/MiscUtils.h"
#include "Core/Report.h"
#include "Managers/GameManager.h"
#include "Systems/ECSystem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// Owns the component lists and the components, and the fixed table of systems updated every
// frame in table order.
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
    template <typename T>
    bool HasComponent(Entity* entity) const
    {
        return (entity->componentMask & T::typeFlag) != 0;
    }
    bool HasAnyComponent(Entity* entity) const { return entity->componentMask != 0; }
    // Looks a component up by its type flag (any collider shape shares one flag).
    Component* GetComponentByFlag(Entity* entity, uint32_t flag) const;
    // Deletes the entity's component of this type, after its system forgot it; false if it had none.
    template <typename T>
    bool RemoveComponent(Entity* entity);

    // Calls fn(entity, components...) for every live entity that has a component of each type, in
    // the order of the dense entity array (the order entities were committed in, except that the
    // last entity takes the slot of one that goes). Entities added or destroyed by fn take effect
    // at the next frame boundary, as anywhere else.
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
    // Tells the systems, then deletes every component of the list and the list.
    void DeleteList(Entity* entity, ComponentList* list);
    bool RemoveComponentByFlag(Entity* entity, uint32_t flag, bool (*isType)(const Component&));
    // The engine's systems and the game's, in update order.
    void RebuildSequence();
    // The world matrix of an entity in a hierarchy, after its ancestors'.
    void PlaceInHierarchy(Entity* entity);
    void AddGameSystem(std::unique_ptr<ECSystem> system, int order);

    static SystemsManager* s_Instance;

    bool m_IsInitialized = false;
    std::array<ECSystem*, SystemSlots> m_Systems{};
    struct GameSystem
    {
        std::unique_ptr<ECSystem> system;
        int order;
    };
    std::vector<GameSystem> m_GameSystems;
    std::vector<ECSystem*> m_Sequence;
    bool m_Started = false;
    uint32_t m_WorldPass = 0;
    GameManager* m_GameManager = nullptr;
    Entity** m_Entities = nullptr;
    ComponentList** m_ComponentsArray = nullptr;
    size_t m_ComponentsCapacity = 0;
    std::unordered_map<const Entity*, ComponentList*> m_UnplacedLists;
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
    if (HasAnyComponent(entity))
    {
        if (Component* existing = GetComponentByFlag(entity, T::typeFlag))
        {
            // One component per flag: a collider of another shape cannot be handed out as this one.
            ENGINE_ASSERT(T::IsOwnType(*existing), "AddComponent",
                          "AddComponent(): the entity already has a collider of another shape.");
            return static_cast<T*>(existing);
        }
    }
    else
    {
        ListSlot(entity) = new ComponentList();
    }
    T* component = new T();
    ListSlot(entity)->push_back(component);
    entity->componentMask |= T::typeFlag;
    if (ECSystem* system = m_Systems.at(MiscUtils::GetBitIndex(T::typeFlag)))
        system->OnComponentAdded(entity);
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
    return RemoveComponentByFlag(entity, T::typeFlag, [](const Component& c) { return T::IsOwnType(c); });
}

template <typename... T, typename F>
void SystemsManager::ForEach(F&& fn)
{
    const uint32_t mask = (T::typeFlag | ...);
    const int32_t last = GameManager::lastEntityIndex;
    for (int32_t i = 0; i <= last; ++i)
    {
        Entity* entity = m_Entities[i];
        if ((entity->componentMask & mask) != mask)
            continue;
        const std::tuple<T*...> components(GetComponent<T>(entity)...);
        // Collider shapes share a flag: the entity may have another shape than the one asked for.
        if (((std::get<T*>(components) != nullptr) && ...))
            fn(*entity, *std::get<T*>(components)...);
    }
}

template <typename T>
T* SystemsManager::GetComponent(Entity* entity) const
{
    Component* component = GetComponentByFlag(entity, T::typeFlag);
    if (component == nullptr || !T::IsOwnType(*component))
        return nullptr;
    return static_cast<T*>(component);
}
