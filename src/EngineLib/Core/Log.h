#pragma once

// Stand-in until the log levels land on main: the same names.

#include <cstdint>

enum class LogLevel : uint8_t
{
    Debug,
    Info,
    Warning,
    Error,
};

namespace Log
{
inline LogLevel GetLevel()
{
    return LogLevel::Debug;
}

inline const char* LevelName(LogLevel level)
{
    static const char* const names[] = {"debug", "info", "warning", "error"};
    return names[static_cast<size_t>(level)];
}
} // namespace Log
