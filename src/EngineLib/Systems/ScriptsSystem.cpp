#include "Systems/ScriptsSystem.h"

#include "Core/Entity.h"
#include "Core/Report.h"
#include "Core/Script.h"
#include "Systems/CallbackOwners.h"
#include "World/EntityArray.h"

#include <algorithm>

ScriptsSystem* ScriptsSystem::GetInstance()
{
    static ScriptsSystem instance;
    return &instance;
}

ScriptsSystem::ScriptsSystem()
{
    ScriptsSystem::Uninit();
}

ScriptsSystem::~ScriptsSystem()
{
    ScriptsSystem::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~ScriptsSystem");
}

bool ScriptsSystem::Init()
{
    ECSystem::Init();
    if (m_IsInitialized)
        return false;
    m_ComponentType = 1;
    m_Order = 0;
    m_SceneScript = nullptr;
    m_IsInitialized = true;
    return true;
}

void ScriptsSystem::Uninit()
{
    m_SceneScript = nullptr;
    m_StartPending.clear();
    m_Retired.clear();
    m_IsInitialized = false;
}

void ScriptsSystem::Start(Entity** entities, ComponentList** components)
{
    ECSystem::Start(entities, components);
    StartSceneScript(s_SceneScriptSource != nullptr ? s_SceneScriptSource() : nullptr);
}

void ScriptsSystem::StartSceneScript(Script* sceneScript)
{
    m_SceneScript = sceneScript;
    if (m_SceneScript != nullptr)
        m_SceneScript->Start();
}

void ScriptsSystem::OnEntityAdded(Entity* entity)
{
    if (entity->script != nullptr)
    {
        CallbackOwners::Scope owner(entity->script);
        entity->script->Start();
    }
}

void ScriptsSystem::OnEntityRemoved(Entity* entity)
{
    // Every removed entity comes here: the common case costs one test.
    if (m_StartPending.empty())
        return;
    m_StartPending.erase(std::remove_if(m_StartPending.begin(), m_StartPending.end(),
                                        [entity](const PendingStart& p) { return p.entity == entity; }),
                         m_StartPending.end());
}

bool ScriptsSystem::IsPending(const Entity* entity) const
{
    return std::any_of(m_StartPending.begin(), m_StartPending.end(),
                       [entity](const PendingStart& p) { return p.entity == entity; });
}

void ScriptsSystem::Attached(Entity& entity, EntityScript* previous, std::unique_ptr<EntityScript> owned)
{
    // Taken first: the old script's OnDestroy may attach yet another.
    EntityScript* const attached = entity.script;
    if (owned != nullptr)
        m_Retired.push_back(std::move(owned));
    if (previous != nullptr)
    {
        // Its OnDestroy came already if its entity's removal began.
        if (!entity.IsRemovalUnderway())
        {
            CallbackOwners::Scope owner(previous);
            previous->OnDestroy();
        }
        // It may still be running (the caller may be its own Update, key callback or OnDestroy).
        CallbackOwners::End(previous);
    }
    // A script attached to an entity that goes never starts.
    if (entity.IsRemovalUnderway())
        return;
    if (entity.IsInWorld())
        m_StartPending.push_back(PendingStart{&entity, attached});
}

void ScriptsSystem::CommitReplacements()
{
    m_Retired.clear();
    CallbackOwners::ForgetEnded();
    if (m_StartPending.empty())
        return;
    // A Start may replace a script again: that one waits for the next boundary.
    std::vector<PendingStart> starting;
    starting.swap(m_StartPending);
    for (const PendingStart& pending : starting)
    {
        // Replaced again since: only the entity's last script starts.
        if (pending.entity->script == pending.script)
            OnEntityAdded(pending.entity);
    }
}

EntityScript* ScriptsSystem::RunningScript(const Entity* entity) const
{
    if (!m_StartPending.empty() && IsPending(entity))
        return nullptr;
    return entity->script;
}

void ScriptsSystem::Update()
{
    if (m_SceneScript != nullptr)
        m_SceneScript->Update();
    // Each script owns the key callbacks it registers during its Update.
    const void* previous = CallbackOwners::SetCurrent(nullptr);
    const int32_t last = EntityArray::lastIndex;
    for (int32_t i = 0; i <= last; ++i)
    {
        if (EntityScript* script = RunningScript(m_Entities[i]))
        {
            CallbackOwners::SetCurrent(script);
            script->Update();
        }
    }
    CallbackOwners::SetCurrent(previous);
}
