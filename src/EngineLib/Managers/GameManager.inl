#pragma once

#include "Scenes/Scene.h"

#include <cassert>

template <typename TScene, typename TScript>
TScene* GameManager::CreateScene()
{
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
