#pragma once

#include "MainScene.h"

#include "Core/Script.h"

// The demo's scene script: Esc toggles the cursor lock.
struct SceneScriptTest : SceneScript<MainScene>
{
    void Start() override {}
    void Update() override;
    void OnDestroy() override {}
};
