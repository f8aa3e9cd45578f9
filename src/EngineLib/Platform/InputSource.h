#pragma once

#include "Platform/Platform.h"

#include <cstdint>

// A source for the platform reads that drive the world, installed with Platform::SetInputSource:
// a recorder passes the live values through and keeps them, a replayer hands back recorded ones.
class InputSource
{
public:
    virtual ~InputSource() = default;

    virtual int64_t QueryPerformanceCounter() = 0;
    virtual int64_t QueryPerformanceFrequency() = 0;
    virtual int16_t GetAsyncKeyState(int virtualKey) = 0;
    virtual bool GetCursorPos(Point& position) = 0;
    virtual bool SetCursorPos(int x, int y) = 0;
    virtual bool ClientToScreen(WindowHandle window, Point& point) = 0;
};
