/*
 * Turns the log level variable and the command line into LaunchOptions, adding a message to
 * problems for input it can't use instead of stopping. The variable is read first and the
 * arguments after it in order, so the command line has the last word on the log level.
 */
#include "Core/LaunchOptions.h"

#include <string_view>

namespace
{
constexpr std::string_view LogLevelOption = "--log-level=";
constexpr std::string_view FramesOption = "--frames=";

void ReadLogLevel(std::string_view value, const std::string& origin, LaunchOptions& options,
                  std::vector<std::string>& problems)
{
    // A failed parse leaves the level untouched, so the message names the level really in force.
    if (!Log::ParseLevel(value, options.logLevel))
        problems.push_back("Unknown log level \"" + std::string(value) + "\" in " + origin +
                           " (valid: debug, info, warning, error); using " +
                           Log::LevelName(options.logLevel) + ".");
}

bool ReadCount(std::string_view value, uint64_t& count)
{
    // Eighteen digits stay below 10^18, which fits in uint64_t, so the loop below can't overflow.
    if (value.empty() || value.size() > 18)
        return false;
    uint64_t parsed = 0;
    for (char c : value)
    {
        if (c < '0' || c > '9')
            return false;
        // "120" builds up as 1, 12, 120.
        parsed = parsed * 10 + static_cast<uint64_t>(c - '0');
    }
    // Refuses "0" and "000" alike; count is written only once the whole text has passed.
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
    if (logLevelVariable != nullptr && *logLevelVariable != '\0')
        ReadLogLevel(logLevelVariable, "ENGINE_LOG_LEVEL", options, problems);
    for (const std::string& arg : args)
    {
        const std::string_view text(arg);
        // substr clips to the text's length, so an argument shorter than the prefix simply
        // compares unequal.
        if (text.substr(0, LogLevelOption.size()) == LogLevelOption)
        {
            // Resetting first makes an unknown name fall back to debug rather than to an earlier
            // choice: with the variable at error, --log-level=loud gives debug.
            options.logLevel = LogLevel::Debug;
            ReadLogLevel(text.substr(LogLevelOption.size()), "--log-level", options, problems);
        }
        else if (text.substr(0, FramesOption.size()) == FramesOption)
        {
            if (!ReadCount(text.substr(FramesOption.size()), options.frames))
                problems.push_back("Invalid frame count in \"" + arg +
                                   "\" (expected a whole number above 0); running until closed.");
        }
        else
        {
            problems.push_back("Unknown option \"" + arg + "\" ignored.");
        }
    }
    return options;
}
