#include "App/LaunchOptions.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Report.h"
#include "MainScene.h"
#include "Managers/ApplicationManager.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/Key.h"
#include "Managers/WindowInformation.h"
#include "Managers/WindowMessages.h"
#include "Platform/HeadlessPlatform.h"
#include "SceneScriptTest.h"
#include "Session/Recording.h"
#include "Session/SessionManager.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace
{
namespace WM = WindowMessage;

void Down(Zelk::Key key, bool down)
{
    HeadlessPlatform::Get().keyDown[static_cast<int>(key)] = down;
}

void SendLive(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    DirectXWindowEventsManager::GetInstance()->ProcessWindowMessages(
        DirectXWindowManager::m_WindowInformationPtr->hwnd, message, wParam, lParam);
}

// The demo as the program runs it (session, window, world, main loop), with what the user does
// between frames coming from `act` (called with the frame number at each message drain).
class SessionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SessionManager::GetInstance()->Close();
        std::remove(path.c_str());
        Log::SetLevel(LogLevel::Debug);
        Console::SetCapture(false);
        HeadlessPlatform::Reset();
    }

    // The run's digest line (all of its output when there is none).
    std::string Play(const LaunchOptions& options, const std::function<void(int)>& act)
    {
        HeadlessPlatform::Reset();
        Console::SetCapture(true);
        // A new process would number its entities from 0; the digest includes the ids.
        Entity::nextEntityId = 0;
        ApplicationManager* app = ApplicationManager::GetInstance();
        app->SetLaunchOptions(options);
        std::string error;
        EXPECT_TRUE(SessionManager::GetInstance()->Open(options, "Engine", error)) << error;
        app->Init();
        GameManager* game = GameManager::GetInstance();
        game->Init();
        game->CreateScene<MainScene, SceneScriptTest>();
        int frame = 0;
        HeadlessPlatform::Get().onDrainMessages = [&] { act(frame++); };
        game->Run();
        HeadlessPlatform::Get().onDrainMessages = nullptr;

        Script* playerScript = game->GetEntities()[0]->script;
        game->Shutdown();
        delete playerScript;
        DirectXWindowManager* windowManager = DirectXWindowManager::GetInstance();
        if (windowManager->IsMouseLocked())
            windowManager->SetMouseLocked(false);
        windowManager->Uninit();
        DirectXWindowEventsManager::GetInstance()->Uninit();
        app->Uninit();
        Console::TakeErr();
        const std::string out = Console::TakeOut();
        std::smatch line;
        return std::regex_search(out, line, std::regex("World digest: .*\n")) ? line.str() : out;
    }

    LaunchOptions Recording() const
    {
        LaunchOptions options;
        options.recordPath = path;
        return options;
    }
    LaunchOptions Replay() const
    {
        LaunchOptions options;
        options.replayPath = path;
        return options;
    }

    void ExpectThreeFrames() const
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(Platform::ReadWholeFile(path, 1 << 20, bytes, error)) << error;
        Recording::Reader reader;
        ASSERT_TRUE(reader.Open(bytes, error)) << error;
        EXPECT_EQ(reader.FrameCount(), 3u);
        EXPECT_EQ(reader.GetHeader().scene, "Engine");
    }

    // One file per test: CTest runs the tests in parallel processes.
    const std::string path = ::testing::TempDir() + "session-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zrec";
};

// Flying, a left-button turn, the cursor lock with locked turns, a resize and a move, a focus loss
// with a key held through it, irregular frame times, then the user closes the window.
void PlaySession(int frame)
{
    HeadlessPlatform::State& s = HeadlessPlatform::Get();
    s.counter += 15000 + (frame % 7) * 1700;
    Down(Zelk::Key::Z, frame >= 5 && frame < 40);
    Down(Zelk::Key::D, frame >= 30 && frame < 50);
    Down(Zelk::Key::LeftMouseButton, frame >= 10 && frame < 25);
    if (frame >= 10 && frame < 25)
        s.cursor.x += 7;
    Down(Zelk::Key::Escape, frame >= 52 && frame < 55);
    if (frame >= 56 && frame < 66)
        s.cursor = Point{s.cursor.x + 9, s.cursor.y - 4};
    if (frame == 70)
        SendLive(WM::Size, WM::SizeRestored, 800 | (600 << 16));
    if (frame == 72)
    {
        s.clientOrigin = Point{130, 85};
        SendLive(WM::Move, 0, 0);
    }
    Down(Zelk::Key::S, frame >= 74 && frame < 86);
    if (frame == 76)
        SendLive(WM::Activate, WM::WaInactive, 0);
    if (frame == 80)
        SendLive(WM::Activate, 1, 0);
    if (frame == 90)
        s.quitPending = true;
}

// Live input during a replay, all of which must be ignored.
void Interfere(int frame)
{
    HeadlessPlatform::State& s = HeadlessPlatform::Get();
    s.counter += 1000000;
    Down(Zelk::Key::Z, true);
    Down(Zelk::Key::Escape, frame % 2 == 0);
    s.cursor = Point{frame * 37 % 500, frame * 11 % 300};
    if (frame == 3)
        SendLive(WM::Size, WM::SizeRestored, 1024 | (700 << 16));
    if (frame == 4)
        SendLive(WM::Activate, WM::WaInactive, 0);
}

TEST_F(SessionTest, ReplayEndsOnTheRecordedWorldWhateverTheLiveInput)
{
    const std::string recorded = Play(Recording(), PlaySession);
    EXPECT_TRUE(std::regex_match(recorded, std::regex("World digest: [0-9a-f]{16} after 90 frames\n")))
        << recorded;

    const std::string replayed = Play(Replay(), Interfere);
    EXPECT_EQ(replayed, recorded);
    EXPECT_EQ(HeadlessPlatform::Get().closePosted, 1) << "the replay closes the window after the last frame";
    EXPECT_TRUE(HeadlessPlatform::Get().setCursorCalls.empty()) << "the cursor lock moved the real pointer";

    LaunchOptions quiet = Replay();
    quiet.logLevel = LogLevel::Warning;
    EXPECT_EQ(Play(quiet, Interfere), recorded);

    // The same frames with nobody playing end elsewhere: the session's input reached the world.
    EXPECT_NE(Play(Recording(),
                   [](int frame)
                   {
                       HeadlessPlatform::Get().counter += 15000 + (frame % 7) * 1700;
                       if (frame == 90)
                           HeadlessPlatform::Get().quitPending = true;
                   }),
              recorded);
}

// A fatal error (an exception that reaches RunApplication, or a failed engine check that ends the
// process) still leaves a complete recording of the frames before it.
TEST_F(SessionTest, ARecordingEndedByAFatalErrorKeepsItsFrames)
{
    const auto playThreeFrames = [this]
    {
        std::string error;
        ASSERT_TRUE(SessionManager::GetInstance()->Open(Recording(), "Engine", error)) << error;
        SessionManager::GetInstance()->StartRun();
        for (int i = 0; i < 3; ++i)
        {
            HeadlessPlatform::Get().counter += 1000;
            ASSERT_TRUE(SessionManager::GetInstance()->BeginFrame());
        }
    };
    playThreeFrames();
    SessionManager::GetInstance()->Close();
    ExpectThreeFrames();

    std::remove(path.c_str());
    EXPECT_DEATH(
        {
            playThreeFrames();
            ENGINE_CHECK(1 + 1 == 3);
        },
        "Assertion failed: 1 \\+ 1 == 3");
    ExpectThreeFrames();
}

// Taps of Z shorter than a frame (press and release between two drains) move the player, and the
// replay, which ignores the live keys, ends in the same world.
TEST_F(SessionTest, TapsBetweenFramesReachTheWorldAndReplayExactly)
{
    const auto play = [](bool tap)
    {
        return [tap](int frame)
        {
            HeadlessPlatform::Get().counter += 16000;
            if (tap && frame % 5 == 3)
            {
                SendLive(WM::KeyDown, static_cast<uintptr_t>(Zelk::Key::Z), 0);
                SendLive(0x0101, static_cast<uintptr_t>(Zelk::Key::Z), 0); // key up
            }
            if (frame == 30)
                HeadlessPlatform::Get().quitPending = true;
        };
    };
    const std::string tapped = Play(Recording(), play(true));
    EXPECT_EQ(Play(Replay(), Interfere), tapped);
    EXPECT_NE(Play(Recording(), play(false)), tapped) << "the taps did not reach the world";
}

TEST_F(SessionTest, AReplayFromAnotherGameIsRefused)
{
    Play(Recording(),
         [](int frame)
         {
             if (frame == 2)
                 HeadlessPlatform::Get().quitPending = true;
         });
    std::string error;
    EXPECT_FALSE(SessionManager::GetInstance()->Open(Replay(), "PillarDash", error));
    EXPECT_EQ(error, path + ": recorded in \"Engine\", this program is \"PillarDash\"");
}
} // namespace
