#include "Systems/ScriptsSystem.h"

#include "Core/Entity.h"
#include "Core/Report.h"
#include "Core/Script.h"
#include "Managers/GameManager.h"
#include "Managers/InputsManager.h"
#include "Scenes/Scene.h"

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
    Scene* scene = GameManager::GetInstance()->GetScene();
    StartSceneScript(scene != nullptr ? scene->GetScript() : nullptr);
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
        InputsManager::OwnerScope owner(entity->script);
        entity->script->Start();
    }
}

void ScriptsSystem::OnEntityRemoved(Entity* entity)
{
    m_StartPending.erase(std::remove(m_StartPending.begin(), m_StartPending.end(), entity), m_StartPending.end());
}

void ScriptsSystem::EndScript(EntityScript& script)
{
    {
        InputsManager::OwnerScope owner(&script);
        script.OnDestroy();
    }
    InputsManager::GetInstance()->RemoveEventsOwnedBy(&script);
}

void ScriptsSystem::Replace(Entity& entity, EntityScript& previous, std::unique_ptr<EntityScript> owned)
{
    EndScript(previous);
    if (owned != nullptr)
        m_Retired.push_back(std::move(owned));
    if (entity.IsInWorld() && std::find(m_StartPending.begin(), m_StartPending.end(), &entity) == m_StartPending.end())
        m_StartPending.push_back(&entity);
}

void ScriptsSystem::CommitReplacements()
{
    m_Retired.clear();
    if (m_StartPending.empty())
        return;
    // A Start may replace a script again: that one waits for the next boundary.
    std::vector<Entity*> starting;
    starting.swap(m_StartPending);
    for (Entity* entity : starting)
        OnEntityAdded(entity);
}

void ScriptsSystem::Update()
{
    if (m_SceneScript != nullptr)
        m_SceneScript->Update();
    // Each script owns the key callbacks it registers during its Update.
    InputsManager* inputs = InputsManager::GetInstance();
    const void* previous = inputs->SetRegistrationOwner(nullptr);
    const int32_t last = GameManager::lastEntityIndex;
    for (int32_t i = 0; i <= last; ++i)
    {
        EntityScript* script = m_Entities[i]->script;
        if (script != nullptr &&
            (m_StartPending.empty() ||
             std::find(m_StartPending.begin(), m_StartPending.end(), m_Entities[i]) == m_StartPending.end()))
        {
            inputs->SetRegistrationOwner(script);
            script->Update();
        }
    }
    inputs->SetRegistrationOwner(previous);
}
