/*
 * Polls the input manager against a fake keyboard and cursor and checks the edges it derives:
 * pressed, held, released, none. Each Update compares the current state with the previous poll's,
 * so the results depend on the number and order of polls. The first fixture works without a window
 * and sets key states directly. The second adds the headless window, whose activation and size
 * messages decide whether input counts at all.
 */
#include "common/HeadlessWindowFixture.h"

#include "Core/Console.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/InputsManager.h"
#include "Managers/WindowInformation.h"
#include "Managers/WindowMessages.h"
#include "Platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class InputsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessPlatform::Reset();
        Console::SetCapture(true);
        inputs = InputsManager::GetInstance();
        // The manager is a singleton, so an earlier test's state is dropped before Init starts
        // afresh.
        inputs->Uninit();
        ASSERT_TRUE(inputs->Init());
        // The manager keeps the cursor of its last poll (another test's): settle it on the fake's.
        inputs->Update();
        Console::TakeErr();
    }

    void TearDown() override
    {
        inputs->Uninit();
        Console::SetCapture(false);
    }

    // Registers a callback for each of the three edges, so the list of calls shows both which ones
    // fired and in what order.
    void Record(Key key)
    {
        inputs->RegisterEventToKey(key, KeyState::Pressed, [this](Key k) { calls.push_back("pressed " + Name(k)); });
        inputs->RegisterEventToKey(key, KeyState::Held, [this](Key k) { calls.push_back("held " + Name(k)); });
        inputs->RegisterEventToKey(key, KeyState::Released, [this](Key k) { calls.push_back("released " + Name(k)); });
    }

    static std::string Name(Key k) { return std::to_string(static_cast<int>(k)); }
    // Sets the fake's current key state only; the manager notices it at its next Update.
    static void SetDown(Key key, bool down) { HeadlessPlatform::Get().keyDown[static_cast<int>(key)] = down; }

    std::vector<std::string> Poll()
    {
        // Cleared first, so that the result holds the calls of this one frame.
        calls.clear();
        inputs->Update();
        return calls;
    }

    InputsManager* inputs = nullptr;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(InputsManagerTest, KeyHeldAcrossFrames)
{
    Record(Key::Z);
    const std::string z = Name(Key::Z);
    SetDown(Key::Z, true);
    // The first frame of a press fires both callbacks, pressed before held, while the state itself
    // reads Pressed. From the second frame on only held fires.
    EXPECT_EQ(Poll(), (Calls{"pressed " + z, "held " + z}));
    EXPECT_EQ(inputs->GetKeyState(Key::Z), KeyState::Pressed);
    EXPECT_TRUE(inputs->IsKeyDown(Key::Z));
    EXPECT_EQ(Poll(), (Calls{"held " + z}));
    EXPECT_EQ(inputs->GetKeyState(Key::Z), KeyState::Held);
    EXPECT_TRUE(inputs->IsKeyDown(Key::Z));
    SetDown(Key::Z, false);
    EXPECT_EQ(Poll(), (Calls{"released " + z}));
    // Released counts as up, although the state lasts one more frame before it becomes None.
    EXPECT_FALSE(inputs->IsKeyDown(Key::Z));
    EXPECT_EQ(Poll(), Calls{});
    EXPECT_EQ(inputs->GetKeyState(Key::Z), KeyState::None);
}

// A press and release that both fall between two frames (a quick tap, or a slow frame) still reach
// the game: pressed in one frame, released in the next.
TEST_F(InputsManagerTest, ATapBetweenTwoFramesIsPressedThenReleased)
{
    namespace WM = WindowMessage;
    struct Case
    {
        Key key;
        uint32_t down;
        uint32_t up;
    };
    const Case cases[] = {
        {Key::F1, WM::KeyDown, 0x0101},        // key up
        {Key::Escape, WM::SysKeyDown, 0x0105}, // with Alt held: system key up
        {Key::LeftMouseButton, WM::LButtonDown, WM::LButtonUp},
        {Key::RightMouseButton, WM::RButtonDown, WM::RButtonUp},
    };
    DirectXWindowEventsManager* events = DirectXWindowEventsManager::GetInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Name(c.key));
        // The callbacks of the previous case would otherwise stay registered alongside this key's.
        inputs->ClearAllKeyEvents();
        Record(c.key);
        const uintptr_t code = static_cast<uintptr_t>(c.key);
        // The messages are sent from inside the drain, as real ones would be. keyDown is never
        // set, so the press can be known only from the message. The hook refers to the loop's
        // locals and is removed before they go out of scope.
        HeadlessPlatform::Get().onDrainMessages = [&]
        {
            events->ProcessWindowMessages(nullptr, c.down, code, 0);
            events->ProcessWindowMessages(nullptr, c.up, code, 0);
        };
        Platform::DrainMessages();
        EXPECT_EQ(Poll(), (Calls{"pressed " + Name(c.key), "held " + Name(c.key)}));
        HeadlessPlatform::Get().onDrainMessages = nullptr;
        // This drain brings no messages, so the tap is over and the next poll has to report the
        // release.
        Platform::DrainMessages();
        EXPECT_EQ(Poll(), (Calls{"released " + Name(c.key)}));
        Platform::DrainMessages();
        EXPECT_EQ(Poll(), Calls{});
    }
    Console::TakeErr();
}

TEST_F(InputsManagerTest, CallbacksRunInAscendingKeyOrder)
{
    // Z is registered and set down before A, so neither order of registration nor of pressing
    // could produce the expected result.
    Record(Key::Z);
    Record(Key::A);
    SetDown(Key::Z, true);
    SetDown(Key::A, true);
    Poll();
    EXPECT_EQ(calls, (Calls{"pressed " + Name(Key::A), "held " + Name(Key::A), "pressed " + Name(Key::Z),
                            "held " + Name(Key::Z)}));
}

TEST_F(InputsManagerTest, InvalidRegistrationsReportAndChangeNothing)
{
    struct Case
    {
        Key key;
        KeyState state;
        bool empty;
        const char* line;
    };
    const Case cases[] = {
        {Key::Q, KeyState::None, false, "InputsManager::RegisterEventToKey(): Invalid KeyState.\n"},
        {Key::Q, static_cast<KeyState>(7), false, "InputsManager::RegisterEventToKey(): Invalid KeyState.\n"},
        {Key::Q, KeyState::Held, true, "RegisterEventToKey: Event function is null!\n"},
    };
    int fired = 0;
    // A valid callback is put in place first, to show that the refused registrations below neither
    // replace nor remove it.
    inputs->RegisterEventToKey(Key::Q, KeyState::Held, [&](Key) { ++fired; });
    for (const Case& c : cases)
    {
        // A default-constructed std::function holds no target, which is the null case of the last
        // row.
        std::function<void(Key)> event;
        if (!c.empty)
            event = [](Key) {};
        inputs->RegisterEventToKey(c.key, c.state, event);
        EXPECT_EQ(Console::TakeErr(), c.line);
    }
    const KeyEventStructure& record = inputs->GetKeyEventStructure(Key::Q);
    EXPECT_FALSE(record.hasPressedEvent);
    EXPECT_TRUE(record.hasHeldEvent);
    SetDown(Key::Q, true);
    Poll();
    EXPECT_EQ(fired, 1) << "the existing registration stays in place";

    inputs->UnregisterEventFromKey(Key::Q, KeyState::None);
    EXPECT_EQ(Console::TakeErr(), "InputsManager::RegisterEventToKey(): Invalid KeyState.\n");
    inputs->UnregisterEventFromKey(Key::Q, KeyState::Held);
    EXPECT_FALSE(inputs->GetKeyEventStructure(Key::Q).hasHeldEvent);
    // Q is still down, so a callback that had survived would raise the count to 2.
    Poll();
    EXPECT_EQ(fired, 1);
}

TEST_F(InputsManagerTest, MouseMoveUsesTheHeldSlotAndFiresOnMovement)
{
    int moves = 0;
    for (KeyState state : {KeyState::Pressed, KeyState::Released})
    {
        // Either state ends up in the held slot, and the second registration replaces the first.
        // That is why a single movement below counts 1 and not 2.
        inputs->RegisterEventToKey(Key::MouseMove, state, [&](Key k) {
            EXPECT_EQ(k, Key::MouseMove);
            ++moves;
        });
        const KeyEventStructure& record = inputs->GetKeyEventStructure(Key::MouseMove);
        EXPECT_TRUE(record.hasHeldEvent);
        EXPECT_FALSE(record.hasPressedEvent);
        EXPECT_FALSE(record.hasReleasedEvent);
    }
    HeadlessPlatform::Get().cursor = Point{10, 20};
    Poll();
    EXPECT_EQ(moves, 1);
    Poll();
    EXPECT_EQ(moves, 1) << "no movement, no call";
    // The first extra mouse button shares the code: holding it fires through the key path too.
    SetDown(Key::MouseMove, true);
    HeadlessPlatform::Get().cursor = Point{11, 20};
    Poll();
    // One earlier call, one for the cursor's step from 10 to 11 and one for the held button make
    // 3.
    EXPECT_EQ(moves, 3);
}

TEST_F(InputsManagerTest, MovementWithoutCallbackReportsOncePerFrame)
{
    // SetUp has settled the cursor, so this is a movement with no callback to receive it. The
    // second poll sees the same position and stays silent.
    HeadlessPlatform::Get().cursor = Point{5, 5};
    Poll();
    EXPECT_EQ(Console::TakeErr(), "InputsManager(): Event function is null, cannot call this event.\n");
    Poll();
    EXPECT_EQ(Console::TakeErr(), "");
}

TEST_F(InputsManagerTest, NoKeyPollingBeforeInitButCursorTracked)
{
    // Undoes the Init from SetUp. Registering still works in this state, and cursor movement is
    // still delivered, but a key that is down has to read as None.
    inputs->Uninit();
    int moves = 0;
    inputs->RegisterEventToKey(Key::MouseMove, KeyState::Held, [&](Key) { ++moves; });
    SetDown(Key::Escape, true);
    HeadlessPlatform::Get().cursor = Point{3, 4};
    Poll();
    EXPECT_EQ(inputs->GetKeyState(Key::Escape), KeyState::None);
    EXPECT_FALSE(inputs->IsKeyDown(Key::Escape));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(inputs->GetMousePosition(false).x, 3);
}

TEST_F(InputsManagerTest, ClampedMousePosition)
{
    WindowInformation window;
    window.width = 720;
    window.height = 480;
    window.firstPixelPosition = Point{100, 50};
    WindowInformation* saved = DirectXWindowManager::m_WindowInformationPtr;
    // The shared pointer is aimed at a local record and must be restored before the test returns.
    // The checks in between are EXPECTs, which do not leave the function early.
    DirectXWindowManager::m_WindowInformationPtr = &window;
    struct Case
    {
        Point cursor;
        Point expected;
    };
    // The origin is subtracted first and the result is then limited to 0 up to the full size: x =
    // 900 gives 800 and is cut to 720. The upper limit is the width itself and not one less, as
    // the last row shows, where 820 - 100 is exactly 720.
    const Case cases[] = {
        {{150, 80}, {50, 30}}, {{20, 80}, {0, 30}},    {{900, 80}, {720, 30}},
        {{150, 10}, {50, 0}},  {{150, 600}, {50, 480}}, {{820, 530}, {720, 480}},
    };
    for (const Case& c : cases)
    {
        HeadlessPlatform::Get().cursor = c.cursor;
        inputs->Update();
        // No movement callback is registered, so a moved cursor prints a line that does not matter
        // here.
        Console::TakeErr();
        Point p = inputs->GetMousePosition(true);
        EXPECT_EQ(p.x, c.expected.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(p.y, c.expected.y) << c.cursor.x << "," << c.cursor.y;
        // Without clamping the position stays in screen coordinates, with the origin not
        // subtracted.
        EXPECT_EQ(inputs->GetMousePosition(false).x, c.cursor.x);
    }
    DirectXWindowManager::m_WindowInformationPtr = saved;
}

// The window's input state comes from its messages; the edges are the manager's.
class InputsFocusTest : public HeadlessWindowFixture
{
protected:
    void SetUp() override
    {
        HeadlessWindowFixture::SetUp();
        inputs = InputsManager::GetInstance();
        inputs->Uninit();
        ASSERT_TRUE(inputs->Init());
        // Takes the cursor as it stands before the callbacks are registered, so no movement left
        // over from another test is recorded.
        inputs->Update();
        Console::TakeErr();
        for (KeyState state : {KeyState::Pressed, KeyState::Held, KeyState::Released})
            inputs->RegisterEventToKey(Key::Z, state,
                                       [this, state](Key) { calls.push_back(static_cast<int>(state)); });
        inputs->RegisterEventToKey(Key::MouseMove, KeyState::Held, [this](Key) { calls.push_back(-1); });
    }

    void TearDown() override
    {
        // The input manager goes first, while the window whose state it reads still exists.
        inputs->Uninit();
        HeadlessWindowFixture::TearDown();
    }

    static void Send(uint32_t message, uintptr_t wParam, intptr_t lParam = 0)
    {
        DirectXWindowEventsManager::GetInstance()->ProcessWindowMessages(
            DirectXWindowManager::m_WindowInformationPtr->hwnd, message, wParam, lParam);
    }

    std::vector<int> Poll()
    {
        calls.clear();
        inputs->Update();
        return calls;
    }

    InputsManager* inputs = nullptr;
    std::vector<int> calls; // key states of Z's callbacks, -1 for cursor movement
};

TEST_F(InputsFocusTest, KeysReadAsUpAndTheCursorIsIgnoredWithoutInput)
{
    namespace WM = WindowMessage;
    struct Case
    {
        const char* name;
        uint32_t leaveMessage;
        uintptr_t leaveWParam;
        uint32_t backMessage;
        uintptr_t backWParam;
        intptr_t backLParam;
    };
    // Each row pairs a message that takes the input away with the one that gives it back.
    // Restoring needs a client size, packed as height << 16 | width; deactivation needs none.
    const Case cases[] = {
        {"deactivated", WM::Activate, WM::WaInactive, WM::Activate, 2, 0},
        {"minimised", WM::Size, WM::SizeMinimized, WM::Size, WM::SizeRestored, (480 << 16) | 720},
    };
    using Calls = std::vector<int>;
    const int pressed = static_cast<int>(KeyState::Pressed);
    const int held = static_cast<int>(KeyState::Held);
    const int released = static_cast<int>(KeyState::Released);
    HeadlessPlatform::State& platform = HeadlessPlatform::Get();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform.keyDown[static_cast<int>(Key::Z)] = true;
        EXPECT_EQ(Poll(), (Calls{pressed, held}));
        // Z stays down in the fake all the while, so the released edge can come only from losing
        // the input.
        Send(c.leaveMessage, c.leaveWParam);
        EXPECT_EQ(Poll(), Calls{released}) << "a held key gets its released edge once";
        EXPECT_EQ(inputs->GetKeyState(Key::Z), KeyState::Released);
        // Both changes happen while the window has no input, and neither may reach a callback
        // then.
        platform.keyDown[static_cast<int>(Key::Escape)] = true;
        platform.cursor.x += 50;
        EXPECT_EQ(Poll(), Calls{});
        EXPECT_EQ(inputs->GetKeyState(Key::Z), KeyState::None);
        EXPECT_FALSE(inputs->IsKeyDown(Key::Escape));

        Send(c.backMessage, c.backWParam, c.backLParam);
        // The cursor is now 100 away from where it was last read with input. Treating that as a
        // movement would add a -1 below and make the game's view jump.
        platform.cursor.x += 50;
        // Still down: a fresh press. The first poll back only takes the cursor as it is.
        EXPECT_EQ(Poll(), (Calls{pressed, held}));
        // Escape went down while the input was away, so it too begins with a fresh press.
        EXPECT_EQ(inputs->GetKeyState(Key::Escape), KeyState::Pressed);
        platform.cursor.x += 1;
        EXPECT_EQ(Poll(), (Calls{held, -1}));
        platform.keyDown[static_cast<int>(Key::Z)] = false;
        platform.keyDown[static_cast<int>(Key::Escape)] = false;
        // Two polls are needed before the next case: the first turns the keys to Released, the
        // second to None, from which a new press can start.
        Poll();
        Poll();
    }
}
} // namespace
