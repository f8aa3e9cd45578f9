#pragma once

#include "Components/Component.h"
#include "Core/Entity.h"
#include "Core/MiscUtils.h"
#include "Core/Report.h"
#include "Systems/ECSystem.h"

#include <array>
#include <cstdint>
#include <unordered_map>

class GameManager;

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

    static SystemsManager* s_Instance;

    bool m_IsInitialized = false;
    std::array<ECSystem*, SystemSlots> m_Systems{};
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

template <typename T>
T* SystemsManager::GetComponent(Entity* entity) const
{
    Component* component = GetComponentByFlag(entity, T::typeFlag);
    if (component == nullptr || !T::IsOwnType(*component))
        return nullptr;
    return static_cast<T*>(component);
}
