#include "Managers/SystemsManager.h"

#include "Core/Report.h"
#include "Core/Transform.h"
#include "Managers/GameManager.h"
#include "Systems/CameraSystem.h"
#include "Systems/CollisionsSystem.h"
#include "Systems/HealthSystem.h"
#include "Systems/ScriptsSystem.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

SystemsManager* SystemsManager::s_Instance = nullptr;

SystemsManager* SystemsManager::GetInstance()
{
    static SystemsManager instance;
    return &instance;
}

SystemsManager::SystemsManager()
{
    s_Instance = this;
    Uninit();
}

SystemsManager::~SystemsManager()
{
    Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~SystemsManager");
    s_Instance = nullptr;
}

void SystemsManager::ForgetSystem(ECSystem* system)
{
    if (s_Instance == nullptr)
        return;
    for (ECSystem*& slot : s_Instance->m_Systems)
    {
        if (slot == system)
            slot = nullptr;
    }
}

bool SystemsManager::Init()
{
    if (m_IsInitialized)
        return false;

    AddSystem<ScriptsSystem>();
    AddSystem<HealthSystem>();
    AddSystem<CollisionsSystem>();
    AddSystem<CameraSystem>();

    m_GameManager = GameManager::GetInstance();
    if (m_GameManager == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        m_GameManager = nullptr;
        return false;
    }
    m_Entities = m_GameManager->GetEntities();
    if (m_Entities == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        m_Entities = nullptr;
        return false;
    }
    // malloc-backed so that growth can keep the block with realloc.
    size_t bytes = static_cast<size_t>(GameManager::entityArraySize) * sizeof(ComponentList*);
    m_ComponentsArray = static_cast<ComponentList**>(std::calloc(1, bytes));
    m_ComponentsCapacity = m_ComponentsArray != nullptr ? static_cast<size_t>(GameManager::entityArraySize) : 0;
    if (m_ComponentsArray == nullptr)
    {
        ENGINE_REPORT_ALLOCATION_FAILURE("std::list<Component*>*[m_GameManager->entityArraySize](nullptr)", "Init");
        return false;
    }
    m_IsInitialized = true;
    return true;
}

void SystemsManager::Uninit()
{
    if (m_IsInitialized)
    {
        for (ECSystem* system : m_Systems)
        {
            if (system != nullptr)
                system->Uninit();
        }
    }
    m_GameManager = nullptr;
    m_Systems.fill(nullptr);
    m_Entities = nullptr;
    m_IsInitialized = false;
}

Component* SystemsManager::GetComponentByFlag(Entity* entity, uint32_t flag) const
{
    if ((entity->componentMask & flag) == 0)
        return nullptr;
    ComponentList* list = FindList(entity);
    if (list == nullptr)
        return nullptr;
    for (Component* component : *list)
    {
        if (component->GetType() == flag)
            return component;
    }
    return nullptr;
}

ComponentList*& SystemsManager::ListSlot(Entity* entity)
{
    if (entity->IsHandedOver())
        return m_ComponentsArray[entity->index];
    return m_UnplacedLists[entity];
}

ComponentList* SystemsManager::FindList(const Entity* entity) const
{
    if (entity->IsHandedOver())
        return m_ComponentsArray[entity->index];
    auto found = m_UnplacedLists.find(entity);
    return found != m_UnplacedLists.end() ? found->second : nullptr;
}

void SystemsManager::OnEntityPlaced(Entity* entity)
{
    auto found = m_UnplacedLists.find(entity);
    ComponentList* list = nullptr;
    if (found != m_UnplacedLists.end())
    {
        list = found->second;
        m_UnplacedLists.erase(found);
    }
    m_ComponentsArray[entity->index] = list;
}

ComponentList** SystemsManager::ResizeComponentsArray(int32_t newSizeInBytes)
{
    void* grown = std::realloc(m_ComponentsArray, static_cast<size_t>(newSizeInBytes));
    if (grown == nullptr)
        return nullptr;
    m_ComponentsArray = static_cast<ComponentList**>(grown);
    // New slots start without a list: removing an entity that never had a component reads its
    // slot, which must not hold whatever the allocator left there.
    const size_t newCapacity = static_cast<size_t>(newSizeInBytes) / sizeof(ComponentList*);
    if (newCapacity > m_ComponentsCapacity)
        std::memset(m_ComponentsArray + m_ComponentsCapacity, 0,
                    (newCapacity - m_ComponentsCapacity) * sizeof(ComponentList*));
    m_ComponentsCapacity = newCapacity;
    for (ECSystem* system : m_Systems)
    {
        if (system != nullptr)
            system->OnArraysMoved(m_Entities, m_ComponentsArray);
    }
    return m_ComponentsArray;
}

void SystemsManager::OnEntityArrayMoved(Entity** entities)
{
    m_Entities = entities;
    for (ECSystem* system : m_Systems)
    {
        if (system != nullptr)
            system->OnArraysMoved(m_Entities, m_ComponentsArray);
    }
}

void SystemsManager::StartSystems(Entity** entities)
{
    m_Entities = entities;
    for (ECSystem* system : m_Systems)
    {
        if (system != nullptr)
            system->Start(entities, m_ComponentsArray);
    }
}

void SystemsManager::NotifyEntityAdded(Entity* entity)
{
    for (ECSystem* system : m_Systems)
    {
        if (system != nullptr)
            system->OnEntityAdded(entity);
    }
}

void SystemsManager::DestroyComponents(Entity* entity)
{
    ComponentList*& list = ListSlot(entity);
    DeleteList(entity, list);
    list = nullptr;
    if (!entity->IsHandedOver())
        m_UnplacedLists.erase(entity);
    for (ECSystem* system : m_Systems)
    {
        if (system != nullptr)
            system->OnEntityRemoved(entity);
    }
}

void SystemsManager::DeleteList(Entity* entity, ComponentList* list)
{
    if (list == nullptr)
        return;
    for (Component* component : *list)
    {
        if (ECSystem* system = m_Systems.at(MiscUtils::GetBitIndex(component->GetType())))
            system->OnComponentRemoved(entity, component);
        delete component;
    }
    delete list;
}

void SystemsManager::OnUnplacedEntityDeleted(Entity* entity)
{
    if (s_Instance == nullptr)
        return;
    auto found = s_Instance->m_UnplacedLists.find(entity);
    if (found == s_Instance->m_UnplacedLists.end())
        return;
    s_Instance->DeleteList(entity, found->second);
    s_Instance->m_UnplacedLists.erase(found);
}

void SystemsManager::SwapComponents(int32_t a, int32_t b)
{
    std::swap(m_ComponentsArray[a], m_ComponentsArray[b]);
}

void SystemsManager::Update()
{
    for (ECSystem* system : m_Systems)
    {
        if (system != nullptr)
            system->Update();
    }
    // After the systems, so the frame is drawn where its scripts and collisions left everything
    // (before them, what moved this frame would be drawn a frame late, and a followed entity
    // would jitter against its camera). Nothing in the systems reads an entity's world matrix.
    const int32_t last = GameManager::lastEntityIndex;
    for (int32_t i = 0; i <= last; ++i)
        m_Entities[i]->transform->UpdateTransformMatrix();
}

void SystemsManager::Shutdown()
{
    for (ECSystem* system : m_Systems)
    {
        if (system != nullptr)
        {
            system->Uninit();
            system->ECSystem::Uninit();
        }
    }
    // Lists of entities that were never handed over and are still alive: their components go.
    for (auto& unplaced : m_UnplacedLists)
        DeleteList(const_cast<Entity*>(unplaced.first), unplaced.second);
    m_UnplacedLists.clear();
    Uninit();
    std::free(m_ComponentsArray);
    m_ComponentsArray = nullptr;
    m_ComponentsCapacity = 0;
}
