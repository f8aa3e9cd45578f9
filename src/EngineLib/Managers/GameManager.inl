#pragma once

#include "Core/Report.h"
#include "Scenes/Scene.h"

#include <cassert>

template <typename TScene, typename TScript>
TScene* GameManager::CreateScene()
{
    if (m_Scene != nullptr)
    {
        // The world would go under the feet of the system that called this.
        ENGINE_ASSERT(!m_IsUpdating, "CreateScene", "CreateScene() during an update: use ChangeScene().");
        UnloadScene();
    }
    TScene* scene = new TScene();
    TScript* script = new TScript();
    m_Scene = scene;
    // The scene queues its entities before its script is attached.
    scene->Init(this);
    scene->SetScript(script);
    script->m_Scene = scene;
    assert(scene != nullptr);
    assert(script != nullptr);
    return scene;
}

template <typename TScene, typename TScript>
void GameManager::ChangeScene()
{
    m_PendingSceneChange = [this]() { CreateScene<TScene, TScript>(); };
}
