#pragma once

#include "Managers/GameManager.h"
#include "Managers/Key.h"
#include "Managers/SystemsManager.h"
#include "Platform/HeadlessPlatform.h"
#include "Scenes/Scene.h"
#include "common/HeadlessWindowFixture.h"

// A headless window and renderer plus an initialised game manager, driven frame by frame as the
// main loop drives it. The game's first scene is created by the test (Start); Shutdown tears
// everything down after, the last scene's script with it.
class GameFixture : public HeadlessWindowFixture
{
protected:
    static constexpr double kFrame = 1.0 / 64.0; // exact in binary: 64 frames are one second

    void SetUp() override
    {
        HeadlessWindowFixture::SetUp();
        game = GameManager::GetInstance();
        ASSERT_TRUE(game->Init());
        systems = SystemsManager::GetInstance();
    }

    void TearDown() override
    {
        game->Shutdown();
        HeadlessWindowFixture::TearDown();
    }

    // Creates the first scene and does what Run does before its loop.
    template <typename TScene, typename TScript> TScene* Start()
    {
        TScene* scene = game->CreateScene<TScene, TScript>();
        game->GetTimer().Reset();
        systems->StartSystems(game->GetEntities());
        return scene;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            HeadlessPlatform::AdvanceSeconds(kFrame);
            game->Frame();
        }
    }

    static void Hold(Zelk::Key key, bool down)
    {
        HeadlessPlatform::Get().keyDown[static_cast<int>(key)] = down;
    }

    GameManager* game = nullptr;
    SystemsManager* systems = nullptr;
};
