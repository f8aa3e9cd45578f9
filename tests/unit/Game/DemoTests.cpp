/*
 * Plays the demo scene on the headless platform and checks what keys, mouse and window messages do
 * to the player, the camera, the cursor lock and the console output. Tests write simulated input
 * into HeadlessPlatform's shared state, call Frames to advance the clock and run the game, then
 * read the result back. A first frame has to run before input counts, because the queued entities
 * and the player script's callbacks only come into place there.
 */
#include "common/HeadlessWindowFixture.h"

#include "MainScene.h"
#include "PlayerScript.h"
#include "SceneScriptTest.h"

#include "Components/CameraComponent.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Transform.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "Managers/WindowInformation.h"
#include "Managers/WindowMessages.h"
#include "Platform/HeadlessPlatform.h"
#include "Systems/CameraSystem.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kFrame = 1.0 / 64.0; // exact in binary: 64 frames are one second

// Steps the game by hand instead of entering its loop, so a test decides what input each frame
// sees and how much time it covers.
class DemoTest : public HeadlessWindowFixture
{
protected:
    void SetUp() override
    {
        HeadlessWindowFixture::SetUp();
        game = GameManager::GetInstance();
        ASSERT_TRUE(game->Init());
        scene = game->CreateScene<MainScene, SceneScriptTest>();
        // What Run does before its loop.
        game->GetTimer().Reset();
        SystemsManager::GetInstance()->StartSystems(game->GetEntities());
    }

    void TearDown() override
    {
        // Fetched before Shutdown, while the entity table can still be read, and deleted only
        // afterwards, so Shutdown does not meet a dangling script. GoogleTest also calls TearDown
        // after a fatal failure in SetUp, so slot 0 may be null; deleting a null pointer does
        // nothing.
        Script* playerScript = game->GetEntities()[0] != nullptr ? game->GetEntities()[0]->script : nullptr;
        game->Shutdown();
        delete playerScript;
        HeadlessWindowFixture::TearDown();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the frame runs, so the frame measures a step of 1/64 s rather
            // than none.
            HeadlessPlatform::AdvanceSeconds(kFrame);
            game->Frame();
        }
    }

    // Sets a level, not an event: the key stays down for every following frame until it is set to
    // false.
    static void Key(Zelk::Key key, bool down) { HeadlessPlatform::Get().keyDown[static_cast<int>(key)] = down; }
    static void Cursor(int x, int y) { HeadlessPlatform::Get().cursor = Point{x, y}; }
    static void Message(uint32_t message, uintptr_t wParam, intptr_t lParam = 0)
    {
        DirectXWindowEventsManager::GetInstance()->ProcessWindowMessages(
            DirectXWindowManager::m_WindowInformationPtr->hwnd, message, wParam, lParam);
    }
    // Another program becomes active, then the game window again.
    static void Deactivate() { Message(WindowMessage::Activate, WindowMessage::WaInactive); }
    static void Activate() { Message(WindowMessage::Activate, 1); }

    Entity* Player() const { return game->GetEntities()[0]; }
    CameraComponent* Camera() const { return CameraSystem::GetInstance()->GetActiveCamera(); }

    GameManager* game = nullptr;
    MainScene* scene = nullptr;
};

TEST_F(DemoTest, InitQueuesTheWorld)
{
    // The 23 queued entities take indices 0 to 22 in the first frame. Only 21 of them have a
    // render item, because entities 2 and 3 have none.
    EXPECT_EQ(game->GetQueuedAdditionCount(), 23u);
    EXPECT_EQ(windowManager->GetRenderItems().size(), 21u);
    // The literal is split after \xA9 because a hex escape swallows every hex digit that follows,
    // and the b of "but" is one.
    EXPECT_EQ(Console::TakeOut(), "[DEBUG] D\xC3\xA9" "but de MainScene::Init()\n");
    Frames(1);
    ASSERT_EQ(GameManager::lastEntityIndex, 22);
    EXPECT_EQ(Camera(), SystemsManager::GetInstance()->GetComponent<CameraComponent>(Player()));
    EXPECT_NE(SystemsManager::GetInstance()->GetComponent<HealthComponent>(Player()), nullptr);
    // Render items: the player first, then entities 1 and 4 to 22.
    const auto& items = windowManager->GetRenderItems();
    // Addresses are compared, not values: a render item points at the matrix inside the entity's
    // transform, so a later move shows without updating the item.
    EXPECT_EQ(items[0]->WorldMatrix, &Player()->transform->m_TransformMatrix);
    EXPECT_EQ(items[1]->WorldMatrix, &game->GetEntities()[1]->transform->m_TransformMatrix);
    EXPECT_EQ(items[2]->WorldMatrix, &game->GetEntities()[4]->transform->m_TransformMatrix);
    EXPECT_EQ(items[20]->WorldMatrix, &game->GetEntities()[22]->transform->m_TransformMatrix);
}

TEST_F(DemoTest, FirstFramePlacesTheCameraBehindThePlayer)
{
    Frames(1);
    const glm::vec3 position = Camera()->transform.GetPosition();
    EXPECT_FLOAT_EQ(position.x, 850.0f);
    EXPECT_FLOAT_EQ(position.y, 2731.0f);
    EXPECT_FLOAT_EQ(position.z, 1295.0f);
    EXPECT_EQ(Camera()->transform.GetForwardVector(), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST_F(DemoTest, MovementKeysFlyAlongThePlayerAxes)
{
    struct Case
    {
        Zelk::Key key;
        // Expected displacement after one second with the key held, which makes the speed 10 units
        // per second.
        glm::vec3 delta;
    };
    const Case cases[] = {{Zelk::Key::Z, {0, 0, 10}}, {Zelk::Key::Q, {-10, 0, 0}}, {Zelk::Key::S, {0, 0, -10}},
                          {Zelk::Key::D, {10, 0, 0}}};
    Frames(1); // the player script registers its callbacks in its first update
    for (const Case& c : cases)
    {
        const glm::vec3 start = Player()->transform->GetPosition();
        Key(c.key, true);
        Frames(64);
        Key(c.key, false);
        // One frame with the key up separates this case from the next. The position is read after
        // it, so that frame must add no movement.
        Frames(1);
        const glm::vec3 moved = Player()->transform->GetPosition() - start;
        // The difference of two positions built up over 64 frames carries float rounding, hence a
        // tolerance instead of equality.
        EXPECT_NEAR(moved.x, c.delta.x, 1e-3f) << static_cast<int>(c.key);
        EXPECT_NEAR(moved.y, c.delta.y, 1e-3f) << static_cast<int>(c.key);
        EXPECT_NEAR(moved.z, c.delta.z, 1e-3f) << static_cast<int>(c.key);
    }
}

TEST_F(DemoTest, EscTogglesTheCursorLockOncePerPress)
{
    Frames(1);
    Key(Zelk::Key::Escape, true);
    Frames(5); // held: toggles once
    EXPECT_TRUE(windowManager->IsMouseLocked());
    // The counter follows the Win32 ShowCursor rule: the cursor is hidden below 0, so -1 means
    // hidden exactly once.
    EXPECT_EQ(HeadlessPlatform::Get().showCursorCounter, -1);
    // Locked: the cursor goes back to the client centre every frame.
    Cursor(10, 10);
    Frames(1);
    EXPECT_EQ(HeadlessPlatform::Get().cursor.x, 360);
    EXPECT_EQ(HeadlessPlatform::Get().cursor.y, 240);
    Key(Zelk::Key::Escape, false);
    // The game has to see the key up for a frame, otherwise the next press would look like the
    // same one still held.
    Frames(1);
    Key(Zelk::Key::Escape, true);
    Frames(1);
    EXPECT_FALSE(windowManager->IsMouseLocked());
    EXPECT_EQ(HeadlessPlatform::Get().showCursorCounter, 0);
}

TEST_F(DemoTest, LockedCursorTurnsFortyPixelsPerDegree)
{
    Frames(1);        // the player script registers its callbacks
    Cursor(360, 240); // a movement without button is only remembered
    Frames(1);
    Console::TakeOut();
    windowManager->SetMouseLocked(true);
    // 40 pixels right of the centre at 360, which gives 40 / 40 = 1 degree of yaw. The y
    // coordinate stays at 240, so the pitch must stay 0.
    Cursor(400, 240);
    Frames(1);
    EXPECT_FLOAT_EQ(Player()->transform->m_LocalRotation.y, 1.0f);
    EXPECT_FLOAT_EQ(Player()->transform->m_LocalRotation.x, 0.0f);
    const std::string out = Console::TakeOut();
    EXPECT_NE(out.find("(=== Local Space Rotation ===)"), std::string::npos);
    EXPECT_EQ(out.find("(=== World Space Position ===)"), std::string::npos);
    // The window manager re-centred the cursor: the way back does not turn.
    Frames(1);
    // The cursor went from 400 back to 360. Counted as movement, that would turn by -1 degree and
    // bring the yaw back to 0.
    EXPECT_FLOAT_EQ(Player()->transform->m_LocalRotation.y, 1.0f);
}

TEST_F(DemoTest, UpsideDownViewReversesYaw)
{
    Frames(1);
    Cursor(360, 240);
    Frames(1);
    Player()->transform->SetLocalRotation(180.0f, 0.0f, 0.0f); // upside down: up (0, -1, 0)
    Frames(1);                                                   // the camera copies it
    windowManager->SetMouseLocked(true);
    Cursor(400, 240);
    Frames(1);
    // The same 40 pixels to the right gave +1 degree with the view upright.
    EXPECT_FLOAT_EQ(Player()->transform->m_LocalRotation.y, -1.0f);
}

TEST_F(DemoTest, RightDragChangesFollowDistanceAndPrintsPosition)
{
    Frames(1);
    Cursor(100, 100);
    // Makes (100, 100) the position that the drag is measured from.
    Frames(1);
    Console::TakeOut();
    Key(Zelk::Key::RightMouseButton, true);
    Cursor(100, 110);
    Frames(1);
    // 10 pixels down add 1 to the starting distance of 5, so 0.1 per pixel. The x coordinate does
    // not change, and the rotation check below confirms that this drag turns nothing.
    EXPECT_FLOAT_EQ(Camera()->followDistance, 6.0f);
    const std::string out = Console::TakeOut();
    EXPECT_NE(out.find("(=== World Space Position ===)"), std::string::npos);
    EXPECT_EQ(out.find("(=== Local Space Rotation ===)"), std::string::npos);
    EXPECT_EQ(Player()->transform->m_LocalRotation, glm::vec3(0.0f));
}

TEST_F(DemoTest, PlainMovementTurnsNothingAndPrintsNothing)
{
    Frames(1);
    Console::TakeOut();
    // Both axes change at each step, with no button down and the lock off, so neither turning nor
    // the follow distance may react.
    for (int x : {200, 300, 500})
    {
        Cursor(x, x / 2);
        Frames(1);
    }
    EXPECT_EQ(Player()->transform->m_LocalRotation, glm::vec3(0.0f));
    EXPECT_EQ(Camera()->followDistance, 5.0f);
    EXPECT_EQ(Console::TakeOut(), "");
}

// While another program is active (or the window is minimised) the world keeps running but reads
// no key and no mouse movement: what is typed or dragged there stays there.
TEST_F(DemoTest, NoInputReachesTheGameWhileItsWindowHasNone)
{
    struct Case
    {
        const char* name;
        // Plain function pointers, which both the static fixture helpers and the captureless
        // lambdas convert to.
        void (*leave)();
        void (*back)();
    };
    // The size message carries the client height in the high word of lParam and the width in the
    // low word, here 480 and 720.
    const Case cases[] = {
        {"another window active", Deactivate, Activate},
        {"minimised", [] { Message(WindowMessage::Size, WindowMessage::SizeMinimized); },
         [] { Message(WindowMessage::Size, WindowMessage::SizeRestored, (480 << 16) | 720); }},
    };
    Frames(1);
    Cursor(360, 240);
    Frames(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const glm::vec3 start = Player()->transform->GetPosition();
        c.leave();
        // Z and D would move the player, Escape would switch the lock on and the left button would
        // turn the view, so each check below covers one of them.
        for (Zelk::Key key : {Zelk::Key::Z, Zelk::Key::D, Zelk::Key::Escape, Zelk::Key::LeftMouseButton})
            Key(key, true);
        for (int x : {400, 500, 600})
        {
            Cursor(x, 300);
            Frames(1);
            EXPECT_GT(game->GetDeltaTime(), 0.0f) << "the world keeps running";
        }
        EXPECT_EQ(Player()->transform->GetPosition(), start);
        EXPECT_EQ(Player()->transform->m_LocalRotation, glm::vec3(0.0f));
        EXPECT_FALSE(windowManager->IsMouseLocked());
        // Released before the window returns, so that the return frame does not find them held and
        // act on them.
        for (Zelk::Key key : {Zelk::Key::Z, Zelk::Key::D, Zelk::Key::Escape, Zelk::Key::LeftMouseButton})
            Key(key, false);
        c.back();
        Frames(1);
        // Back with the button down, as after a click into the window: no turn by the way the
        // pointer went while away.
        Key(Zelk::Key::LeftMouseButton, true);
        Frames(1);
        EXPECT_EQ(Player()->transform->m_LocalRotation, glm::vec3(0.0f));
        // The pointer was left at x = 600, so 640 is a drag of 40 pixels and turns by 1 degree.
        // Measured from the 360 of before the first absence, it would be 7 degrees.
        Cursor(640, 300);
        Frames(1);
        EXPECT_FLOAT_EQ(Player()->transform->m_LocalRotation.y, 1.0f) << "40 pixels of drag after the return";
        Key(Zelk::Key::LeftMouseButton, false);
        Frames(1);
        // The next case also expects to start from zero rotation; the frame after this lets the
        // camera copy it.
        Player()->transform->SetLocalRotation(0.0f, 0.0f, 0.0f);
        Frames(1);
    }
}

// With the lock on, another active program gets the pointer free and visible; back in the
// game, the lock holds it again and the first frame does not turn by the way it went.
TEST_F(DemoTest, CursorLockIsSuspendedWhileAnotherProgramIsActive)
{
    HeadlessPlatform::State& platform = HeadlessPlatform::Get();
    Frames(1);
    Cursor(360, 240);
    Frames(1);
    windowManager->SetMouseLocked(true);
    // This frame applies the lock, so the cursor is hidden and held before the other program takes
    // over.
    Frames(1);
    Deactivate();
    Frames(1);
    EXPECT_EQ(platform.showCursorCounter, 0) << "shown while away";
    // Counted after the first frame away; the five frames that follow must not add a single call
    // that sets the cursor.
    const size_t recentred = platform.setCursorCalls.size();
    Cursor(900, 700);
    Frames(5);
    EXPECT_EQ(platform.setCursorCalls.size(), recentred);
    EXPECT_EQ(platform.cursor.x, 900);
    EXPECT_EQ(Player()->transform->m_LocalRotation, glm::vec3(0.0f));
    EXPECT_TRUE(windowManager->IsMouseLocked()) << "the lock itself stays on";

    Activate();
    Frames(1);
    EXPECT_EQ(platform.showCursorCounter, -1);
    EXPECT_EQ(platform.cursor.x, 360);
    EXPECT_EQ(platform.cursor.y, 240);
    Frames(1);
    // The pointer was 540 pixels right of the centre while away, which would be 13.5 degrees.
    // Neither that way nor the jump back to the centre may turn the player.
    EXPECT_EQ(Player()->transform->m_LocalRotation, glm::vec3(0.0f));
    Cursor(400, 240);
    Frames(1);
    EXPECT_FLOAT_EQ(Player()->transform->m_LocalRotation.y, 1.0f) << "plain movement turns again";

    // Unlocked while away, the cursor shows once and stays shown on return.
    Deactivate();
    Frames(1);
    // The cursor is already shown at this point. Showing it a second time for the unlock would
    // raise the counter to 1, and a later single hide would then leave it visible.
    windowManager->SetMouseLocked(false);
    Activate();
    Frames(2);
    EXPECT_EQ(platform.showCursorCounter, 0);
}
} // namespace
