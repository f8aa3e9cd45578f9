#include "Launch/LaunchOptions.h"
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
#include <thread>
#include <utility>
#include <vector>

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
        std::remove(partial.c_str());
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
        err = Console::TakeErr();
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

    // The frames of a recording run, driven here without a world: `frames` more, each `step`
    // counts (microseconds) after the one before.
    void StartRecording()
    {
        std::string error;
        ASSERT_TRUE(SessionManager::GetInstance()->Open(Recording(), "Engine", error)) << error;
        SessionManager::GetInstance()->StartRun();
    }
    void PlayFrames(int frames, int64_t step = 10000)
    {
        for (int i = 0; i < frames; ++i)
        {
            HeadlessPlatform::Get().counter += step;
            ASSERT_TRUE(SessionManager::GetInstance()->BeginFrame());
        }
    }

    // The recording in `file`: its frame count and why it is cut short ("" when finished).
    static std::pair<uint64_t, std::string> Read(const std::string& file)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(Platform::ReadWholeFile(file, 1 << 20, bytes, error)) << error;
        Recording::Reader reader;
        EXPECT_TRUE(reader.Open(bytes, error)) << error;
        return {reader.FrameCount(), reader.CutShort()};
    }
    static std::string Contents(const std::string& file)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        Platform::ReadWholeFile(file, 1 << 20, bytes, error);
        return std::string(bytes.begin(), bytes.end());
    }
    static bool Exists(const std::string& file)
    {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (f != nullptr)
            std::fclose(f);
        return f != nullptr;
    }
    static void Write(const std::string& file, const std::string& text)
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // One file per test: CTest runs the tests in parallel processes.
    const std::string path = ::testing::TempDir() + "session-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zrec";
    const std::string partial = path + ".partial";
    std::string err; // standard error of the last Play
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

// The run writes FILE.partial and renames it over FILE once finished; a run whose start-up
// fails (no frame played) leaves an existing FILE as it was.
TEST_F(SessionTest, AnExistingRecordingIsReplacedOnlyByAFinishedOne)
{
    Write(path, "an older recording");
    std::string error;
    ASSERT_TRUE(SessionManager::GetInstance()->Open(Recording(), "Engine", error)) << error;
    EXPECT_TRUE(Exists(partial));
    SessionManager::GetInstance()->Close();
    EXPECT_EQ(Contents(path), "an older recording") << "start-up failed: nothing to replace it with";
    EXPECT_FALSE(Exists(partial));

    StartRecording();
    PlayFrames(3);
    EXPECT_EQ(Contents(path), "an older recording") << "replaced while still being written";
    SessionManager::GetInstance()->Close();
    EXPECT_FALSE(Exists(partial));
    ExpectThreeFrames();
}

// Frames 10 ms apart: a block reaches the file each second of frame clock, in one write, so a
// process killed outright leaves FILE.partial holding all but the last second.
TEST_F(SessionTest, BlocksReachTheFileEachSecondOfPlay)
{
    StartRecording();
    const int headerWrites = HeadlessPlatform::Get().fileWrites;
    PlayFrames(250);
    EXPECT_EQ(HeadlessPlatform::Get().fileWrites - headerWrites, 2) << "one write per block, none per frame";
    // Frame N is complete when frame N + 1 begins: 249 complete, the first 200 sealed.
    const auto [frames, cutShort] = Read(partial);
    EXPECT_EQ(frames, 200u);
    EXPECT_EQ(cutShort, "without its end mark");
}

// A crash (on the main thread, mid-frame) or the console's closing (on a thread of the system's)
// finishes the recording with the frames completed before it; what the main thread does after
// that changes nothing.
TEST_F(SessionTest, AnAbnormalEndFinishesTheRecordingWithTheFramesBeforeIt)
{
    StartRecording();
    PlayFrames(5);
    ASSERT_NE(HeadlessPlatform::Get().abnormalEndAction, nullptr);
    HeadlessPlatform::Get().abnormalEndAction();
    EXPECT_FALSE(Exists(partial));
    EXPECT_EQ(Read(path), std::make_pair(uint64_t{4}, std::string()));
    const std::string finished = Contents(path);
    PlayFrames(150);
    SessionManager::GetInstance()->Close();
    EXPECT_EQ(Contents(path), finished);

    StartRecording();
    PlayFrames(1);
    std::thread console([] { HeadlessPlatform::Get().abnormalEndAction(); });
    PlayFrames(300, 5000);
    console.join();
    SessionManager::GetInstance()->Close();
    EXPECT_FALSE(Exists(partial));
    const auto [frames, cutShort] = Read(path);
    EXPECT_LE(frames, 300u);
    EXPECT_EQ(cutShort, "");
}

TEST_F(SessionTest, AFailedWriteStopsTheRecordingWhereItWas)
{
    StartRecording();
    PlayFrames(150);
    HeadlessPlatform::Get().fileWritesFail = true;
    Console::SetCapture(true);
    PlayFrames(100);
    SessionManager::GetInstance()->Close();
    EXPECT_EQ(Console::TakeErr(),
              "Recording: cannot write " + partial + "; the recording stops after frame 100.\n");
    EXPECT_EQ(Read(path), std::make_pair(uint64_t{100}, std::string("without its end mark")));
}

// Cut inside its last block, a recording replays the frames of its whole blocks, says so in one
// line, and ends on the world a run of just those frames ends on.
TEST_F(SessionTest, ARecordingCutShortReplaysToTheWorldAfterItsWholeBlocks)
{
    Play(Recording(), PlaySession);
    std::string bytes = Contents(path);
    bytes.resize(bytes.size() - 13 - 5);
    Write(path, bytes);
    const auto [whole, cutShort] = Read(path);
    ASSERT_GT(whole, 10u);
    ASSERT_LT(whole, 80u);
    EXPECT_EQ(cutShort.rfind("in a block cut short at byte ", 0), 0u) << cutShort;

    const std::string replayed = Play(Replay(), Interfere);
    const std::string frames = std::to_string(whole);
    // The first line, before the frames' own lines.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              path + ": the recording ends after frame " + frames + " " + cutShort +
                  " (the program did not exit normally); replaying those " + frames + " frames.\n");
    const std::string shorter = Play(Recording(),
                                     [whole = whole](int frame)
                                     {
                                         PlaySession(frame);
                                         if (frame == static_cast<int>(whole))
                                             HeadlessPlatform::Get().quitPending = true;
                                     });
    EXPECT_EQ(replayed, shorter);
    EXPECT_NE(replayed.find("after " + frames + " frames"), std::string::npos) << replayed;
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

// The names a file holds reach the refusal and the version warning as printable text, never as
// escape sequences for the terminal.
TEST_F(SessionTest, NamesFromTheFileAreQuotedPrintable)
{
    Recording::Writer writer;
    writer.Start({"0.0\a", "Engine\x1b[2J\xff", 1000, 0});
    writer.AddFrame(Recording::FrameInputs{});
    writer.End();
    Write(path, std::string(writer.Pending().begin(), writer.Pending().end()));
    std::string error;
    EXPECT_FALSE(SessionManager::GetInstance()->Open(Replay(), "PillarDash", error));
    EXPECT_EQ(error, path + ": recorded in \"Engine?[2J?\", this program is \"PillarDash\"");
    Console::SetCapture(true);
    EXPECT_TRUE(SessionManager::GetInstance()->Open(Replay(), "Engine\x1b[2J\xff", error)) << error;
    const std::string warning = Console::TakeErr();
    EXPECT_EQ(warning.rfind(path + ": recorded with engine 0.0?, this is ", 0), 0u) << warning;
}
} // namespace
