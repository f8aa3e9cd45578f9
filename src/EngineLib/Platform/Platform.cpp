#include "Platform/Platform.h"

#include "Session/InputSource.h"

namespace
{
InputSource* g_Source = nullptr;
} // namespace

namespace Platform
{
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
