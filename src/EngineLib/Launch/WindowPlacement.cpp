#include "Launch/WindowPlacement.h"

#include <algorithm>

namespace
{
int64_t Overlap(const ScreenRect& a, const ScreenRect& b)
{
    const int64_t w = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const int64_t h = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    return w * h;
}

// Pushes [begin, begin + size) into [areaBegin, areaEnd); a window larger than the area keeps its
// top or left edge on screen.
int32_t Clamp(int32_t begin, int32_t size, int32_t areaBegin, int32_t areaEnd)
{
    return std::max(areaBegin, std::min(begin, areaEnd - size));
}

ScreenRect At(int32_t x, int32_t y, int32_t width, int32_t height, const ScreenRect& area)
{
    x = Clamp(x, width, area.left, area.right);
    y = Clamp(y, height, area.top, area.bottom);
    return {x, y, x + width, y + height};
}

// The window at the given size beside `keepClear`: right, below, left, above.
ScreenRect Beside(int side, const ScreenRect& keepClear, int32_t width, int32_t height,
                  const ScreenRect& area)
{
    switch (side)
    {
    case 0:
        return At(keepClear.right, keepClear.top, width, height, area);
    case 1:
        return At(keepClear.left, keepClear.bottom, width, height, area);
    case 2:
        return At(keepClear.left - width, keepClear.top, width, height, area);
    default:
        return At(keepClear.left, keepClear.top - height, width, height, area);
    }
}

// The free band of `area` on that side of `keepClear`.
ScreenRect Band(int side, const ScreenRect& keepClear, const ScreenRect& area)
{
    switch (side)
    {
    case 0:
        return {std::max(keepClear.right, area.left), area.top, area.right, area.bottom};
    case 1:
        return {area.left, std::max(keepClear.bottom, area.top), area.right, area.bottom};
    case 2:
        return {area.left, area.top, std::min(keepClear.left, area.right), area.bottom};
    default:
        return {area.left, area.top, area.right, std::min(keepClear.top, area.bottom)};
    }
}
} // namespace

ScreenRect PlaceBeside(const ScreenRect& keepClear, int32_t width, int32_t height, const ScreenRect& area,
                       int32_t minWidth, int32_t minHeight)
{
    constexpr int Sides = 4;
    for (int side = 0; side < Sides; ++side)
    {
        const ScreenRect whole = Beside(side, keepClear, width, height, area);
        if (Overlap(whole, keepClear) == 0)
            return whole;
    }

    ScreenRect best{};
    int64_t bestSize = 0;
    for (int side = 0; side < Sides; ++side)
    {
        const ScreenRect band = Band(side, keepClear, area);
        const int32_t w = std::min(width, band.Width());
        const int32_t h = std::min(height, band.Height());
        if (w < std::min(minWidth, width) || h < std::min(minHeight, height) || int64_t{w} * h <= bestSize)
            continue;
        best = Beside(side, keepClear, w, h, area);
        bestSize = int64_t{w} * h;
    }
    if (bestSize > 0)
        return best;

    int64_t bestOverlap = -1;
    for (int side = 0; side < Sides; ++side)
    {
        const ScreenRect whole = Beside(side, keepClear, width, height, area);
        const int64_t overlap = Overlap(whole, keepClear);
        if (bestOverlap < 0 || overlap < bestOverlap)
        {
            best = whole;
            bestOverlap = overlap;
        }
    }
    return best;
}

bool IsMovableConsoleWindow(WindowHandle console)
{
    if (console == nullptr || !Platform::IsWindowVisible(console))
        return false;
    // Windows' own console host reports the console's process as its window's.
    if (Platform::GetWindowProcessId(console) == Platform::GetCurrentProcessId())
        return true;
    // Wine's console host keeps its window, a real one on screen; the pseudo-window of a console
    // that Windows Terminal hosts has no area.
    ScreenRect bounds;
    return Platform::GetWindowRect(console, bounds) && bounds.Width() > 0 && bounds.Height() > 0;
}

void PlaceConsoleBeside(WindowHandle game)
{
    const WindowHandle console = Platform::GetConsoleWindow();
    if (game == nullptr || !IsMovableConsoleWindow(console))
        return;
    ScreenRect gameRect, consoleRect, work;
    if (!Platform::GetWindowRect(game, gameRect) || !Platform::GetWindowRect(console, consoleRect) ||
        !Platform::GetWorkArea(game, work))
        return;
    // A console narrower than about 30 columns or shorter than about 8 lines is no use.
    const ScreenRect place = PlaceBeside(gameRect, consoleRect.Width(), consoleRect.Height(), work, 240, 120);
    Platform::PlaceWindowBehind(console, game, place);
    // The console was shown last, so a window manager gave it the focus and put it on top; it may
    // refuse a plain activation request, but it treats a window shown again as new.
    Platform::ShowWindow(game, false);
    Platform::ShowWindow(game, true);
    Platform::SetForegroundWindow(game);
}
