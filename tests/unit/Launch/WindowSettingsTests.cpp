/*
 * Checks that the game's window settings and the player's options are merged into one window, and
 * that Alt+Enter switches its mode. The first test goes through ApplicationManager::Init and
 * therefore builds and takes down the shared managers itself. The second relies on the fixture's
 * window and feeds messages straight to the event manager. Both compare the window manager's
 * fullscreen state with the headless platform's, so the two must change together.
 */
#include "common/HeadlessWindowFixture.h"

#include "Launch/LaunchOptions.h"
#include "Launch/WindowSettings.h"
#include "Core/Console.h"
#include "Managers/ApplicationManager.h"
#include "Managers/WindowInformation.h"
#include "Managers/WindowMessages.h"
#include "Renderer/DeviceObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
namespace WM = WindowMessage;

// The game's settings and the player's options meet in ApplicationManager::Init.
TEST(WindowSettingsTest, TheGamesSettingsWithThePlayersOptionsMakeTheWindow)
{
    HeadlessPlatform::Reset();
    Console::SetCapture(true);
    // The managers are singletons and may still hold an earlier test's window, which would hide
    // what Init makes of the settings below.
    DirectXWindowEventsManager::GetInstance()->Uninit();
    DirectXWindowManager::GetInstance()->Uninit();
    ApplicationManager* app = ApplicationManager::GetInstance();
    WindowSettings game;
    game.width = 1280;
    game.height = 720;
    game.vsync = true;
    app->SetWindowSettings(game);
    std::vector<std::string> problems;
    app->SetLaunchOptions(ParseLaunchOptions({"--size=1024x600", "--fullscreen"}, nullptr, problems));
    ASSERT_TRUE(app->Init());

    DirectXWindowManager* window = DirectXWindowManager::GetInstance();
    // An option wins over the game's value: 1024x600 replaces 1280x720. Vsync is not among the
    // options, so the game's setting must survive the merge.
    EXPECT_EQ(DirectXWindowManager::m_WindowInformationPtr->width, 1024);
    EXPECT_EQ(DirectXWindowManager::m_WindowInformationPtr->height, 600);
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_TRUE(HeadlessPlatform::Get().fullscreen);
    window->Draw();
    EXPECT_EQ(window->GetDeviceObjects()->lastSyncInterval, 1u) << "the game's vsync";

    // No fixture cleans up here. Default settings go back into both managers, since the singletons
    // would carry these values into the next test.
    window->Uninit();
    DirectXWindowEventsManager::GetInstance()->Uninit();
    app->Uninit();
    app->SetWindowSettings(WindowSettings());
    app->SetLaunchOptions(LaunchOptions());
    window->SetWindowSettings(WindowSettings());
    Console::SetCapture(false);
    HeadlessPlatform::Reset();
}

class AltEnterTest : public HeadlessWindowFixture
{
protected:
    intptr_t Send(uint32_t message, uintptr_t key, intptr_t flags)
    {
        return DirectXWindowEventsManager::GetInstance()->ProcessWindowMessages(
            DirectXWindowManager::m_WindowInformationPtr->hwnd, message, key, flags);
    }
};

TEST_F(AltEnterTest, SwitchesBetweenTheWindowAndFullscreenOncePerPress)
{
    EXPECT_FALSE(windowManager->IsFullscreen()) << "windowed by default";
    windowManager->Draw();
    EXPECT_EQ(windowManager->GetDeviceObjects()->lastSyncInterval, 0u) << "no vsync by default";
    Console::TakeErr();

    Send(WM::SysKeyDown, WM::VkReturn, WM::KeyAltDown);
    EXPECT_TRUE(windowManager->IsFullscreen());
    EXPECT_TRUE(HeadlessPlatform::Get().fullscreen);
    // Only the repeat flag differs from the first press; without that check a held key would flip
    // the mode on each repeat.
    Send(WM::SysKeyDown, WM::VkReturn, WM::KeyAltDown | WM::KeyRepeat);
    EXPECT_TRUE(windowManager->IsFullscreen()) << "a held key repeats: still one switch";
    EXPECT_EQ(Console::TakeErr(), "") << "Alt+Enter is handled, not reported";

    Send(WM::KeyDown, WM::VkReturn, 0);
    EXPECT_TRUE(windowManager->IsFullscreen()) << "Enter alone is the game's";
    Send(WM::SysKeyDown, WM::VkReturn, WM::KeyAltDown);
    EXPECT_FALSE(windowManager->IsFullscreen());
    EXPECT_FALSE(HeadlessPlatform::Get().fullscreen);
    Console::TakeErr();
}
} // namespace
