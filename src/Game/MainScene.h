#pragma once

#include "Scenes/Scene.h"

// The demo world: the player above a platform, three markers and eighteen pillars.
class MainScene : public Scene
{
public:
    void Deactivate() override { Scene::Deactivate(); }
    void UserHookA() override {}
    void UserHookB() override {}
    void Init(GameManager* gameManager) override;
};
