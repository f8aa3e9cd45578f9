/*
 * Checks where a window goes beside the game, first as pure geometry and then for a real console
 * window through the headless platform. PlaceBeside is compared with a table of exact rectangles.
 * PlaceConsoleBeside is judged by the window calls it leaves in HeadlessPlatform's shared state,
 * whose order matters, and that state is reset before each case.
 */
#include "Launch/WindowPlacement.h"

#include "Platform/HeadlessPlatform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct PlacementCase
{
    const char* name;
    ScreenRect keepClear;
    // The size wanted. The result has this size when some band beside keepClear can hold it, and
    // is cut down otherwise.
    int32_t width, height;
    ScreenRect area;
    ScreenRect expected;
};

// A 720 × 480 game window with its frame, a 658 × 405 console, and at least 240 × 120 of it.
const PlacementCase Cases[] = {
    {"whole, right when it fits", {0, 0, 730, 520}, 658, 405, {0, 0, 1920, 1080}, {730, 0, 1388, 405}},
    {"whole, below when only that fits", {0, 0, 730, 520}, 658, 405, {0, 0, 1280, 1000}, {0, 520, 658, 925}},
    {"whole, left when only that fits", {700, 0, 1430, 520}, 658, 405, {0, 0, 1430, 800}, {42, 0, 700, 405}},
    {"whole, above when only that fits", {0, 405, 730, 920}, 658, 405, {0, 0, 1280, 920}, {0, 0, 658, 405}},
    {"shrunk into the largest band", {0, 0, 730, 520}, 658, 405, {0, 0, 1280, 800}, {730, 0, 1280, 405}},
    {"shrunk into a band below", {0, 0, 730, 520}, 658, 405, {0, 0, 900, 800}, {0, 520, 658, 800}},
    {"a screen-wide window shrunk to the band",
     {0, 0, 730, 520},
     2000,
     100,
     {0, 0, 1280, 600},
     {730, 0, 1280, 100}},
    {"overlapping least, on screen, when no band is large enough",
     {0, 0, 730, 520},
     658,
     405,
     {0, 0, 800, 600},
     {0, 195, 658, 600}},
};

TEST(WindowPlacementTest, KeepsTheWindowOffTheGameAsFarAsTheScreenAllows)
{
    for (const PlacementCase& c : Cases)
    {
        // The shrunk case in the 1280 × 800 area has a band of 550 × 800 on the right and one of
        // 1280 × 280 below. The right one is larger, 440000 against 358400, so the width is cut
        // from 658 to 550 and the height stays 405.
        const ScreenRect r = PlaceBeside(c.keepClear, c.width, c.height, c.area, 240, 120);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}

// Only the addresses of these two matter: they serve as two distinct, non-null window handles.
char GameWindow;
char ConsoleWindow;

struct ConsoleCase
{
    const char* name;
    WindowHandle console;
    bool visible;
    uint32_t process;
    // An empty rectangle marks a window that does not show, even when it is reported visible. The
    // second and third rows differ only in this field, and only the second is moved, so the
    // process id does not decide.
    ScreenRect bounds;
    bool moved; // beside the game, which is then shown again in front
};

// Any id that differs from the test's own process will do.
constexpr uint32_t OtherProcess = HeadlessPlatform::ThisProcess + 1;
// A 658 x 405 console window where the system opened it.
constexpr ScreenRect OpenedAt{100, 100, 758, 505};

// A console window that shows on screen is moved and the game shown again in front; anything else
// (no console, a hidden one, the pseudo-window of a console that Windows Terminal hosts) is left
// alone, and so is the game.
const ConsoleCase ConsoleCases[] = {
    {"a visible window of this process", &ConsoleWindow, true, HeadlessPlatform::ThisProcess, OpenedAt, true},
    {"a visible window of the console host (Wine)", &ConsoleWindow, true, OtherProcess, OpenedAt, true},
    {"a pseudo-window of another process", &ConsoleWindow, true, OtherProcess, {0, 0, 0, 0}, false},
    {"a hidden pseudo-window of another process", &ConsoleWindow, false, OtherProcess, {0, 0, 0, 0}, false},
    {"a hidden window of this process", &ConsoleWindow, false, HeadlessPlatform::ThisProcess, OpenedAt,
     false},
    {"a hidden window of another process", &ConsoleWindow, false, OtherProcess, OpenedAt, false},
    {"a window whose process cannot be told, without area", &ConsoleWindow, true, 0, {50, 50, 50, 50}, false},
    {"no console window", nullptr, true, HeadlessPlatform::ThisProcess, OpenedAt, false},
};

TEST(ConsolePlacementTest, MovesOnlyAVisibleConsoleWindowOfThisProcess)
{
    for (const ConsoleCase& c : ConsoleCases)
    {
        SCOPED_TRACE(c.name);
        // Empties the recorded calls and the window state, so one case cannot satisfy or spoil the
        // next.
        HeadlessPlatform::Reset();
        HeadlessPlatform::State& platform = HeadlessPlatform::Get();
        platform.consoleWindow = c.console;
        platform.consoleVisible = c.visible;
        platform.consoleProcess = c.process;
        platform.consoleRect = c.bounds;
        platform.gameRect = {0, 0, 730, 520};
        platform.workArea = {0, 0, 1920, 1040};

        EXPECT_EQ(IsMovableConsoleWindow(c.console), c.moved);
        PlaceConsoleBeside(&GameWindow);

        std::vector<std::string> calls;
        // Flattens each call to an action and a window, so the whole sequence can be compared at
        // once and a failure prints readably.
        for (const HeadlessPlatform::State::WindowCall& call : platform.windowCalls)
            calls.push_back(call.what +
                            (call.window == &GameWindow ? std::string(" game") : std::string(" console")));
        if (!c.moved)
        {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // The console is placed first; then the game is hidden and shown again, and it takes the
        // foreground last, so it ends up in front.
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"place console", "hide game", "show game", "foreground game"}));
        const HeadlessPlatform::State::WindowCall& place = platform.windowCalls.front();
        EXPECT_EQ(place.above, &GameWindow);
        // Only the size of the old bounds is kept: 758 - 100 = 658 wide and 505 - 100 = 405 high.
        // Starting at the game's right edge, 730 + 658 = 1388, which fits the 1920 wide work area.
        EXPECT_EQ(place.bounds.left, 730);
        EXPECT_EQ(place.bounds.top, 0);
        EXPECT_EQ(place.bounds.right, 1388);
        EXPECT_EQ(place.bounds.bottom, 405);
        EXPECT_TRUE(Platform::IsForegroundWindow(&GameWindow));
    }
    // The platform state is shared, so the last case must not leak into tests that run later.
    HeadlessPlatform::Reset();
}
} // namespace
