/*
 * Turns the argument list and one environment value into LaunchOptions, and later lays the
 * player's window choices over a game's settings. ParseLaunchOptions tries each argument against
 * the fixed prefixes, then against the on/off switches, and small readers check the text that
 * follows the name. A rejected value becomes a line in `problems` and the loop goes on. Parsing
 * does not publish the result: the process sees it once SetActiveLaunchOptions has copied it into
 * the one shared object that ActiveLaunchOptions returns by reference.
 */
#include "Launch/LaunchOptions.h"

#include <string_view>

namespace
{
// The trailing = belongs to the prefix, so a bare `--frames` matches none of these and ends up
// reported as unknown.
constexpr std::string_view LogLevelOption = "--log-level=";
constexpr std::string_view FramesOption = "--frames=";
constexpr std::string_view RecordOption = "--record=";
constexpr std::string_view ReplayOption = "--replay=";
constexpr std::string_view SizeOption = "--size=";
constexpr std::string_view VolumeOption = "--volume=";
// The window's minimum tracking size, and a bound far above any monitor.
constexpr uint64_t MinClientSize = 200;
// Must stay at or below 65535: ReadSize narrows accepted values to uint16_t without another check.
constexpr uint64_t MaxClientSize = 16384;

void ReadLogLevel(std::string_view value, const std::string& origin, LaunchOptions& options,
                  std::vector<std::string>& problems)
{
    if (!Log::ParseLevel(value, options.logLevel))
        problems.push_back("Unknown log level \"" + std::string(value) + "\" in " + origin +
                           " (valid: debug, info, warning, error); using " +
                           Log::LevelName(options.logLevel) + ".");
}

// Declared ahead of its definition because ReadSize calls it.
bool ReadCount(std::string_view value, uint64_t& count);

// A whole percentage, 0 to 100.
bool ReadVolume(std::string_view value, std::optional<uint8_t>& volume)
{
    // Three digits at most keep the sum at 999 or less, so it cannot overflow before the range
    // test. "007" passes as 7, while "0100" is refused for its length.
    if (value.empty() || value.size() > 3)
        return false;
    unsigned parsed = 0;
    for (char c : value)
    {
        if (c < '0' || c > '9')
            return false;
        parsed = parsed * 10 + static_cast<unsigned>(c - '0');
    }
    if (parsed > 100)
        return false;
    volume = static_cast<uint8_t>(parsed);
    return true;
}

// WIDTHxHEIGHT, each within the window's limits.
bool ReadSize(std::string_view value, LaunchOptions& options)
{
    const size_t x = value.find('x');
    uint64_t width = 0;
    uint64_t height = 0;
    // The order of the tests matters: without an x, the first one ends the check before either
    // substr uses npos. "1280x720" splits into 1280 and 720; in "800x600x2" the second x lands in
    // the height text, where ReadCount refuses it.
    if (x == std::string_view::npos || !ReadCount(value.substr(0, x), width) ||
        !ReadCount(value.substr(x + 1), height) || width < MinClientSize || width > MaxClientSize ||
        height < MinClientSize || height > MaxClientSize)
        return false;
    // Written only after both numbers passed, so a bad height never leaves a new width behind.
    options.width = static_cast<uint16_t>(width);
    options.height = static_cast<uint16_t>(height);
    return true;
}

// `--name=on|off`, or the bare `--name` when `bare` is allowed (it means on). False when the
// argument is not this option at all; `problems` gets a line when it is, with a bad value.
bool ReadSwitch(std::string_view arg, std::string_view name, bool bare, std::optional<bool>& value,
                std::vector<std::string>& problems)
{
    if (arg.substr(0, name.size()) != name)
        return false;
    // What follows the name decides: "--vsync=on" leaves "=on", while "--vsyncs" leaves "s", which
    // is a different option, so the result is false and the caller tries the next name.
    const std::string_view rest = arg.substr(name.size());
    if (rest.empty() && bare)
        value = true;
    else if (rest == "=on")
        value = true;
    else if (rest == "=off")
        value = false;
    else if (rest.empty() || rest[0] == '=')
        problems.push_back("Invalid value in \"" + std::string(arg) + "\" (expected on or off); ignored.");
    else
        return false;
    return true;
}

bool ReadCount(std::string_view value, uint64_t& count)
{
    // Eighteen digits reach at most 999,999,999,999,999,999, well inside uint64_t, so the
    // multiplication below cannot wrap. Leading zeros count towards the limit.
    if (value.empty() || value.size() > 18)
        return false;
    uint64_t parsed = 0;
    for (char c : value)
    {
        if (c < '0' || c > '9')
            return false;
        parsed = parsed * 10 + static_cast<uint64_t>(c - '0');
    }
    // Zero is refused like any other bad text, with `count` left untouched; for `--frames` that
    // keeps 0 free to mean no limit.
    if (parsed == 0)
        return false;
    count = parsed;
    return true;
}
} // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& args, const char* logLevelVariable,
                                 std::vector<std::string>& problems)
{
    LaunchOptions options;
    // Read before the arguments so that a valid --log-level overwrites it.
    if (logLevelVariable != nullptr && *logLevelVariable != '\0')
        ReadLogLevel(logLevelVariable, "ENGINE_LOG_LEVEL", options, problems);
    for (const std::string& arg : args)
    {
        const std::string_view text(arg);
        if (text.substr(0, LogLevelOption.size()) == LogLevelOption)
        {
            // A bad value keeps the level read so far (ENGINE_LOG_LEVEL's, if it was valid).
            ReadLogLevel(text.substr(LogLevelOption.size()), "--log-level", options, problems);
        }
        else if (text.substr(0, FramesOption.size()) == FramesOption)
        {
            if (!ReadCount(text.substr(FramesOption.size()), options.frames))
                problems.push_back("Invalid frame count in \"" + arg +
                                   "\" (expected a whole number above 0); running until closed.");
        }
        else if (text.substr(0, RecordOption.size()) == RecordOption)
        {
            // The last use wins: a later `--record=` without a name clears an earlier path.
            options.recordPath = arg.substr(RecordOption.size());
            if (options.recordPath.empty())
                problems.push_back("--record= needs a file name; not recording.");
        }
        else if (text.substr(0, ReplayOption.size()) == ReplayOption)
        {
            options.replayPath = arg.substr(ReplayOption.size());
            if (options.replayPath.empty())
                problems.push_back("--replay= needs a file name; playing live.");
        }
        else if (text.substr(0, SizeOption.size()) == SizeOption)
        {
            if (!ReadSize(text.substr(SizeOption.size()), options))
                problems.push_back("Invalid window size in \"" + arg + "\" (expected WIDTHxHEIGHT, each from " +
                                   std::to_string(MinClientSize) + " to " + std::to_string(MaxClientSize) +
                                   "); using the game's.");
        }
        else if (text.substr(0, VolumeOption.size()) == VolumeOption)
        {
            if (!ReadVolume(text.substr(VolumeOption.size()), options.volume))
                problems.push_back("Invalid volume in \"" + arg + "\" (expected 0 to 100); using 100.");
        }
        else if (!ReadSwitch(text, "--resizable", false, options.resizable, problems) &&
                 !ReadSwitch(text, "--vsync", false, options.vsync, problems) &&
                 !ReadSwitch(text, "--fullscreen", true, options.fullscreen, problems))
        {
            problems.push_back("Unknown option \"" + arg + "\" ignored.");
        }
    }
    // Tested after the loop because the two can come in either order, and a later empty one may
    // have cleared its path.
    if (!options.recordPath.empty() && !options.replayPath.empty())
    {
        problems.push_back("--record and --replay cannot be used together; playing live without recording.");
        options.recordPath.clear();
        options.replayPath.clear();
    }
    return options;
}

WindowSettings LaunchOptions::WindowFor(WindowSettings game) const
{
    if (width && height)
    {
        game.width = *width;
        game.height = *height;
    }
    // A given option wins even when it is off: with the game's vsync true, --vsync=off holds false
    // and the result is false. Only an option that was not given keeps the game's value.
    game.resizable = resizable.value_or(game.resizable);
    game.vsync = vsync.value_or(game.vsync);
    game.fullscreen = fullscreen.value_or(game.fullscreen);
    return game;
}

namespace
{
LaunchOptions& Active()
{
    // Built on the first call, so even code running during static initialisation gets a
    // constructed object with the defaults.
    static LaunchOptions options;
    return options;
}
} // namespace

const LaunchOptions& ActiveLaunchOptions()
{
    return Active();
}

void SetActiveLaunchOptions(const LaunchOptions& options)
{
    // Assigns into the same object, so references handed out earlier show the new values.
    Active() = options;
}
