/*
 * Holds the current callback owner and the list of ended ones in file-wide state, which
 * SetCurrent, End and ForgetEnded change.
 */
#include "Systems/CallbackOwners.h"

#include <algorithm>
#include <vector>

namespace
{
const void* g_Current = nullptr;
std::vector<const void*> g_Ended;
void (*g_DropCallbacksOf)(const void*) = nullptr;
} // namespace

const void* CallbackOwners::Current()
{
    return g_Current;
}

const void* CallbackOwners::SetCurrent(const void* owner)
{
    const void* previous = g_Current;
    g_Current = owner;
    return previous;
}

void CallbackOwners::End(const void* owner)
{
    // Null is the current owner while none is set; recording it would make IsEnded true for
    // callbacks registered then.
    if (owner == nullptr)
        return;
    if (g_DropCallbacksOf != nullptr)
        g_DropCallbacksOf(owner);
    g_Ended.push_back(owner);
}

bool CallbackOwners::IsEnded(const void* owner)
{
    return std::find(g_Ended.begin(), g_Ended.end(), owner) != g_Ended.end();
}

void CallbackOwners::ForgetEnded()
{
    g_Ended.clear();
}

void CallbackOwners::SetEndHandler(void (*dropCallbacksOf)(const void* owner))
{
    g_DropCallbacksOf = dropCallbacksOf;
}
