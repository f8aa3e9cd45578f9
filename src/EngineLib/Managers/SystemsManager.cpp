#include "Managers/SystemsManager.h"

#include "Core/Report.h"
#include "Core/Transform.h"
#include "Managers/GameManager.h"
#include "Systems/AudioSystem.h"
#include "Systems/CameraSystem.h"
#include "Systems/CollisionsSystem.h"
#include "Systems/HealthSystem.h"
#include "Systems/ScriptsSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

SystemsManager* SystemsManager::s_Instance = nullptr;

size_t ComponentTypes::Next()
{
    static size_t next = 0;
    return next++;
}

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
    std::vector<ECSystem*>& sequence = s_Instance->m_Sequence;
    sequence.erase(std::remove(sequence.begin(), sequence.end(), system), sequence.end());
    std::vector<GameSystem>& games = s_Instance->m_GameSystems;
    games.erase(std::remove_if(games.begin(), games.end(),
                               [system](const GameSystem& g) { return g.system == system && g.owned == nullptr; }),
                games.end());
}

void SystemsManager::RebuildSequence()
{
    m_Sequence.clear();
    size_t game = 0;
    // Both lists are in order; at equal orders the engine's system runs first.
    for (ECSystem* system : m_Systems)
    {
        if (system == nullptr)
            continue;
        while (game < m_GameSystems.size() && m_GameSystems[game].order < system->GetOrder())
            m_Sequence.push_back(m_GameSystems[game++].system);
        m_Sequence.push_back(system);
    }
    while (game < m_GameSystems.size())
        m_Sequence.push_back(m_GameSystems[game++].system);
}

void SystemsManager::InsertGameSystem(GameSystem entry)
{
    const auto after = std::upper_bound(m_GameSystems.begin(), m_GameSystems.end(), entry.order,
                                        [](int o, const GameSystem& g) { return o < g.order; });
    m_GameSystems.insert(after, std::move(entry));
    RebuildSequence();
}

void SystemsManager::AddGameSystem(std::unique_ptr<ECSystem> system, int order)
{
    ECSystem* added = system.get();
    added->Init();
    InsertGameSystem(GameSystem{added, order, std::move(system)});
    // Added while the world runs: it starts at once, and meets the entities already there.
    if (m_Started)
    {
        added->Start(m_Entities, m_ComponentsArray);
        for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
            added->OnEntityAdded(m_Entities[i]);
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
    // Audio sources take no flag: the audio system is told of components as the game's systems
    // are, and runs after collisions.
    AudioSystem* audio = AudioSystem::GetInstance();
    audio->Init();
    const bool listed = std::any_of(m_GameSystems.begin(), m_GameSystems.end(),
                                    [audio](const GameSystem& g) { return g.system == audio; });
    if (!listed)
        InsertGameSystem(GameSystem{audio, audio->GetOrder(), nullptr});
    RebuildSequence();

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
        for (GameSystem& game : m_GameSystems)
            game.system->Uninit();
    }
    m_GameManager = nullptr;
    m_Systems.fill(nullptr);
    m_Sequence.clear();
    m_Started = false;
    m_Entities = nullptr;
    m_IsInitialized = false;
}

Component* SystemsManager::GetComponentByFlag(Entity* entity, uint32_t flag) const
{
    // One flag at a time: a component has a single one.
    if ((entity->componentMask & flag) == 0 || (flag & (flag - 1)) != 0)
        return nullptr;
    return FindByFlag(flag, entity->GetHandle().index);
}

void SystemsManager::SetByFlag(uint32_t flag, uint32_t entitySlot, Component* component)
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

ComponentList*& SystemsManager::ListSlot(Entity* entity)
{
    if (entity->IsHandedOver())
        return m_ComponentsArray[entity->index];
    const uint32_t slot = entity->GetHandle().index;
    if (slot >= m_UnplacedLists.size())
        m_UnplacedLists.resize(slot + 1 + slot / 2, nullptr);
    return m_UnplacedLists[slot];
}

ComponentList* SystemsManager::TakeUnplacedList(const Entity* entity)
{
    const uint32_t slot = entity->GetHandle().index;
    if (slot >= m_UnplacedLists.size())
        return nullptr;
    ComponentList* list = m_UnplacedLists[slot];
    m_UnplacedLists[slot] = nullptr;
    return list;
}

ComponentList* SystemsManager::FindList(const Entity* entity) const
{
    if (entity->IsHandedOver())
        return m_ComponentsArray[entity->index];
    const uint32_t slot = entity->GetHandle().index;
    return slot < m_UnplacedLists.size() ? m_UnplacedLists[slot] : nullptr;
}

void SystemsManager::OnEntityPlaced(Entity* entity)
{
    m_ComponentsArray[entity->index] = TakeUnplacedList(entity);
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
    for (ECSystem* system : m_Sequence)
    {
        if (system != nullptr)
            system->OnArraysMoved(m_Entities, m_ComponentsArray);
    }
    return m_ComponentsArray;
}

void SystemsManager::OnEntityArrayMoved(Entity** entities)
{
    m_Entities = entities;
    for (ECSystem* system : m_Sequence)
        system->OnArraysMoved(m_Entities, m_ComponentsArray);
}

void SystemsManager::StartSystems(Entity** entities)
{
    m_Entities = entities;
    m_Started = true;
    for (ECSystem* system : m_Sequence)
        system->Start(entities, m_ComponentsArray);
}

void SystemsManager::NotifyEntityAdded(Entity* entity)
{
    const uint32_t slot = entity->GetHandle().index;
    if (slot >= m_InWorld.size())
        m_InWorld.resize(slot + 1 + slot / 2, 0);
    m_InWorld[slot] = 1;
    for (ECSystem* system : m_Sequence)
        system->OnEntityAdded(entity);
}

void SystemsManager::DestroyComponents(Entity* entity)
{
    const uint32_t slot = entity->GetHandle().index;
    if (slot < m_InWorld.size())
        m_InWorld[slot] = 0;
    // The systems told may add entities (moving the arrays): the slot is found again after. While
    // they are told, the entity's components are neither added to nor removed one by one.
    const GoingFrame frame{entity, m_Going};
    m_Going = &frame;
    DeleteList(entity, FindList(entity));
    m_Going = frame.outer;
    ListSlot(entity) = nullptr;
    for (ECSystem* system : m_Sequence)
        system->OnEntityRemoved(entity);
}

void SystemsManager::DeleteList(Entity* entity, ComponentList* list)
{
    if (list == nullptr)
        return;
    const uint32_t slot = entity->GetHandle().index;
    for (Component* component : *list)
    {
        const uint32_t flag = KeptFlag(*component, slot);
        NotifyComponentRemoved(entity, component, flag);
        if (flag != 0)
            SetByFlag(flag, slot, nullptr);
    }
    // The pools own the components.
    for (const std::unique_ptr<ComponentPoolBase>& pool : m_Pools)
    {
        if (pool != nullptr)
            pool->Remove(slot);
    }
    DeleteListObject(list);
}

void SystemsManager::NotifyComponentAdded(Entity* entity, uint32_t flag)
{
    if (flag != 0)
    {
        // A game's flag past the table has no system.
        const uint32_t bit = FlagBit(flag);
        if (bit < m_Systems.size() && m_Systems[bit] != nullptr)
            m_Systems[bit]->OnComponentAdded(entity);
        return;
    }
    for (GameSystem& game : m_GameSystems)
        game.system->OnComponentAdded(entity);
}

void SystemsManager::NotifyComponentRemoved(Entity* entity, Component* component, uint32_t flag)
{
    if (flag != 0)
    {
        const uint32_t bit = FlagBit(flag);
        if (bit < m_Systems.size() && m_Systems[bit] != nullptr)
            m_Systems[bit]->OnComponentRemoved(entity, component);
        return;
    }
    for (GameSystem& game : m_GameSystems)
        game.system->OnComponentRemoved(entity, component);
}

void SystemsManager::RefuseComponentOnRemovedEntity(const Entity& entity)
{
    ENGINE_LOG_ERR(LogLevel::Warning, "AddComponent(): entity " + std::to_string(entity.id) +
                                          " is being removed and its components are gone; refused.\n");
}

void SystemsManager::DeleteListObject(ComponentList* list)
{
    m_SpareNodes.splice(m_SpareNodes.begin(), *list);
    list->~ComponentList();
    m_ListStorage.Free(list);
}

void SystemsManager::Append(ComponentList& list, Component* component)
{
    if (m_SpareNodes.empty())
    {
        list.push_back(component);
        return;
    }
    list.splice(list.end(), m_SpareNodes, m_SpareNodes.begin());
    list.back() = component;
}

ComponentList*& SystemsManager::EnsureList(Entity* entity)
{
    ComponentList*& list = ListSlot(entity);
    if (list == nullptr)
        list = new (m_ListStorage.Allocate()) ComponentList();
    return list;
}

void SystemsManager::RemoveFromEntity(Entity* entity, Component* component)
{
    const uint32_t slot = entity->GetHandle().index;
    const uint32_t flag = KeptFlag(*component, slot);
    const GoingFrame frame{component, m_Going};
    m_Going = &frame;
    NotifyComponentRemoved(entity, component, flag);
    m_Going = frame.outer;
    entity->componentMask &= ~flag;
    ComponentList*& list = ListSlot(entity);
    const auto node = std::find(list->begin(), list->end(), component);
    if (node != list->end())
        m_SpareNodes.splice(m_SpareNodes.begin(), *list, node);
    if (flag != 0)
        SetByFlag(flag, slot, nullptr);
    for (const std::unique_ptr<ComponentPoolBase>& pool : m_Pools)
    {
        if (pool != nullptr && pool->Find(slot) == component)
        {
            pool->Remove(slot);
            break;
        }
    }
    if (list->empty())
    {
        DeleteListObject(list);
        list = nullptr;
    }
}

void SystemsManager::OnUnplacedEntityDeleted(Entity* entity)
{
    if (s_Instance != nullptr)
        s_Instance->DestroyComponents(entity);
}

void SystemsManager::SwapComponents(int32_t a, int32_t b)
{
    std::swap(m_ComponentsArray[a], m_ComponentsArray[b]);
}

void SystemsManager::Update()
{
    for (ECSystem* system : m_Sequence)
        system->Update();
    // After the systems, so the frame is drawn where its scripts and collisions left everything
    // (before them, what moved this frame would be drawn a frame late, and a followed entity
    // would jitter against its camera). Nothing in the systems reads an entity's world matrix.
    const int32_t last = GameManager::lastEntityIndex;
    if (Entity::s_ChildCount == 0)
    {
        for (int32_t i = 0; i <= last; ++i)
            m_Entities[i]->UpdateWorldMatrix();
        return;
    }
    ++m_WorldPass;
    for (int32_t i = 0; i <= last; ++i)
    {
        Entity* entity = m_Entities[i];
        if (entity->IsInHierarchy())
            PlaceInHierarchy(entity);
        else
            entity->UpdateWorldMatrix();
    }
}

void SystemsManager::PlaceInHierarchy(Entity* entity)
{
    if (entity->m_WorldPass == m_WorldPass)
        return;
    entity->m_WorldPass = m_WorldPass;
    Transform& transform = *entity->transform;
    Entity* parent = entity->GetParent();
    if (parent == nullptr)
    {
        transform.UpdateTransformMatrix();
        return;
    }
    // Its parent's world matrix first; its own local values are rebuilt as the parent may have
    // moved without it.
    PlaceInHierarchy(parent);
    transform.m_IsDirty = true;
    transform.UpdateTransformMatrix();
    transform.m_TransformMatrix = parent->transform->m_TransformMatrix * transform.m_TransformMatrix;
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
    for (GameSystem& game : m_GameSystems)
    {
        game.system->Uninit();
        game.system->ECSystem::Uninit();
    }
    // Out of the sequence before they go (their destructors tell ForgetSystem).
    m_Sequence.clear();
    std::vector<GameSystem> games = std::move(m_GameSystems);
    m_GameSystems.clear();
    games.clear();
    m_Started = false;
    // Lists of entities that were never handed over and are still alive: their components go.
    for (uint32_t slot = 0; slot < m_UnplacedLists.size(); ++slot)
    {
        if (ComponentList* list = m_UnplacedLists[slot])
        {
            m_UnplacedLists[slot] = nullptr;
            DeleteList(EntityRegistry::EntityInSlot(slot), list);
        }
    }
    m_UnplacedLists.clear();
    m_SpareNodes.clear();
    Uninit();
    std::free(m_ComponentsArray);
    m_ComponentsArray = nullptr;
    m_ComponentsCapacity = 0;
}
