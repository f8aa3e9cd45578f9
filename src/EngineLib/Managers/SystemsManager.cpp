/*
 * Runs the engine's and the game's systems in one merged order and tells them of entities and
 * components that come and go. RebuildSequence merges the engine's table and m_GameSystems into
 * m_Sequence, which Start, Update and the entity notifications walk. Component notifications
 * bypass it: a type flag picks one table slot, and a component without a flag goes to the whole of
 * m_GameSystems. Removals put a frame on m_Going, so that callbacks cannot change what is going.
 * Update ends by building the world matrices.
 */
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
#include <utility>

// Null again after destruction, which GetInstance cannot show. The static functions test it,
// because systems and entities may be destroyed later than this manager.
SystemsManager* SystemsManager::s_Instance = nullptr;

SystemsManager* SystemsManager::GetInstance()
{
    static SystemsManager instance;
    return &instance;
}

SystemsManager::SystemsManager()
{
    s_Instance = this;
    ECSystem::SetDestroyedHandler(&SystemsManager::ForgetSystem);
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
    // An entry that owns its system stays: erasing it would delete a system whose destructor is
    // already running.
    std::vector<GameSystem>& games = s_Instance->m_GameSystems;
    games.erase(std::remove_if(games.begin(), games.end(),
                               [system](const GameSystem& g) { return g.system == system && g.owned == nullptr; }),
                games.end());
}

// Relies on table positions being GetOrder values, which makes the table ascending. A game system
// of order 1 goes in between the engine's 0 and 2; one of order 2 is not below 2, so it waits and
// goes in before 3.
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
    // upper_bound finds the place after equal orders, so game systems of the same order run in the
    // order they were added.
    const auto after = std::upper_bound(m_GameSystems.begin(), m_GameSystems.end(), entry.order,
                                        [](int o, const GameSystem& g) { return o < g.order; });
    m_GameSystems.insert(after, std::move(entry));
    RebuildSequence();
}

// A system added before StartSystems gets its Start from there. One added later is told of the
// existing entities only; their components are not announced through OnComponentAdded.
void SystemsManager::AddGameSystem(std::unique_ptr<ECSystem> system, int order)
{
    ECSystem* added = system.get();
    added->Init();
    InsertGameSystem(GameSystem{added, order, std::move(system)});
    // Added while the world runs: it starts at once, and meets the entities already there.
    if (m_Started)
    {
        added->Start(m_Entities, m_Store.GetLists());
        for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
            added->OnEntityAdded(m_Entities[i]);
    }
}

bool SystemsManager::Init()
{
    if (m_IsInitialized)
        return false;

    // Each system lands in the slot of its GetOrder, which must also be the bit of its component
    // flag, because the component notifications index the same table by FlagBit.
    AddSystem<ScriptsSystem>();
    AddSystem<HealthSystem>();
    AddSystem<CollisionsSystem>();
    AddSystem<CameraSystem>();
    // Audio sources take no flag: the audio system is told of components as the game's systems
    // are, and runs after collisions.
    AudioSystem* audio = AudioSystem::GetInstance();
    audio->Init();
    // Uninit keeps m_GameSystems, so the audio entry may still be there on a later Init; a second
    // one would update audio twice a frame.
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
    if (!m_Store.InitLists(static_cast<size_t>(GameManager::entityArraySize)))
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
    return m_Store.FindByFlag(entity, flag);
}

void SystemsManager::OnEntityPlaced(Entity* entity)
{
    m_Store.OnEntityPlaced(entity);
}

ComponentList** SystemsManager::ResizeComponentsArray(int32_t newSizeInBytes)
{
    // The size comes in bytes while the store counts lists: with 8-byte pointers, 8192 bytes are
    // 1024 lists. On failure null goes back before any system is told.
    ComponentList** lists = m_Store.ResizeLists(static_cast<size_t>(newSizeInBytes) / sizeof(ComponentList*));
    if (lists == nullptr)
        return nullptr;
    for (ECSystem* system : m_Sequence)
    {
        if (system != nullptr)
            system->OnArraysMoved(m_Entities, lists);
    }
    return lists;
}

void SystemsManager::OnEntityArrayMoved(Entity** entities)
{
    m_Entities = entities;
    for (ECSystem* system : m_Sequence)
        system->OnArraysMoved(m_Entities, m_Store.GetLists());
}

void SystemsManager::StartSystems(Entity** entities)
{
    m_Entities = entities;
    m_Started = true;
    for (ECSystem* system : m_Sequence)
        system->Start(entities, m_Store.GetLists());
}

void SystemsManager::NotifyEntityAdded(Entity* entity)
{
    m_Store.SetInWorld(entity, true);
    for (ECSystem* system : m_Sequence)
        system->OnEntityAdded(entity);
}

void SystemsManager::DestroyComponents(Entity* entity)
{
    m_Store.SetInWorld(entity, false);
    // While the systems are told, the entity's components are neither added to nor removed one by
    // one.
    const GoingFrame frame{entity, m_Going};
    m_Going = &frame;
    m_Store.DetachAll(entity, [this, entity](Component* component, uint32_t flag)
                      { NotifyComponentRemoved(entity, component, flag); });
    // The frame is a local, so m_Going must drop back to the outer one before this returns. The
    // chain lets a removal begun inside a callback nest.
    m_Going = frame.outer;
    for (ECSystem* system : m_Sequence)
        system->OnEntityRemoved(entity);
}

// A flagged component is told to one engine system at most and to no game system. Flag 4, for
// example, is bit 2 and reaches slot 2.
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

void SystemsManager::RemoveFromEntity(Entity* entity, Component* component)
{
    m_Store.Detach(entity, component,
                   [this, entity, component](uint32_t flag)
                   {
                       // The frame names the component, not the entity: a callback may still
                       // remove the entity's other components, while RemoveComponent on this one
                       // returns false.
                       const GoingFrame frame{component, m_Going};
                       m_Going = &frame;
                       NotifyComponentRemoved(entity, component, flag);
                       m_Going = frame.outer;
                   });
}

// Goes through DestroyComponents, so the systems get OnEntityRemoved even for an entity they never
// got OnEntityAdded for.
void SystemsManager::OnUnplacedEntityDeleted(Entity* entity)
{
    if (s_Instance != nullptr)
        s_Instance->DestroyComponents(entity);
}

void SystemsManager::SwapComponents(int32_t a, int32_t b)
{
    m_Store.SwapLists(a, b);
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

// The stamp limits each entity to one placing per pass and makes the array order irrelevant. With
// a child at index 0 and its parent at 3, visiting 0 places the parent first, and the loop's own
// visit to 3 returns at once.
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
    // The matrix still holds the last pass's product with the parent. Without a rebuild from the
    // local values, the parent would be multiplied in a second time.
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
            // The qualified call runs the base part directly, whether or not the system's override
            // called it.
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
    // Moved to a local first: the destructors call ForgetSystem, which then finds an empty
    // m_GameSystems instead of searching the vector being cleared.
    std::vector<GameSystem> games = std::move(m_GameSystems);
    m_GameSystems.clear();
    games.clear();
    m_Started = false;
    // Entities that were never handed over and are still alive: their components go.
    m_Store.ReleaseAll([this](Entity* entity)
                       { m_Store.DetachAll(entity, [this, entity](Component* component, uint32_t flag)
                                           { NotifyComponentRemoved(entity, component, flag); }); });
    // Comes last because it empties the table through which ReleaseAll still announces flagged
    // components. After a successful Init the engine's systems get their Uninit a second time
    // here, so it has to bear repeating.
    Uninit();
}
