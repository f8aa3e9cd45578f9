#pragma once

// GoogleTest fixtures for testing a game's logic on the headless engine (Zelk::EngineHeadless):
// no window on screen, no GPU, a clock, keys and cursor the test sets. Link the test with
// Zelk::EngineHeadless (zelk_engine_add_game_tests does); the Windows engine has no headless platform.

#include "Core/Console.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/Key.h"
#include "Managers/SystemsManager.h"
#include "Platform/HeadlessPlatform.h"
#include "Scenes/Scene.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace Zelk
{
// A fresh headless window and renderer (720 x 480) for each test, with the console captured; both
// managers are returned to their uninitialised state after.
class HeadlessWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessPlatform::Reset();
        // The events manager keeps the window record's address from its Init: start both afresh.
        DirectXWindowEventsManager::GetInstance()->Uninit();
        windowManager = DirectXWindowManager::GetInstance();
        windowManager->Uninit();
        Console::SetCapture(true);
        windowManager->SetWindowSettings(WindowSettings());
        ASSERT_TRUE(windowManager->Init(720, 480, L"Engine"));
    }

    void TearDown() override
    {
        if (windowManager->IsMouseLocked())
            windowManager->SetMouseLocked(false);
        windowManager->Uninit();
        DirectXWindowEventsManager::GetInstance()->Uninit();
        Console::SetCapture(false);
        HeadlessPlatform::Reset();
    }

    DirectXWindowManager* windowManager = nullptr;
};

// The game as its main loop runs it, one frame at a time: the test creates the first scene with
// Start, then holds keys and runs frames of a fixed length. After the test the game manager is shut
// down, which ends every entity, the scene and the scene script.
class GameTest : public HeadlessWindowTest
{
protected:
    // The length of a frame: exact in binary, 64 frames are one second.
    static constexpr double kFrame = 1.0 / 64.0;

    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        game = GameManager::GetInstance();
        ASSERT_TRUE(game->Init());
        systems = SystemsManager::GetInstance();
    }

    void TearDown() override
    {
        game->Shutdown();
        HeadlessWindowTest::TearDown();
    }

    // Creates the first scene and does what GameManager::Run does before its loop.
    template <typename TScene, typename TScript> TScene* Start()
    {
        TScene* scene = game->CreateScene<TScene, TScript>();
        game->GetTimer().Reset();
        systems->StartSystems(game->GetEntities());
        return scene;
    }

    // Runs `count` frames, each `seconds` long on the game's clock.
    void Frames(int count, double seconds = kFrame)
    {
        for (int i = 0; i < count; ++i)
        {
            HeadlessPlatform::AdvanceSeconds(seconds);
            game->Frame();
        }
    }

    // Holds a key down (or lets it go) from the next frame on, as the player would.
    static void Hold(Zelk::Key key, bool down = true)
    {
        HeadlessPlatform::Get().keyDown[static_cast<int>(key)] = down;
    }

    // The lines written to standard output since the last call.
    static std::vector<std::string> OutputLines()
    {
        std::vector<std::string> lines;
        std::istringstream out(Console::TakeOut());
        for (std::string line; std::getline(out, line);)
            lines.push_back(line);
        return lines;
    }

    GameManager* game = nullptr;
    SystemsManager* systems = nullptr;
};
} // namespace Zelk
