/*
 * Converts log levels to names and back through one shared table.
 */
#include "Core/Log.h"

namespace
{
// Indexed by the LogLevel value, so the order must follow the enum.
constexpr const char* LevelNames[] = {"debug", "info", "warning", "error"};
}

namespace Log
{
const char* LevelName(LogLevel level)
{
    return LevelNames[static_cast<uint8_t>(level)];
}

bool ParseLevel(std::string_view name, LogLevel& level)
{
    for (uint8_t i = 0; i < 4; ++i)
    {
        if (name == LevelNames[i])
        {
            level = static_cast<LogLevel>(i);
            return true;
        }
    }
    return false;
}
} // namespace Log
