/*
 * Builds failure messages with their source position and queues them on the error console.
 * InitFailure, AllocationFailure and DestructionCheck then return to the caller. AssertionFailure
 * continues into RuntimeCheckFailure, which runs the registered last action, forces the pending
 * text out and aborts the process.
 */
#include "Core/Report.h"

#include "Core/Console.h"
#include "Platform/Platform.h"

#include <string>

namespace Report
{
void InitFailure(const char* file, int line, const char* function)
{
    Console::Err(std::string("[INIT ERROR] Failed to assign pointer at ") + file + ":" + std::to_string(line) +
                 " in " + function + "\n");
}

void AllocationFailure(const char* expression, const char* file, int line, const char* function)
{
    Console::Err(std::string("Failed to allocate memory for ") + expression + "at " + file + ":" +
                 std::to_string(line) + " in " + function + "\n");
}

void DestructionCheck(const char* file, int line, const char* function)
{
    Console::Err(std::string("Object not properly uninitialized before destruction! Break at: ") + file + ":" +
                 std::to_string(line) + " in " + function + "\n");
}

void AssertionFailure(const char* file, int line, const char* function, const char* message,
                      const char* expression)
{
    Console::Err(std::string("ASSERT was triggered at: ") + file + ":" + std::to_string(line) + " in " +
                 function + " msg" + message + "\n");
    // Adds a second line with the failed expression, then takes the path that ends the process.
    RuntimeCheckFailure(file, line, expression);
}

namespace
{
// Holds a single action: a later SetLastAction replaces it, and null means there is none.
void (*g_LastAction)() = nullptr;
} // namespace

void SetLastAction(void (*action)())
{
    g_LastAction = action;
}

void RuntimeCheckFailure(const char* file, int line, const char* expression)
{
    Console::Err(std::string("Assertion failed: ") + expression + ", file " + file + ", line " +
                 std::to_string(line) + "\n");
    // Taken first: a check failing inside the action itself must not run it again.
    if (void (*action)() = g_LastAction)
    {
        g_LastAction = nullptr;
        action();
    }
    // Comes after the action so that lines it logs are written too. A plain Flush would write
    // nothing while capture is on.
    Console::FlushForced();
    Platform::AbortProcess();
}
} // namespace Report
