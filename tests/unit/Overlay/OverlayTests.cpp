/*
 * Checks when the debug overlay is drawn and what its text says. The fixture tests drive a
 * headless window through input, update and draw, and read back the device steps of the frame. The
 * model tests need no window: they give an overlay its statistics, counts and shader results
 * directly and compare the text it builds.
 */
#include "common/HeadlessWindowFixture.h"

#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "DirectXFiles/UploadBuffer.h"
#include "Managers/GameManager.h"
#include "Managers/InputsManager.h"
#include "Managers/RenderItem.h"
#include "Overlay/FrameStats.h"
#include "Overlay/Overlay.h"
#include "Platform/HeadlessPlatform.h"
#include "Renderer/DeviceObjects.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Steps = std::vector<std::string>;

class OverlayTest : public HeadlessWindowFixture
{
protected:
    void SetUp() override
    {
        HeadlessWindowFixture::SetUp();
        // Input comes up after the window and goes down before it in TearDown.
        ASSERT_TRUE(InputsManager::GetInstance()->Init());
    }

    void TearDown() override
    {
        InputsManager::GetInstance()->Uninit();
        HeadlessWindowFixture::TearDown();
        // Cleared last, because the window's render items were built with raw pointers to these
        // entities.
        entities.clear();
    }

    // One frame as the game runs it, with F1 down or up.
    Steps Frame(bool f1Down)
    {
        // The key must be set before the input manager's update, which samples it for this frame.
        HeadlessPlatform::Get().keyDown[static_cast<int>(Overlay::ToggleKey)] = f1Down;
        InputsManager::GetInstance()->Update();
        windowManager->Update();
        windowManager->Draw();
        const std::vector<const char*>& steps = windowManager->GetDeviceObjects()->steps;
        // Copied into strings, so that tests compare the text and not the pointers, and keep it
        // after the next frame.
        return Steps(steps.begin(), steps.end());
    }

    RenderItem* AddBox()
    {
        entities.push_back(std::make_unique<Entity>());
        GeometryType box = GeometryType::Box;
        windowManager->BuildRenderItems(box, entities.back().get());
        // The new item is taken from the back of the list, right after it was built.
        return windowManager->GetRenderItems().back();
    }

    // Held by pointer, so an entity's address stays the same when the vector grows.
    std::vector<std::unique_ptr<Entity>> entities;
};

// F1's press shows or hides it, holding F1 changes nothing; hidden, the frame has no overlay step.
TEST_F(OverlayTest, F1PressTogglesItAndOnlyAShownOverlayIsDrawn)
{
    const Steps hidden = {"BeginFrame", "EndFrame", "SignalAndWait"};
    const Steps shown = {"BeginFrame", "DrawOverlay", "EndFrame", "SignalAndWait"};
    const struct
    {
        bool f1Down;
        // The state expected after that frame. It flips on the change from up to down: frame 1
        // shows the overlay, frame 4 hides it and frame 7 shows it again, while held keys and
        // releases change nothing.
        bool visible;
    } frames[] = {{false, false}, {true, true}, {true, true}, {false, true}, {true, false}, {true, false},
                  {false, false}, {true, true}};
    ASSERT_FALSE(windowManager->GetOverlay().IsVisible());
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        EXPECT_EQ(Frame(frames[i].f1Down), frames[i].visible ? shown : hidden) << "frame " << i;
        EXPECT_EQ(windowManager->GetOverlay().IsVisible(), frames[i].visible) << "frame " << i;
    }
    EXPECT_EQ(Console::TakeOut(), "") << "the overlay writes no line";
}

// The counts come from the frame drawn: an item Draw skips is a render item but not a draw.
TEST_F(OverlayTest, ShowsEntityRenderItemAndDrawCountsAndTheLogLevel)
{
    AddBox();
    AddBox();
    RenderItem* skipped = AddBox();
    Frame(true);
    // Without its constant buffer the item is skipped by Draw but stays in the list. The pointer
    // is cleared so that nothing uses the freed buffer.
    delete skipped->ObjectCB;
    skipped->ObjectCB = nullptr;
    const int32_t lastEntity = GameManager::lastEntityIndex;
    // An index counted from 0, so 4 reads as 5 entities. The value is static and is put back
    // before the expectations, so that other tests do not see it.
    GameManager::lastEntityIndex = 4;

    // Draws directly instead of through Frame, which leaves the key state and the shown overlay as
    // they are.
    windowManager->Draw();
    GameManager::lastEntityIndex = lastEntity;
    const std::string& text = windowManager->GetOverlay().StatsText();
    EXPECT_NE(text.find("\nentities 5, render items 3, draws 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\nlog level ") + Log::LevelName(Log::GetLevel())), std::string::npos)
        << text;
}

TEST(OverlayModel, FrameRateAndLastFrameTimeComeFromTheFrameStats)
{
    FrameStats stats;
    for (double seconds : {0.010, 0.010, 0.030, 0.010})
        stats.AddFrame(seconds);
    Overlay overlay;
    overlay.Refresh(stats, Overlay::Counts{7, 6, 5}, LogLevel::Warning);
    const std::string& text = overlay.StatsText();
    // 4 frames in 0.06 s are 66.7 per second, shown as 67. The text is cut before the percentile,
    // whose value is not checked here.
    EXPECT_EQ(text.substr(0, text.find(", 99% under ")), "67 fps, last frame 10.00 ms") << text;
    EXPECT_EQ(text.substr(text.find('\n')), "\nentities 7, render items 6, draws 5\nlog level warning") << text;
    // The overlay keeps a pointer, so the stats must live as long as it reads them.
    EXPECT_EQ(overlay.GetFrameStats(), &stats) << "the graph reads the stats themselves";
}

TEST(OverlayModel, ShaderStatusShowsTheLastOutcomeUntilTheNextOne)
{
    Overlay overlay;
    EXPECT_FALSE(overlay.HasShaderError());
    EXPECT_EQ(overlay.ShaderStatus(), "color.hlsl: as loaded at start-up");

    // The compiler's message ends in a newline, which the status below must drop.
    overlay.ShaderNotReloaded("color.hlsl(3,5): error X3000: syntax error\n");
    EXPECT_TRUE(overlay.HasShaderError());
    EXPECT_EQ(overlay.ShaderStatus(), "color.hlsl: not reloaded, still drawing the last good shader:\n"
                                      "color.hlsl(3,5): error X3000: syntax error");
    overlay.Refresh(FrameStats(), Overlay::Counts{}, LogLevel::Debug);
    EXPECT_TRUE(overlay.HasShaderError()) << "frames do not take it away";

    // A good reload replaces the error text and records the frame number it was given.
    overlay.ShaderReloaded(1234);
    EXPECT_FALSE(overlay.HasShaderError());
    EXPECT_EQ(overlay.ShaderStatus(), "color.hlsl: reloaded at frame 1234");
}
} // namespace
