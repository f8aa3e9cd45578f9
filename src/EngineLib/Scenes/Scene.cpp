/*
 * Init stores the game manager and drops a script set earlier, so SetScript has to follow it. A
 * second Init is ignored until Uninit clears the state, as the destructor also does.
 */
#include "Scenes/Scene.h"

#include "Core/Report.h"

Scene::Scene()
{
    Scene::Uninit();
}

Scene::~Scene()
{
    Scene::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~Scene");
}

void Scene::Deactivate()
{
    if (m_IsActive)
        OnDeactivate();
}

void Scene::Init(GameManager* gameManager)
{
    if (m_IsInitialized)
        return;
    m_IsActive = false;
    m_SceneScript = nullptr;
    m_GameManager = gameManager;
    m_IsInitialized = true;
}

void Scene::Uninit()
{
    m_GameManager = nullptr;
    m_IsActive = false;
    m_SceneScript = nullptr;
    m_IsInitialized = false;
}

void Scene::OnDeactivate()
{
    Uninit();
}
