#pragma once

#include "Scenes/Scene.h"
#include "Testing/GameTest.h"

// The engine's public game fixture (frames, time, keys on the headless backend). The game manager
// leaves the last scene's script to its creator: deleted here, after the shutdown.
class GameFixture : public Zelk::GameTest
{
protected:
    void TearDown() override
    {
        Script* sceneScript = game->GetScene() != nullptr ? game->GetScene()->GetScript() : nullptr;
        Zelk::GameTest::TearDown();
        delete sceneScript;
    }
};
