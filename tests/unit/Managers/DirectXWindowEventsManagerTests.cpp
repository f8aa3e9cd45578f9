/*
 * Sends window messages straight to the event manager and checks what they change: the window
 * record, the pause flag, the app timer, mouse capture and the kept key presses. The record and
 * the swap chain are checked apart, because a message may update the first and leave the second
 * alone; the projection's aspect ratio shows the last resize. The tests share singletons, so
 * captured console text is emptied before a test compares its own, and the pause flag is cleared
 * on both sides of a test.
 */
#include "common/HeadlessWindowFixture.h"

#include "Core/Console.h"
#include "Core/Timer.h"
#include "Managers/ApplicationManager.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/InputsManager.h"
#include "Managers/WindowInformation.h"
#include "Managers/WindowMessages.h"
#include "Platform/HeadlessPlatform.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace WM = WindowMessage;

class WindowEventsTest : public HeadlessWindowFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the record fetched below is the one its window
        // left in the window manager.
        HeadlessWindowFixture::SetUp();
        events = DirectXWindowEventsManager::GetInstance();
        window = DirectXWindowManager::m_WindowInformationPtr;
        paused = ApplicationManager::GetInstance()->GetPausedFlag();
        *paused = false;
        // Drops what set-up printed, so that a later TakeErr returns only the test's own output.
        Console::TakeErr();
    }

    void TearDown() override
    {
        // The pause flag belongs to the application manager and outlives the window; a test that
        // ends minimised would otherwise leave the next one paused.
        HeadlessWindowFixture::TearDown();
        *paused = false;
    }

    intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return events->ProcessWindowMessages(window->hwnd, message, wParam, lParam);
    }

    // Packs the client size as Windows does, width in the low 16 bits and height above: 1000x500
    // becomes (500 << 16) | 1000. A width over 65535 would spill into the height.
    void Size(uintptr_t kind, int width, int height)
    {
        Send(WM::Size, kind, static_cast<intptr_t>((height << 16) | width));
    }

    // The projection's aspect ratio: the swap chain was last resized for this client size.
    float ProjectedAspect() const { return windowManager->GetProj()[1][1] / windowManager->GetProj()[0][0]; }

    DirectXWindowEventsManager* events = nullptr;
    WindowInformation* window = nullptr;
    bool* paused = nullptr;
};

TEST_F(WindowEventsTest, RecordSetSizeArithmetic)
{
    // Odd sizes show the rounding: 721 / 2 gives 360 and 481 / 2 gives 240, while the aspect ratio
    // is taken from the full sizes in floating point.
    window->SetSize(721, 481);
    EXPECT_EQ(window->halfWidth, 360);
    EXPECT_EQ(window->halfHeight, 240);
    EXPECT_EQ(window->aspectRatio, 721.0f / 481.0f);
    HeadlessPlatform::Get().clientToScreenFails = true;
    window->UpdateFirstPixelPosition();
    EXPECT_EQ(Console::TakeErr(), "WindowInformation::UpdateFirstPixelPosition(): ClientToScreen failed.\n");
}

TEST_F(WindowEventsTest, CreatedWindowRecord)
{
    EXPECT_STREQ(reinterpret_cast<const char*>(window->title), reinterpret_cast<const char*>(L"Engine"));
    EXPECT_EQ(window->width, 720);
    EXPECT_EQ(window->height, 480);
    EXPECT_NE(window->hwnd, nullptr);
    EXPECT_FLOAT_EQ(ProjectedAspect(), 1.5f);
}

TEST_F(WindowEventsTest, MinimiseRestoreMaximiseSequence)
{
    struct Step
    {
        const char* name;
        uintptr_t kind;
        int width, height;
        bool minimized, maximized, paused;
        float aspect; // of the last swap-chain resize
    };
    // The steps run in order and each starts from the state the one before left. Minimising keeps
    // the aspect at 800/600 because nothing is resized. The last row records 640x480, about 1.33,
    // yet the projection stays at 1.5, which tells a record update from a real resize.
    const Step steps[] = {
        {"restore to 800x600", WM::SizeRestored, 800, 600, false, false, false, 800.0f / 600.0f},
        {"minimise: no resize", WM::SizeMinimized, 0, 0, true, false, true, 800.0f / 600.0f},
        {"restore from minimised", WM::SizeRestored, 720, 480, false, false, false, 1.5f},
        {"maximise", WM::SizeMaximized, 1024, 740, false, true, false, 1024.0f / 740.0f},
        {"restore from maximised", WM::SizeRestored, 720, 480, false, false, false, 1.5f},
        {"revealed by another window: record only", 3, 640, 480, false, false, false, 1.5f},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Send(WM::Size, s.kind, static_cast<intptr_t>((s.height << 16) | s.width)), 0);
        EXPECT_EQ(window->width, s.width);
        EXPECT_EQ(window->height, s.height);
        EXPECT_EQ(window->isMinimized, s.minimized);
        EXPECT_EQ(window->isMaximized, s.maximized);
        EXPECT_EQ(*paused, s.paused);
        EXPECT_FLOAT_EQ(ProjectedAspect(), s.aspect);
    }
    // A minimised window reports 0x0, and 0.0f / 0.0f is NaN. NaN compares unequal even to itself,
    // hence isnan.
    Size(WM::SizeMinimized, 0, 0);
    EXPECT_TRUE(std::isnan(window->aspectRatio));
}

TEST_F(WindowEventsTest, SizeBeforeTheDeviceExistsUpdatesOnlyTheRecord)
{
    // Hiding the device imitates a size message that arrives before the device is made. The
    // pointer must be put back before the test ends, as the fixture's window still uses it.
    ID3D12Device* device = DirectXWindowManager::m_Device;
    DirectXWindowManager::m_Device = nullptr;
    Size(WM::SizeMinimized, 0, 0);
    EXPECT_FALSE(window->isMinimized);
    Size(WM::SizeRestored, 1000, 500);
    EXPECT_EQ(window->width, 1000);
    // 1000x500 would give 2.0, so 1.5 proves the swap chain was left as it was created.
    EXPECT_FLOAT_EQ(ProjectedAspect(), 1.5f);
    DirectXWindowManager::m_Device = device;
}

TEST_F(WindowEventsTest, ActivationPausesAndStopsTheAppTimer)
{
    Timer* timer = ApplicationManager::GetInstance()->GetTimer();
    Send(WM::Activate, WM::WaInactive);
    EXPECT_TRUE(*paused);
    EXPECT_TRUE(timer->IsStopped());
    EXPECT_FALSE(window->isActive);
    Send(WM::Activate, 1);
    EXPECT_FALSE(*paused);
    EXPECT_FALSE(timer->IsStopped());
    EXPECT_TRUE(window->isActive);
}

// Windows does not activate a window shown while another program keeps the foreground, and sends it
// no activation message: what is typed there must not reach the game until the user picks it.
TEST_F(WindowEventsTest, StartsWithTheInputOnlyWhenShownAsTheForegroundWindow)
{
    const struct
    {
        const char* name;
        bool foregroundLocked;
        bool active;
    } cases[] = {
        {"shown as the foreground window", false, true},
        {"another program keeps the foreground", true, false},
    };
    InputsManager* inputs = InputsManager::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        inputs->Uninit();
        windowManager->Uninit();
        events->Uninit();
        // The order matters: the platform is reset before the foreground flag is set, and the flag
        // is set before Init, which shows the window and settles whether it is active.
        HeadlessPlatform::Reset();
        HeadlessPlatform::Get().foregroundLocked = c.foregroundLocked;
        ASSERT_TRUE(windowManager->Init(720, 480, L"Engine"));
        // The window was taken down and built anew, so the pointer from SetUp no longer serves;
        // Send below reads the handle through it.
        window = DirectXWindowManager::m_WindowInformationPtr;
        EXPECT_EQ(window->isActive, c.active);
        ASSERT_TRUE(inputs->Init());
        // The key is down in both cases, so only the window's active state can make the two polls
        // differ.
        HeadlessPlatform::Get().keyDown[static_cast<int>(Key::Z)] = true;
        inputs->Update();
        EXPECT_EQ(inputs->IsKeyDown(Key::Z), c.active);

        // The user picks the game.
        Send(WM::Activate, 1);
        inputs->Update();
        EXPECT_TRUE(inputs->IsKeyDown(Key::Z));
    }
    inputs->Uninit();
    Console::TakeErr();
}

TEST_F(WindowEventsTest, SimpleMessages)
{
    HeadlessPlatform::State& platform = HeadlessPlatform::Get();
    EXPECT_EQ(Send(WM::MenuChar), 0x10000);
    Send(WM::GetMinMaxInfo);
    EXPECT_EQ(platform.minTrackWidth, 200);
    EXPECT_EQ(platform.minTrackHeight, 200);
    // Windows numbers a button's release one above its press, so down + 1 is the matching up
    // message. The capture must last exactly from one to the other.
    for (uint32_t down : {WM::LButtonDown, WM::RButtonDown, WM::MButtonDown})
    {
        Send(down);
        EXPECT_EQ(platform.captured, window->hwnd);
        Send(down + 1);
        EXPECT_EQ(platform.captured, nullptr);
    }
    // The record takes its first pixel from the screen position of the client area, so the fake's
    // origin is moved before the message goes out.
    platform.clientOrigin = Point{40, 60};
    Send(WM::Move);
    EXPECT_EQ(window->firstPixelPosition.x, 40);
    EXPECT_EQ(window->firstPixelPosition.y, 60);
    EXPECT_EQ(Send(WM::EnterSizeMove), 0);
    EXPECT_EQ(Send(WM::ExitSizeMove), 0);
    EXPECT_EQ(Console::TakeErr(), "");
    Send(WM::Destroy);
    EXPECT_EQ(platform.quitPosted, 0);
}

// A press is kept until the frame reads the keys, under every code a game may read it by: the
// generic modifier and its side, and the extra mouse buttons.
TEST_F(WindowEventsTest, EveryPressIsKeptUnderTheCodesItIsReadBy)
{
    struct Case
    {
        const char* name;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        std::vector<int> keys;
    };
    // Bit 24 marks an extended key. Control and Alt share one scan code for both sides and are
    // told apart by this bit: 0x1D alone is left control (0xA2), with the bit it is right control
    // (0xA3). Shift is told apart by scan code, 0x2A left and 0x36 right.
    constexpr intptr_t Extended = intptr_t{1} << 24;
    const Case cases[] = {
        {"left shift", WM::KeyDown, 0x10, intptr_t{0x2A} << 16, {0x10, 0xA0}},
        {"right shift", WM::KeyDown, 0x10, intptr_t{0x36} << 16, {0x10, 0xA1}},
        {"left control", WM::KeyDown, 0x11, intptr_t{0x1D} << 16, {0x11, 0xA2}},
        {"right control", WM::KeyDown, 0x11, (intptr_t{0x1D} << 16) | Extended, {0x11, 0xA3}},
        {"left alt", WM::SysKeyDown, 0x12, (intptr_t{0x38} << 16) | WM::KeyAltDown, {0x12, 0xA4}},
        {"right alt", WM::SysKeyDown, 0x12, (intptr_t{0x38} << 16) | Extended | WM::KeyAltDown, {0x12, 0xA5}},
        {"a letter", WM::KeyDown, 'Z', intptr_t{0x2C} << 16, {'Z'}},
        {"first extra button", WM::XButtonDown, uintptr_t{1} << 16, 0, {0x05}},
        {"second extra button", WM::XButtonDown, uintptr_t{2} << 16, 0, {0x06}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Platform::ForgetKeyPresses();
        Send(c.message, c.wParam, c.lParam);
        size_t pressed = 0;
        // Counting over the whole code range also catches a code too many: left shift has to set
        // 0x10 and 0xA0 and must leave 0xA1 alone.
        for (int key = 0; key < 256; ++key)
            pressed += Platform::WasKeyPressed(key) ? 1u : 0u;
        EXPECT_EQ(pressed, c.keys.size());
        for (int key : c.keys)
            EXPECT_TRUE(Platform::WasKeyPressed(key)) << key;
    }
    Platform::ForgetKeyPresses();
    Console::TakeErr(); // key messages go on to the default procedure, with their debug line
    // The extra buttons capture the mouse as the others do, and say they were handled.
    EXPECT_EQ(Send(WM::XButtonDown, uintptr_t{1} << 16), 1);
    EXPECT_EQ(HeadlessPlatform::Get().captured, window->hwnd);
    EXPECT_EQ(Send(WM::XButtonUp, uintptr_t{1} << 16), 1);
    EXPECT_EQ(HeadlessPlatform::Get().captured, nullptr);
    EXPECT_EQ(Console::TakeErr(), "");
}

TEST_F(WindowEventsTest, UnsupportedMessagesAreReportedAndPassedOn)
{
    // An unhandled message is named on the console and still reaches the default procedure once,
    // so the system's own treatment of it is kept.
    Send(15);
    EXPECT_EQ(Console::TakeErr(), "ProcessWindowMessages(): Message not supported! (15)\n");
    EXPECT_EQ(HeadlessPlatform::Get().defaultProcedureCalls, 1);
}
} // namespace
