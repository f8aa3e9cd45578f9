/*
 * Checks two things: that a log line is written only when its level reaches the chosen one, and
 * that launch arguments become the right options plus a list of problem lines. The level tests run
 * a headless window, provoke real lines by moving a fake clock and altering a fake shader file,
 * then search the captured console text. The log level and console capture are global, so they
 * have to be put back after a test. The launch option tests need no window: they are tables fed
 * straight to ParseLaunchOptions.
 */
#include "Launch/LaunchOptions.h"
#include "common/HeadlessWindowFixture.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Transform.h"
#include "Managers/InputsManager.h"
#include "Platform/HeadlessPlatform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Real lines of the program, one of each level, and how to make the program write them.
class LogLevelTest : public HeadlessWindowFixture
{
public:
    // Moves the headless clock on first, so that Update and Draw already run at the new time.
    void Frame(double seconds)
    {
        HeadlessPlatform::AdvanceSeconds(seconds);
        windowManager->Update();
        windowManager->Draw();
    }

protected:
    void SetUp() override
    {
        // The base fixture comes first, because windowManager is used further down.
        HeadlessWindowFixture::SetUp();
        entity = std::make_unique<Entity>();
        entity->transform->UpdateTransformMatrix();
        GeometryType box = GeometryType::Box;
        windowManager->BuildRenderItems(box, entity.get());
        // A first frame with no time passed; its lines and those of the setup are then taken and
        // dropped, so a test sees only what it causes itself.
        Frame(0.0);
        Console::TakeOut();
        Console::TakeErr();
    }

    void TearDown() override
    {
        // The level is global and a test may end at another one, as AboveDebugAFrameWritesNothing
        // does, so it goes back to Debug here.
        Log::SetLevel(LogLevel::Debug);
        HeadlessWindowFixture::TearDown();
        // Released last: BuildRenderItems was given the raw pointer, so the entity stays alive
        // until the base fixture has torn down.
        entity.reset();
    }

    // Taking the text also empties the capture, so a call that ignores the result serves to
    // discard earlier lines.
    std::string Output() { return Console::TakeOut() + Console::TakeErr(); }

    std::unique_ptr<Entity> entity;
};

TEST_F(LogLevelTest, EachLineIsWrittenFromItsLevelUp)
{
    struct Kind
    {
        // Only searched for within the output, since the same frame may write other lines too.
        const char* line;
        LogLevel level;
        // A plain function pointer, so the lambdas capture nothing and get the fixture passed in.
        void (*make)(LogLevelTest&);
    };
    const std::vector<Kind> kinds = {
        {"[DEBUG] Draw : ObjCBIndex = 0", LogLevel::Debug, [](LogLevelTest& t) { t.Frame(0.01); }},
        {"[SHADER] color.hlsl reloaded.", LogLevel::Info,
         [](LogLevelTest& t)
         {
             // A changed write time makes the fake shader file look edited, which the next frame
             // reports as a reload.
             HeadlessPlatform::Get().file.lastWriteTime += 1;
             t.Frame(0.25);
         }},
        {"RegisterEventToKey: Event function is null!", LogLevel::Warning,
         [](LogLevelTest&) {
             InputsManager::GetInstance()->RegisterEventToKey(Zelk::Key::A, Zelk::KeyState::Pressed, nullptr);
         }},
        {"color.hlsl cannot be found", LogLevel::Error,
         [](LogLevelTest& t)
         {
             HeadlessPlatform::Get().file.exists = false;
             t.Frame(0.25);
         }},
    };
    // Four chosen levels times four kinds give 16 checks. With Warning chosen, the Debug and Info
    // lines must be missing and the Warning and Error lines present.
    for (LogLevel chosen : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    {
        for (const Kind& kind : kinds)
        {
            // Undoes what an earlier kind did to the file, which may be missing or carry a later
            // write time.
            HeadlessPlatform::Get().file = Platform::FileStamp{true, 1, 100};
            Frame(0.25); // back to a readable, unchanged shader file
            // The recovery frame ran at Debug and may have written a reload line of its own;
            // dropped here, it cannot pass for the line under test.
            Output();
            Log::SetLevel(chosen);
            kind.make(*this);
            const bool written = Output().find(kind.line) != std::string::npos;
            Log::SetLevel(LogLevel::Debug);
            // Relies on the enumerators rising with severity, from Debug to Error. A line at
            // exactly the chosen level is written.
            EXPECT_EQ(written, kind.level >= chosen)
                << "\"" << kind.line << "\" at level " << Log::LevelName(chosen);
        }
    }
}

TEST_F(LogLevelTest, AboveDebugAFrameWritesNothing)
{
    // One step above Debug, the per-frame draw lines must vanish and, with the shader file
    // untouched, nothing else may appear. TearDown restores the level.
    Log::SetLevel(LogLevel::Info);
    for (int i = 0; i < 5; ++i)
        Frame(1.0 / 64.0);
    EXPECT_EQ(Output(), "");
}

TEST(LogFilterTest, TextBelowTheLevelIsNeverBuilt)
{
    int built = 0;
    // Counts its own calls, which shows whether a macro evaluated its text argument. A plain
    // function taking a string would have built the text before any level check.
    auto text = [&built]
    {
        ++built;
        return std::string("line\n");
    };
    // There is no fixture here, so capture and level are set by hand and put back at the end.
    Console::SetCapture(true);
    Log::SetLevel(LogLevel::Warning);
    ENGINE_LOG_OUT(LogLevel::Debug, text());
    ENGINE_LOG_ERR(LogLevel::Info, text());
    EXPECT_EQ(built, 0);
    // Warning equals the chosen level, so the text is built, and exactly once.
    ENGINE_LOG_ERR(LogLevel::Warning, text());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(Console::TakeErr(), "line\n");
    Log::SetLevel(LogLevel::Debug);
    Console::SetCapture(false);
}

TEST(LaunchOptionsTest, CommandLineAndEnvironment)
{
    struct Case
    {
        std::vector<std::string> args;
        // Stands for the environment variable's value; null means it is not set.
        const char* variable;
        LogLevel level;
        uint64_t frames;
        // The number of lines must match exactly, but each entry needs to be only the beginning of
        // its line.
        std::vector<std::string> problems; // the start of each line
        std::string record = "";
        std::string replay = "";
    };
    // An option beats the variable, and a bad option falls back to the variable: "Warning" with a
    // capital is refused, so "error" from the environment holds. An empty variable counts as
    // unset, while an empty --log-level= is a problem. The 20-digit frame count exceeds the 64-bit
    // maximum of 18446744073709551615 and must be refused, not wrapped. Asking for both --record
    // and --replay leaves both paths empty.
    const std::vector<Case> cases = {
        {{}, nullptr, LogLevel::Debug, 0, {}},
        {{}, "", LogLevel::Debug, 0, {}},
        {{}, "warning", LogLevel::Warning, 0, {}},
        {{"--log-level=error"}, "warning", LogLevel::Error, 0, {}},
        {{"--log-level=info", "--frames=600"}, nullptr, LogLevel::Info, 600, {}},
        {{},
         "loud",
         LogLevel::Debug,
         0,
         {"Unknown log level \"loud\" in ENGINE_LOG_LEVEL (valid: debug, info, warning, error); using "
          "debug."}},
        {{"--log-level=Warning"},
         "error",
         LogLevel::Error,
         0,
         {"Unknown log level \"Warning\" in --log-level (valid: debug, info, warning, error); using error."}},
        {{"--log-level="}, nullptr, LogLevel::Debug, 0, {"Unknown log level \"\""}},
        {{"--frames=0"}, nullptr, LogLevel::Debug, 0, {"Invalid frame count in \"--frames=0\""}},
        {{"--frames=-3"}, nullptr, LogLevel::Debug, 0, {"Invalid frame count"}},
        {{"--frames=12x"}, nullptr, LogLevel::Debug, 0, {"Invalid frame count"}},
        {{"--frames=99999999999999999999"}, nullptr, LogLevel::Debug, 0, {"Invalid frame count"}},
        {{"--turbo", "--frames=2"},
         nullptr,
         LogLevel::Debug,
         2,
         {"Unknown option \"--turbo\" ignored."}},
        {{"--record=session.zrec"}, nullptr, LogLevel::Debug, 0, {}, "session.zrec", ""},
        {{"--replay=C:\\bugs\\a b.zrec", "--log-level=error"},
         nullptr,
         LogLevel::Error,
         0,
         {},
         "",
         "C:\\bugs\\a b.zrec"},
        {{"--record="}, nullptr, LogLevel::Debug, 0, {"--record= needs a file name"}, "", ""},
        {{"--replay="}, nullptr, LogLevel::Debug, 0, {"--replay= needs a file name"}, "", ""},
        {{"--record=a.zrec", "--replay=b.zrec"},
         nullptr,
         LogLevel::Debug,
         0,
         {"--record and --replay cannot be used together"},
         "",
         ""},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> problems;
        const LaunchOptions options = ParseLaunchOptions(c.args, c.variable, problems);
        const std::string where = (c.args.empty() ? std::string("(none)") : c.args[0]) + " / " +
                                  (c.variable != nullptr ? c.variable : "(unset)");
        EXPECT_EQ(options.logLevel, c.level) << where;
        EXPECT_EQ(options.frames, c.frames) << where;
        EXPECT_EQ(options.recordPath, c.record) << where;
        EXPECT_EQ(options.replayPath, c.replay) << where;
        // An assertion that stops the test, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(problems.size(), c.problems.size()) << where;
        // rfind with start position 0 can match only at 0, so this is a "starts with" test.
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].rfind(c.problems[i], 0), 0u) << problems[i];
    }
}
TEST(LaunchOptionsTest, WindowOptionsOverrideTheGamesSettings)
{
    // What a row without options must return unchanged; each option replaces just its own setting.
    WindowSettings game;
    game.width = 1280;
    game.height = 720;
    game.resizable = false;
    game.vsync = true;
    struct Case
    {
        std::vector<std::string> args;
        uint16_t width, height;
        bool resizable, vsync, fullscreen;
        const char* problem; // the start of the one line expected, or null
    };
    // Both limits are tried from each side: width 199 is refused and 200 taken, height 16385
    // refused and 16384 taken. One bad dimension leaves both at the game's values. A bare
    // --fullscreen means on, but a bare --vsync is a problem, and the later of two equal options
    // wins.
    const Case cases[] = {
        {{}, 1280, 720, false, true, false, nullptr},
        {{"--size=800x600"}, 800, 600, false, true, false, nullptr},
        {{"--size=200x16384"}, 200, 16384, false, true, false, nullptr},
        {{"--resizable=on", "--vsync=off", "--fullscreen"}, 1280, 720, true, false, true, nullptr},
        {{"--fullscreen=on", "--fullscreen=off"}, 1280, 720, false, true, false, nullptr},
        {{"--size=199x600"}, 1280, 720, false, true, false, "Invalid window size in \"--size=199x600\" (expected "},
        {{"--size=800x16385"}, 1280, 720, false, true, false, "Invalid window size"},
        {{"--size=800"}, 1280, 720, false, true, false, "Invalid window size"},
        {{"--size=x600"}, 1280, 720, false, true, false, "Invalid window size"},
        {{"--size=800x600x2"}, 1280, 720, false, true, false, "Invalid window size"},
        {{"--vsync=yes"}, 1280, 720, false, true, false, "Invalid value in \"--vsync=yes\" (expected on or off)"},
        {{"--vsync"}, 1280, 720, false, true, false, "Invalid value in \"--vsync\""},
        {{"--fullscreen="}, 1280, 720, false, true, false, "Invalid value"},
        {{"--vsyncs=on"}, 1280, 720, false, true, false, "Unknown option \"--vsyncs=on\" ignored."},
    };
    for (const Case& c : cases)
    {
        const std::string where = c.args.empty() ? std::string("(none)") : c.args[0];
        std::vector<std::string> problems;
        const WindowSettings window = ParseLaunchOptions(c.args, nullptr, problems).WindowFor(game);
        EXPECT_EQ(window.width, c.width) << where;
        EXPECT_EQ(window.height, c.height) << where;
        EXPECT_EQ(window.resizable, c.resizable) << where;
        EXPECT_EQ(window.vsync, c.vsync) << where;
        EXPECT_EQ(window.fullscreen, c.fullscreen) << where;
        // Stops the test on a mismatch, so problems[0] below is read only when it exists.
        ASSERT_EQ(problems.size(), c.problem != nullptr ? 1u : 0u) << where;
        if (c.problem != nullptr)
        {
            EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        }
    }
}
} // namespace

TEST(LaunchOptionsTest, VolumeIsAWholePercentage)
{
    struct Case
    {
        const char* arg;
        int volume; // -1: not given
        bool problem;
    };
    // Both ends of the range, 0 and 100, are accepted. "0100" is refused although its value would
    // be 100.
    const Case cases[] = {{"--volume=0", 0, false},   {"--volume=100", 100, false},
                          {"--volume=45", 45, false}, {"--volume=101", -1, true},
                          {"--volume=-5", -1, true},  {"--volume=", -1, true},
                          {"--volume=5.5", -1, true}, {"--volume=0100", -1, true}};
    for (const Case& c : cases)
    {
        std::vector<std::string> problems;
        const LaunchOptions options = ParseLaunchOptions({c.arg}, nullptr, problems);
        // A refused value leaves the optional empty, shown here as -1, even though the message
        // names 100.
        EXPECT_EQ(options.volume ? int(*options.volume) : -1, c.volume) << c.arg;
        ASSERT_EQ(problems.size(), c.problem ? 1u : 0u) << c.arg;
        if (c.problem)
        {
            EXPECT_EQ(problems[0],
                      std::string("Invalid volume in \"") + c.arg + "\" (expected 0 to 100); using 100.");
        }
    }
}
