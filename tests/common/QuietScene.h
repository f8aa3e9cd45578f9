#pragma once

#include "Core/Script.h"
#include "Scenes/Scene.h"

// A scene that places nothing and a script that does nothing: a world the test fills itself.
struct QuietScene : Scene
{
    void UserHookA() override {}
    void UserHookB() override {}
};

struct QuietScript : SceneScript<QuietScene>
{
    void Start() override {}
    void Update() override {}
    void OnDestroy() override {}
};
