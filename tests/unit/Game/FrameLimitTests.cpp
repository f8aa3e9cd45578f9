/*
 * Runs the demo scene through the game's own loop with a limit of five frames. It checks that the
 * window is asked to close once, that counted and presented frames both stop at five, and that a
 * summary is printed.
 */
#include "Core/Console.h"
#include "Managers/DirectXWindowManager.h"
#include "Renderer/DeviceObjects.h"
#include "MainScene.h"
#include "Platform/HeadlessPlatform.h"
#include "SceneScriptTest.h"
#include "common/GameFixture.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace
{
class FrameLimitTest : public GameFixture
{
protected:
    void TearDown() override
    {
        game->SetFrameLimit(0);
        // The demo's player script is the game's to delete.
        delete game->GetEntities()[0]->script;
        // Cleared so that the fixture's teardown does not find a pointer to the deleted script.
        game->GetEntities()[0]->script = nullptr;
        GameFixture::TearDown();
    }
};

TEST_F(FrameLimitTest, RunClosesTheWindowAfterTheFramesAndSummarisesThem)
{
    Start<MainScene, SceneScriptTest>();
    game->SetFrameLimit(5);
    Console::TakeOut();
    // Start may already have presented frames, so the check uses the difference from this value.
    const uint32_t presentsAtStart = DirectXWindowManager::GetInstance()->GetDeviceObjects()->presents;
    game->Run();
    EXPECT_EQ(HeadlessPlatform::Get().closePosted, 1);
    EXPECT_EQ(game->GetFrameStats().Frames(), 5u) << "the frame after the close is not counted";
    // The quit message follows the window's destruction: the loop stops before drawing again.
    EXPECT_EQ(DirectXWindowManager::GetInstance()->GetDeviceObjects()->presents, presentsAtStart + 5u)
        << "no frame is drawn after the quit message";
    const std::string out = Console::TakeOut();
    // The timings differ from run to run, so the pattern fixes only the frame count and the
    // format.
    EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)Frames: 5 in [0-9]+\\.[0-9]{3} s, mean [0-9.]+ fps, "
                                                  "frame time p50 [0-9.]+ ms, p99 [0-9.]+ ms\n$")))
        << out;
}
} // namespace
