#pragma once

// The engine's standard report lines. Each macro passes the call site's file and line; the
// function name is given explicitly so the text does not depend on the compiler.

namespace Report
{
void InitFailure(const char* file, int line, const char* function);
void AllocationFailure(const char* expression, const char* file, int line, const char* function);
void DestructionCheck(const char* file, int line, const char* function);
// Writes the assertion report, flushes every pending line and ends the process.
[[noreturn]] void AssertionFailure(const char* file, int line, const char* function, const char* message,
                                   const char* expression);
// Ends the process after a failed runtime check that has no report line of its own.
[[noreturn]] void RuntimeCheckFailure(const char* file, int line, const char* expression);
// Runs once right before a failed check ends the process (a recording is completed there).
void SetLastAction(void (*action)());
} // namespace Report

#define ENGINE_REPORT_INIT_FAILURE(function) ::Report::InitFailure(__FILE__, __LINE__, function)
#define ENGINE_REPORT_ALLOCATION_FAILURE(expression, function)                                              \
    ::Report::AllocationFailure(expression, __FILE__, __LINE__, function)
#define ENGINE_DESTRUCTION_CHECK(flag, function)                                                            \
    do                                                                                                      \
    {                                                                                                       \
        if (flag)                                                                                           \
            ::Report::DestructionCheck(__FILE__, __LINE__, function);                                       \
    } while (0)
// Checked in every build: a failed engine assertion always ends the process.
#define ENGINE_ASSERT(condition, function, message)                                                         \
    do                                                                                                      \
    {                                                                                                       \
        if (!(condition))                                                                                   \
            ::Report::AssertionFailure(__FILE__, __LINE__, function, message, "false && \"" message "\"");  \
    } while (0)
#define ENGINE_CHECK(condition)                                                                             \
    do                                                                                                      \
    {                                                                                                       \
        if (!(condition))                                                                                   \
            ::Report::RuntimeCheckFailure(__FILE__, __LINE__, #condition);                                  \
    } while (0)
