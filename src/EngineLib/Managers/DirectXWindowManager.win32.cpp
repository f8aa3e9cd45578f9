#include "Managers/DirectXWindowManager.h"

#include "Core/Console.h"
#include "DirectXFiles/d3dUtil.win32.h"
#include "Managers/DeviceObjects.win32.h"
#include "Managers/WindowInformation.h"
#include "Platform/Platform.h"

// The Direct3D 12 backend: the window, and the steps of the shared sequences as Direct3D calls on
// the device objects.

namespace
{
// Message boxes block until someone clicks: only when someone can.
void ReportWindowFailure(const wchar_t* text, const char* line)
{
    if (Platform::IsInteractive())
        ::MessageBoxW(nullptr, text, nullptr, MB_OK);
    else
        Console::Err(line);
}

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DirectXWindowManager::WindowProcedure(window, message, wParam, lParam);
}
} // namespace

bool DirectXWindowManager::OpenMainWindow()
{
    WindowInformation& window = *m_WindowInformationPtr;
    const HINSTANCE instance = static_cast<HINSTANCE>(m_AppInstance);
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));     // IDI_APPLICATION
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = L"MainWnd";

    // The class outlives an Uninit: a later Init reuses it.
    if (::RegisterClassW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        ReportWindowFailure(L"RegisterClass Failed.", "RegisterClass Failed.\n");
        return false;
    }

    RECT bounds = {0, 0, window.width, window.height};
    ::AdjustWindowRect(&bounds, WS_OVERLAPPEDWINDOW, FALSE);
    const int outerWidth = bounds.right - bounds.left;
    const int outerHeight = bounds.bottom - bounds.top;

    window.hwnd =
        ::CreateWindowExW(0, L"MainWnd", window.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                          outerWidth, outerHeight, nullptr, nullptr, instance, nullptr);
    if (window.hwnd == nullptr)
    {
        ReportWindowFailure(L"CreateWindow Failed.", "CreateWindow Failed.\n");
        return false;
    }

    ::ShowWindow(static_cast<HWND>(window.hwnd), SW_SHOW);
    ::UpdateWindow(static_cast<HWND>(window.hwnd));
    return true;
}

void DirectXWindowManager::CreateDeviceObjects()
{
    if (m_Gpu == nullptr)
        m_Gpu = new DeviceObjects(m_CurrentFence, m_CurrentBackBuffer);
    m_Gpu->EnableDebugLayer();
    m_Gpu->CreateFactoryAndDevice();
    m_Gpu->CreateCommandObjects();
    m_Gpu->CreateSwapChain();
    m_Gpu->CreateRtvAndDsvDescriptorHeaps();
}

bool DirectXWindowManager::HasSwapChain() const
{
    return m_Gpu != nullptr && m_Gpu->m_SwapChain != nullptr;
}

bool DirectXWindowManager::HasCommandAllocator() const
{
    return m_Gpu != nullptr && m_Gpu->m_DirectCmdListAlloc != nullptr;
}

bool DirectXWindowManager::HasBackBuffers() const
{
    return m_Gpu != nullptr && m_Gpu->GetCurrentBackBuffer() != nullptr;
}

bool DirectXWindowManager::HasCbvHeap() const
{
    return m_Gpu != nullptr && m_Gpu->m_CbvHeap != nullptr;
}

void DirectXWindowManager::OpenCommandList()
{
    m_Gpu->ResetCommandList();
}

void DirectXWindowManager::SubmitCommandList()
{
    m_Gpu->CloseAndExecuteCommandList();
}

void DirectXWindowManager::RecreateSizeDependentBuffers()
{
    m_Gpu->RecreateSizeDependentBuffers();
}

void DirectXWindowManager::SignalAndWait()
{
    // A start-up that failed half-way has no queue or fence to wait on.
    if (m_Gpu != nullptr && m_Gpu->m_CommandQueue != nullptr && m_Gpu->m_Fence != nullptr)
        m_Gpu->SignalAndWait();
}

void DirectXWindowManager::CreateCbvHeap(uint32_t descriptorCount)
{
    m_Gpu->BuildCbvHeap(descriptorCount);
}

void DirectXWindowManager::BuildRootSig()
{
    m_Gpu->BuildRootSig();
}

void DirectXWindowManager::CompileShadersAndLayout()
{
    m_Gpu->CompileShadersAndLayout();
}

void DirectXWindowManager::BuildPipelineState()
{
    m_Gpu->BuildPipelineState();
}

void DirectXWindowManager::BeginFrame()
{
    const D3D12_VIEWPORT viewport = {m_Viewport.TopLeftX, m_Viewport.TopLeftY, m_Viewport.Width,
                                     m_Viewport.Height,   m_Viewport.MinDepth, m_Viewport.MaxDepth};
    const D3D12_RECT scissorRect = {m_ScissorRect.left, m_ScissorRect.top, m_ScissorRect.right,
                                    m_ScissorRect.bottom};
    m_Gpu->BeginFrame(viewport, scissorRect);
}

void DirectXWindowManager::BindPipeline()
{
    m_Gpu->BindPipeline();
}

void DirectXWindowManager::DrawItem(const RenderItem& item, uint64_t constantsAddress)
{
    m_Gpu->DrawItem(item, constantsAddress);
}

void DirectXWindowManager::EndFrame()
{
    m_Gpu->EndFrame();
}

void DirectXWindowManager::ReleaseDeviceObjects()
{
    delete m_Gpu;
    m_Gpu = nullptr;
}

bool DirectXWindowManager::CompileReplacementShaders(std::string& reason)
{
    return m_Gpu->CompileReplacementShaders(reason);
}

bool DirectXWindowManager::BuildReplacementPipeline(std::string& reason)
{
    return m_Gpu->BuildReplacementPipeline(reason);
}

void DirectXWindowManager::SwapInReplacementPipeline()
{
    m_Gpu->SwapInReplacementPipeline();
}

void DirectXWindowManager::DiscardReplacementPipeline()
{
    m_Gpu->DiscardReplacement();
}
