#pragma once

#include "Components/Component.h"
#include "Components/ComponentStore.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/MiscUtils.h"
#include "Core/Report.h"
#include "Managers/GameManager.h"
#include "Systems/ECSystem.h"
#include "World/EntityRegistry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// The fixed table of systems updated every frame in table order, and the game's systems; tells
// them of every entity and component that comes and goes. The components themselves are kept by
// the component store.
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
    bool HasAnyComponent(Entity* entity) const { return m_Store.HasAny(entity); }
    // How many components of this (concrete) type exist, on entities in the world or not yet.
    template <typename T>
    size_t ComponentCount() const
    {
        return m_Store.Count<T>();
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
    ComponentList** GetComponentsArray() const { return m_Store.GetLists(); }
    // Uninitialises every system completely (base part included) and this manager, and
    // releases the component-list array; the lists must already be destroyed.
    void Shutdown();

    // Called by a system's destructor so the manager never calls into a destroyed system.
    static void ForgetSystem(ECSystem* system);

private:
    // Deletes one component of the entity, after the system that serves it forgot it.
    void RemoveFromEntity(Entity* entity, Component* component);
    // Tells the systems a component goes: the engine's one by the flag it is kept under, a game's
    // to every game system.
    void NotifyComponentRemoved(Entity* entity, Component* component, uint32_t flag);
    // One line: the entity's removal already took its components.
    static void RefuseComponentOnRemovedEntity(const Entity& entity);
    void NotifyComponentAdded(Entity* entity, uint32_t flag);
    // The engine's systems and the game's, in update order.
    void RebuildSequence();
    // The world matrix of an entity in a hierarchy, after its ancestors'.
    void PlaceInHierarchy(Entity* entity);
    void AddGameSystem(std::unique_ptr<ECSystem> system, int order);

    static SystemsManager* s_Instance;

    // First: the store outlives this manager at process exit.
    ComponentStore& m_Store = ComponentStore::GetInstance();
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
    T* component = m_Store.Attach<T>(entity);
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

template <typename... T, typename F>
void SystemsManager::ForEach(F&& fn)
{
    m_Store.ForEach<T...>(std::forward<F>(fn));
}

template <typename T>
T* SystemsManager::GetComponent(EntityHandle handle) const
{
    if (!EntityRegistry::IsCurrent(handle))
        return nullptr;
    return m_Store.Find<T>(handle.index);
}

template <typename T>
T* SystemsManager::GetComponent(Entity* entity) const
{
    return m_Store.Find<T>(entity);
}
