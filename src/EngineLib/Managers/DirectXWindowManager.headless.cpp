#include "Managers/DirectXWindowManager.h"

#include "Launch/WindowInformation.h"
#include "Platform/Platform.h"

// Headless backend: no window (and no GPU, DeviceObjects.headless.cpp).

namespace
{
// Stand-in for the handle: non-null, unique, never dereferenced.
char FakeWindow;
} // namespace

bool DirectXWindowManager::OpenMainWindow()
{
    WindowInformation& window = *m_WindowInformationPtr;
    window.hwnd = &FakeWindow;
    Platform::ShowWindow(window.hwnd, true);
    // What the first size message of a shown window does.
    window.SetSize(window.width, window.height);
    return true;
}
