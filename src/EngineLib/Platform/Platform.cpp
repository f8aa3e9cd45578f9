/*
 * Sends each clock, key and cursor call to the installed InputSource, or to Platform::Live while
 * none is installed, deciding anew at each call. It also holds the set of keys pressed since the
 * last ForgetKeyPresses, which both backends' Live::GetAsyncKeyState consult through
 * WasKeyPressed.
 */
#include "Platform/Platform.h"

#include "Platform/InputSource.h"

#include <bitset>

namespace
{
// Not owned: nothing here deletes it, so the source must outlive its installation.
InputSource* g_Source = nullptr;
std::bitset<256> g_KeysPressed;
} // namespace

namespace Platform
{
void NoteKeyPressed(int virtualKey)
{
    // Codes outside 0 to 255 are dropped, since bitset::set throws std::out_of_range for them.
    if (virtualKey >= 0 && virtualKey < 256)
        g_KeysPressed.set(static_cast<size_t>(virtualKey));
}

void ForgetKeyPresses()
{
    g_KeysPressed.reset();
}

bool WasKeyPressed(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < 256 && g_KeysPressed.test(static_cast<size_t>(virtualKey));
}

void SetInputSource(InputSource* source)
{
    g_Source = source;
}

int64_t QueryPerformanceCounter()
{
    return g_Source != nullptr ? g_Source->QueryPerformanceCounter() : Live::QueryPerformanceCounter();
}

int64_t QueryPerformanceFrequency()
{
    return g_Source != nullptr ? g_Source->QueryPerformanceFrequency() : Live::QueryPerformanceFrequency();
}

int16_t GetAsyncKeyState(int virtualKey)
{
    return g_Source != nullptr ? g_Source->GetAsyncKeyState(virtualKey) : Live::GetAsyncKeyState(virtualKey);
}

bool GetCursorPos(Point& position)
{
    return g_Source != nullptr ? g_Source->GetCursorPos(position) : Live::GetCursorPos(position);
}

bool SetCursorPos(int x, int y)
{
    return g_Source != nullptr ? g_Source->SetCursorPos(x, y) : Live::SetCursorPos(x, y);
}

bool ClientToScreen(WindowHandle window, Point& point)
{
    return g_Source != nullptr ? g_Source->ClientToScreen(window, point)
                               : Live::ClientToScreen(window, point);
}
} // namespace Platform
