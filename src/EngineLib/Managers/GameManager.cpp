#include "Managers/GameManager.h"

#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Report.h"
#include "Core/Transform.h"
#include "Managers/ApplicationManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/InputsManager.h"
#include "Managers/RunObserver.h"
#include "Managers/SystemsManager.h"
#include "Platform/Platform.h"
#include "Scenes/Scene.h"
#include "Systems/AudioSystem.h"
#include "Systems/ScriptsSystem.h"
#include "World/EntityRegistry.h"
#include "World/Hierarchy.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>


namespace
{
std::string FrameSummaryLine(const FrameStats& stats)
{
    char line[160];
    std::snprintf(line, sizeof line,
                  "Frames: %llu in %.3f s, mean %.1f fps, frame time p50 %.2f ms, p99 %.2f ms\n",
                  static_cast<unsigned long long>(stats.Frames()), stats.TotalSeconds(), stats.MeanFps(),
                  stats.PercentileMs(50.0), stats.PercentileMs(99.0));
    return line;
}
} // namespace

GameManager* GameManager::s_Live = nullptr;
RunObserver* GameManager::s_RunObserver = nullptr;

GameManager* GameManager::GetInstance()
{
    static GameManager instance;
    return &instance;
}

GameManager::GameManager()
{
    s_Live = this;
    Entity::WorldHooks hooks;
    hooks.deletedUnplaced = [](Entity& entity)
    {
        if (s_Live != nullptr)
            s_Live->RemoveUnplaced(entity);
    };
    hooks.scriptAttached = [](Entity& entity, EntityScript* previous, std::unique_ptr<EntityScript> owned)
    { ScriptsSystem::GetInstance()->Attached(entity, previous, std::move(owned)); };
    Entity::SetWorldHooks(hooks);
    ScriptsSystem::SetSceneScriptSource(
        []() -> Script*
        {
            Scene* scene = s_Live != nullptr ? s_Live->GetScene() : nullptr;
            return scene != nullptr ? scene->GetScript() : nullptr;
        });
    Uninit();
}

GameManager::~GameManager()
{
    Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~GameManager");
    Entity::SetWorldHooks(Entity::WorldHooks{});
    s_Live = nullptr;
}

bool GameManager::Init()
{
    if (m_IsInitialized)
        return false;
    ApplicationManager* app = ApplicationManager::GetInstance();
    m_AppTimer = app->GetTimer();
    m_FrameLimit = app->GetLaunchOptions().frames;
    if (m_AppTimer == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_AppPaused = app->GetPausedFlag();
    if (m_AppPaused == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    // malloc-backed so that growth can keep the block with realloc.
    m_Entities = static_cast<Entity**>(std::calloc(static_cast<size_t>(entityArraySize), sizeof(Entity*)));
    if (m_Entities == nullptr)
    {
        ENGINE_REPORT_ALLOCATION_FAILURE("Entity*[entityArraySize](nullptr)", "Init");
        return false;
    }
    m_SystemsManager = SystemsManager::GetInstance();
    if (m_SystemsManager == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_InputsManager = InputsManager::GetInstance();
    if (m_InputsManager == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_SystemsManager->Init();
    m_InputsManager->Init();
    m_Timer = Timer();
    m_IsInitialized = true;
    return true;
}

void GameManager::Uninit()
{
    if (m_Scene != nullptr)
    {
        delete m_Scene;
        m_Scene = nullptr;
    }
    if (m_Entities != nullptr)
    {
        std::free(m_Entities);
        m_Entities = nullptr;
    }
    m_EntitiesToAdd.clear();
    m_EntitiesToRemove.clear();
    m_Uncommitted = 0;
    m_NextQueuedSlot = 0;
    m_AppPaused = nullptr;
    m_ResizeNeeded = false;
    m_PendingArraySize = 0;
    m_IsInitialized = false;
}

void GameManager::Run()
{
    // Live play: every frame is played, nothing is told.
    struct LiveRun final : RunObserver
    {
        void StartRun() override {}
        bool BeginFrame() override { return true; }
        void EndRun() override {}
    } live;
    RunObserver* session = s_RunObserver != nullptr ? s_RunObserver : &live;
    session->StartRun();
    m_Timer.Reset();
    m_FrameStats.Reset();
    m_SystemsManager->StartSystems(m_Entities);
    bool closing = false;
    while (true)
    {
        // The quit message comes after the window is destroyed: nothing is left to draw into.
        if (Platform::DrainMessages())
            break;
        if (!session->BeginFrame())
        {
            // A replay past its last frame: the world stays as recorded while the window closes.
            if (!closing)
                DirectXWindowManager::GetInstance()->RequestClose();
            closing = true;
            Platform::SleepMilliseconds(1);
            continue;
        }
        Frame();
    }
    if (m_FrameLimit != 0)
        Console::Out(FrameSummaryLine(m_FrameStats));
    session->EndRun();
    Console::Flush();
}

void GameManager::Frame()
{
    m_Timer.Tick();
    // Pause check: the world keeps running while the window is inactive or minimised. The frame
    // timer is not stopped with the window, so honouring the flag would hand the first frame after
    // a pause the whole pause as its delta (the player would jump), and freezing on focus loss
    // would stop the demo whenever the pointer leaves the window under focus-follows-mouse.
    Update();
    Draw();
    if (m_FrameLimit == 0 || m_FrameStats.Frames() < m_FrameLimit)
    {
        m_FrameStats.AddFrame(m_Timer.GetDeltaTime());
        if (m_FrameStats.Frames() == m_FrameLimit)
            DirectXWindowManager::GetInstance()->RequestClose();
    }
    Console::Flush();
}

void GameManager::Update()
{
    ApplyPendingSceneChange();
    m_IsUpdating = true;
    // Scripts may queue entities from Start and OnDestroy: each commit works on its own copy of
    // the queue, and what is queued meanwhile waits for the next update.
    m_Committing.swap(m_EntitiesToAdd);
    for (Entity* entity : m_Committing)
    {
        ++lastEntityIndex;
        --m_Uncommitted;
        if (m_ResizeNeeded)
        {
            entityArraySize = m_PendingArraySize;
            void* grown = std::realloc(m_Entities, static_cast<size_t>(entityArraySize) * sizeof(Entity*));
            ENGINE_CHECK(grown != nullptr &&
                         "realloc(m_Entities, entityArraySize * sizeof(Entity*)) != nullptr");
            m_Entities = static_cast<Entity**>(grown);
            m_SystemsManager->OnEntityArrayMoved(m_Entities);
            m_ResizeNeeded = false;
        }
        m_Entities[lastEntityIndex] = entity;
        if (entity->index != lastEntityIndex)
        {
            // Queued during a removal, above the slots that freed since: its list comes along.
            m_SystemsManager->SwapComponents(entity->index, lastEntityIndex);
            entity->index = lastEntityIndex;
        }
        entity->m_Placement = Entity::Placement::InArray;
        m_SystemsManager->NotifyEntityAdded(entity);
    }
    m_Committing.clear();

    // In rounds: an OnDestroy may destroy more entities, and they go in this frame too.
    while (!m_EntitiesToRemove.empty())
    {
        m_Committing.swap(m_EntitiesToRemove);
        RemoveEntities(m_Committing);
        m_Committing.clear();
    }
    // Entities queued meanwhile (by a Start or an OnDestroy above) were given slots past an array
    // that may have shrunk since: they take the next free ones, their component lists with them.
    // Their provisional slots all differ and lie at or above these, so no move overwrites another.
    for (size_t k = 0; k < m_EntitiesToAdd.size(); ++k)
    {
        Entity* queued = m_EntitiesToAdd[k];
        const int32_t slot = lastEntityIndex + 1 + static_cast<int32_t>(k);
        if (queued->index != slot)
        {
            m_SystemsManager->SwapComponents(queued->index, slot);
            queued->index = slot;
        }
    }
    m_NextQueuedSlot = lastEntityIndex + 1 + static_cast<int32_t>(m_EntitiesToAdd.size());
    ScriptsSystem::GetInstance()->CommitReplacements();

    m_InputsManager->Update();
    m_SystemsManager->Update();
    DirectXWindowManager::GetInstance()->Update();
    m_IsUpdating = false;
}

void GameManager::Draw()
{
    DirectXWindowManager::GetInstance()->Draw();
}

void GameManager::AddEntity(Entity* entity)
{
    if (entity->IsHandedOver())
    {
        ENGINE_LOG_ERR(LogLevel::Warning, "AddEntity(): entity " + std::to_string(entity->id) +
                                              " was added already; ignored.\n");
        return;
    }
    // The slot the next commit gives it, its component list's until then. Entities being committed
    // right now (one queued from a script's Start) count as queued. During a removal the array's
    // end moves down while entities are queued: a slot handed out is never handed out again before
    // the queue is placed anew (after the removals), where each takes the next free one.
    entity->index = std::max(lastEntityIndex + 1 + m_Uncommitted, m_NextQueuedSlot);
    m_NextQueuedSlot = entity->index + 1;
    ++m_Uncommitted;
    // Growth is requested one slot before the array is full. The test looks at the slot this
    // entity will take, queued entities included, and doubles as often as needed: a frame may
    // queue more entities than there are free slots.
    const int64_t capacity = m_ResizeNeeded ? m_PendingArraySize : entityArraySize;
    int64_t newArraySize = capacity;
    while (entity->index >= newArraySize - 1)
    {
        newArraySize *= 2;
        ENGINE_CHECK(newArraySize <= INT_MAX);
    }
    if (newArraySize != capacity)
    {
        ComponentList** grown = m_SystemsManager->ResizeComponentsArray(
            static_cast<int32_t>(static_cast<size_t>(newArraySize) * sizeof(Entity*)));
        ENGINE_CHECK(grown != nullptr &&
                     "m_SystemsManager->ResizeComponentsArray(newArraySize * sizeof(Entity*)) != nullptr");
        m_PendingArraySize = static_cast<int32_t>(newArraySize);
        m_ResizeNeeded = true;
    }
    entity->m_Placement = Entity::Placement::Queued;
    m_SystemsManager->OnEntityPlaced(entity);
    m_EntitiesToAdd.push_back(entity);
}

void GameManager::DestroyEntity(Entity* entity)
{
    // Checked before the pointer is read: it may name an entity deleted since.
    if (!EntityRegistry::Contains(entity) || !entity->IsHandedOver() || entity->m_IsBeingDestroyed)
        return;
    entity->m_IsBeingDestroyed = true;
    m_EntitiesToRemove.push_back(entity);
    // Children go in the same frame, with their own children.
    for (Entity* child : entity->GetChildren())
        DestroyEntity(child);
}

void GameManager::SetParent(Entity* child, Entity* parent, bool keepWorldPosition)
{
    if (!EntityRegistry::Contains(child) || (parent != nullptr && !EntityRegistry::Contains(parent)))
        return;
    for (const Entity* up = parent; up != nullptr; up = up->GetParent())
    {
        if (up == child)
        {
            ENGINE_LOG_ERR(LogLevel::Warning, "SetParent(): an entity cannot be its own ancestor; ignored.\n");
            return;
        }
    }
    Entity* const previous = child->GetParent();
    if (previous == parent)
        return;
    const glm::vec3 world = Hierarchy::WorldPosition(*child);
    if (previous != nullptr)
    {
        std::vector<Entity*>& siblings = previous->m_Links->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    Entity::s_ChildCount += (parent != nullptr ? 1 : 0) - (previous != nullptr ? 1 : 0);
    child->GetOrMakeLinks().parent = parent;
    if (parent != nullptr)
        parent->GetOrMakeLinks().children.push_back(child);
    if (keepWorldPosition)
    {
        glm::vec3 local = world;
        if (parent != nullptr)
        {
            // The local translation is the position plus what the rotation origin adds.
            const glm::vec4 inParent = glm::inverse(Hierarchy::WorldMatrix(*parent)) * glm::vec4(world, 1.0f);
            const Transform& t = *child->transform;
            local = glm::vec3(inParent) - (t.m_RotationOrigin - glm::mat3_cast(t.m_RotationQuaternion) * t.m_RotationOrigin);
        }
        child->transform->SetPosition(local);
    }
    // Placed anew at the next rebuild even if its own values did not change.
    child->transform->m_IsDirty = true;
}

void GameManager::SetParent(EntityHandle child, EntityHandle parent, bool keepWorldPosition)
{
    Entity* parentEntity = EntityRegistry::Resolve(parent);
    if (!parent.IsNull() && parentEntity == nullptr)
        return;
    SetParent(EntityRegistry::Resolve(child), parentEntity, keepWorldPosition);
}

void GameManager::DestroyEntity(EntityHandle handle)
{
    if (Entity* entity = EntityRegistry::Resolve(handle))
        DestroyEntity(entity);
}

Entity* GameManager::Resolve(EntityHandle handle) const
{
    return EntityRegistry::Resolve(handle);
}

bool GameManager::IsAlive(EntityHandle handle) const
{
    const Entity* entity = EntityRegistry::Resolve(handle);
    return entity != nullptr && !entity->m_IsBeingDestroyed;
}

// The one removal path, whoever asked: DestroyEntity, a scene change, Shutdown. In this order:
// every script's OnDestroy while its entity, its parent and its components are whole (parents
// before their children); the children given to a doomed entity since join it; then, entity by
// entity, its components (each system told), the key callbacks its script registered, and its
// slot. What a callback adds meanwhile is kept (a new entity, queued) or refused with one line (a
// component on an entity whose components went).
void GameManager::RemoveEntities(std::vector<Entity*>& doomed)
{
    for (size_t k = 0; k < doomed.size(); ++k)
    {
        Entity* entity = doomed[k];
        // Most entities have neither: this pass then only reads them.
        if (entity->script == nullptr && entity->m_Links == nullptr)
            continue;
        EndScriptOf(*entity);
        for (Entity* child : entity->GetChildren())
        {
            if (!child->m_IsBeingDestroyed)
            {
                child->m_IsBeingDestroyed = true;
                doomed.push_back(child);
            }
        }
    }
    // Items point into their entities' transforms: all go before any entity is deleted.
    DirectXWindowManager::GetInstance()->RemoveRenderItems(doomed);
    for (Entity* entity : doomed)
    {
        StripEntity(*entity);
        FreeSlot(entity);
    }
}

void GameManager::EndScriptOf(Entity& entity)
{
    if (entity.m_Ending != Entity::Ending::None)
        return;
    entity.m_Ending = Entity::Ending::ScriptEnded;
    if (entity.script != nullptr)
    {
        InputsManager::OwnerScope owner(entity.script);
        entity.script->OnDestroy();
    }
}

void GameManager::StripEntity(Entity& entity)
{
    m_SystemsManager->DestroyComponents(&entity);
    entity.m_Ending = Entity::Ending::ComponentsGone;
    if (entity.script != nullptr)
        m_InputsManager->RemoveEventsOwnedBy(entity.script);
}

void GameManager::FreeSlot(Entity* entity)
{
    const int32_t i = entity->index;
    if (!entity->IsInWorld())
    {
        // Still queued for addition (made and destroyed before a commit): it never started.
        const auto queued = std::find(m_EntitiesToAdd.begin(), m_EntitiesToAdd.end(), entity);
        if (queued != m_EntitiesToAdd.end())
            m_EntitiesToAdd.erase(queued);
        --m_Uncommitted;
        delete entity;
        return;
    }
    delete entity;
    if (i != lastEntityIndex)
    {
        m_Entities[i] = m_Entities[lastEntityIndex];
        m_Entities[i]->index = i;
        m_SystemsManager->SwapComponents(lastEntityIndex, i);
    }
    m_Entities[lastEntityIndex] = nullptr;
    --lastEntityIndex;
}

void GameManager::RemoveUnplaced(Entity& entity)
{
    // The same steps as a removal, for an entity its maker deletes without ever adding it.
    EndScriptOf(entity);
    if (m_SystemsManager != nullptr && m_InputsManager != nullptr)
        StripEntity(entity);
    else
        SystemsManager::OnUnplacedEntityDeleted(&entity);
    DirectXWindowManager::OnUnplacedEntityDeleted(&entity);
}

void GameManager::ApplyPendingSceneChange()
{
    if (!m_PendingSceneChange)
        return;
    std::function<void()> change = std::move(m_PendingSceneChange);
    m_PendingSceneChange = nullptr;
    change();
    // The new scene's entities are queued: their scripts start right after this one.
    ScriptsSystem::GetInstance()->StartSceneScript(m_Scene != nullptr ? m_Scene->GetScript() : nullptr);
}

void GameManager::UnloadScene()
{
    DestroyAllEntities();
    // The sources went with their entities; the scene's one-shots go too.
    AudioSystem::GetInstance()->StopSceneSounds();
    // The callbacks point into the scripts that just went.
    if (m_InputsManager != nullptr)
        m_InputsManager->ClearAllKeyEvents();
    // No scene script runs until the next scene's starts.
    ScriptsSystem::GetInstance()->StartSceneScript(nullptr);
    if (m_Scene != nullptr)
    {
        Script* script = m_Scene->GetScript();
        if (script != nullptr)
            script->OnDestroy();
        delete m_Scene;
        m_Scene = nullptr;
        delete script;
    }
}

void GameManager::DestroyAllEntities()
{
    // An OnDestroy may queue entities of its own (debris): they belong to the world that goes, so
    // they go too, round after round.
    std::vector<Entity*> doomed;
    while (true)
    {
        doomed.clear();
        for (int32_t i = 0; i <= lastEntityIndex && m_Entities != nullptr; ++i)
            doomed.push_back(m_Entities[i]);
        doomed.insert(doomed.end(), m_EntitiesToAdd.begin(), m_EntitiesToAdd.end());
        m_EntitiesToAdd.clear();
        // Every entity queued for removal is among them: each goes once.
        m_EntitiesToRemove.clear();
        if (doomed.empty())
            break;
        // A destruction asked from an OnDestroy finds them going already.
        for (Entity* entity : doomed)
            entity->m_IsBeingDestroyed = true;
        RemoveEntities(doomed);
    }
    m_EntitiesToRemove.clear();
    m_NextQueuedSlot = 0;
}

void GameManager::Shutdown()
{
    m_PendingSceneChange = nullptr;
    // The last scene ends as a scene change ends one: its script's OnDestroy, then both go.
    UnloadScene();
    SystemsManager* systems = SystemsManager::GetInstance();
    entityArraySize = 512;
    Uninit();
    systems->Shutdown();
    InputsManager::GetInstance()->Uninit();
    m_AppTimer = nullptr;
    m_SystemsManager = nullptr;
    m_InputsManager = nullptr;
}
