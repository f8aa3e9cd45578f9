#pragma once

#include "Core/Console.h"

#include <cstdint>
#include <string_view>

// Severity of an output line. The program writes every line at `Debug` (the default); a higher
// level drops the lines below it before they are formatted.
enum class LogLevel : uint8_t
{
    Debug,
    Info,
    Warning,
    Error,
};

namespace Log
{
namespace Detail
{
inline LogLevel g_Level = LogLevel::Debug;
} // namespace Detail

inline LogLevel GetLevel()
{
    return Detail::g_Level;
}
inline void SetLevel(LogLevel level)
{
    Detail::g_Level = level;
}
inline bool IsEnabled(LogLevel level)
{
    return level >= Detail::g_Level;
}

// "debug", "info", "warning", "error".
const char* LevelName(LogLevel level);
// Accepts exactly the names LevelName gives; false (and `level` untouched) for anything else.
bool ParseLevel(std::string_view name, LogLevel& level);
} // namespace Log

// The text argument is evaluated only when the level is enabled: below it no string is built.
#define ENGINE_LOG_OUT(level, text)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (::Log::IsEnabled(level))                                                                         \
            ::Console::Out(text);                                                                            \
    } while (0)
#define ENGINE_LOG_ERR(level, text)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (::Log::IsEnabled(level))                                                                         \
            ::Console::Err(text);                                                                            \
    } while (0)
