/*
 * Turns the environment's log level and the command-line arguments into one LaunchOptions value.
 * The variable is read first and the arguments after it in order, so a later log level replaces an
 * earlier one. Bad input does not stop the parsing: ParseLaunchOptions adds a sentence to problems
 * and goes on to the next argument, and the caller decides where those sentences are shown.
 */
#include "App/LaunchOptions.h"

#include <string_view>

namespace
{
constexpr std::string_view LogLevelOption = "--log-level=";
constexpr std::string_view FramesOption = "--frames=";
constexpr std::string_view RecordOption = "--record=";
constexpr std::string_view ReplayOption = "--replay=";

void ReadLogLevel(std::string_view value, const std::string& origin, LaunchOptions& options,
                  std::vector<std::string>& problems)
{
    // The message is built after the attempt, so the level it names is the one in force once this
    // value has been refused.
    if (!Log::ParseLevel(value, options.logLevel))
        problems.push_back("Unknown log level \"" + std::string(value) + "\" in " + origin +
                           " (valid: debug, info, warning, error); using " +
                           Log::LevelName(options.logLevel) + ".");
}

bool ReadCount(std::string_view value, uint64_t& count)
{
    // Eighteen digits at most, leading zeros included: the largest, 999,999,999,999,999,999, fits
    // in 64 bits, so the sum below cannot wrap.
    if (value.empty() || value.size() > 18)
        return false;
    uint64_t parsed = 0;
    for (char c : value)
    {
        if (c < '0' || c > '9')
            return false;
        parsed = parsed * 10 + static_cast<uint64_t>(c - '0');
    }
    if (parsed == 0)
        return false;
    // Written only once the whole text has passed, so a refused value leaves the caller's count
    // untouched.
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
        // substr stops at the end of the text, so an argument shorter than the option's name
        // simply compares unequal.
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
        else
        {
            problems.push_back("Unknown option \"" + arg + "\" ignored.");
        }
    }
    // Judged after the loop, on the final paths: the order of the two options does not matter.
    if (!options.recordPath.empty() && !options.replayPath.empty())
    {
        problems.push_back("--record and --replay cannot be used together; playing live without recording.");
        options.recordPath.clear();
        options.replayPath.clear();
    }
    return options;
}
