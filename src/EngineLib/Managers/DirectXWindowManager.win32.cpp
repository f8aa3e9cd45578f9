#include "Managers/DirectXWindowManager.h"

#include "Core/Console.h"
#include "Core/Report.h"
#include "DXEncaps/DXGeometry.h"
#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"
#include "DirectXFiles/UploadBuffer.h"
#include "DirectXFiles/d3dUtil.win32.h"
#include "Managers/WindowInformation.h"
#include "Platform/Platform.h"

#include <cstring>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;
using d3dUtil::ReleaseAndClear;

// A checked call's source text is its logged call text: where that text has a space after "(",
// the line break that makes it is kept out of clang-format.

namespace
{
// Closes an event handle however the scope is left.
struct EventHandleCloser
{
    HANDLE handle;
    ~EventHandleCloser()
    {
        if (handle != nullptr)
            ::CloseHandle(handle);
    }
};

// DirectX-Headers under MinGW return these structs through an out-parameter.
D3D12_CPU_DESCRIPTOR_HANDLE CpuHeapStart(ID3D12DescriptorHeap* heap)
{
    D3D12_CPU_DESCRIPTOR_HANDLE handle;
    heap->GetCPUDescriptorHandleForHeapStart(&handle);
    return handle;
}

const float LightSteelBlue[4] = {0.690196097f, 0.768627524f, 0.870588303f, 1.0f};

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

// The Direct3D 12 objects of the window manager and the steps that make checked calls on them.
// The manager's class-wide device, command list and window record, and its fence and back-buffer
// counters, are reached through references of the same names, so each call reads (and reports)
// as the plain call it is.
struct DeviceObjects
{
    DeviceObjects(uint64_t& currentFence, int32_t& currentBackBuffer)
        : m_CurrentFence(currentFence), m_CurrentBackBuffer(currentBackBuffer)
    {
    }
    ~DeviceObjects() { Release(); }
    DeviceObjects(const DeviceObjects&) = delete;
    DeviceObjects& operator=(const DeviceObjects&) = delete;

    static constexpr int SwapChainBufferCount = DirectXWindowManager::SwapChainBufferCount;

    ID3D12Device*& m_Device = DirectXWindowManager::m_Device;
    ID3D12GraphicsCommandList*& m_CommandList = DirectXWindowManager::m_CommandList;
    WindowInformation*& m_WindowInformationPtr = DirectXWindowManager::m_WindowInformationPtr;
    uint64_t& m_CurrentFence;
    int32_t& m_CurrentBackBuffer;

    IDXGIFactory4* m_Factory = nullptr;
    ID3D12Fence* m_Fence = nullptr;
    IDXGISwapChain* m_SwapChain = nullptr;
    ID3D12Resource* m_SwapChainBuffer[SwapChainBufferCount] = {};
    ID3D12Resource* m_DepthStencilBuffer = nullptr;
    D3D12_VIEWPORT m_Viewport{};
    D3D12_RECT m_ScissorRect{};
    ID3D12CommandQueue* m_CommandQueue = nullptr;
    ID3D12CommandAllocator* m_DirectCmdListAlloc = nullptr;
    UINT m_RtvDescriptorSize = 0;
    ID3D12DescriptorHeap* m_RtvHeap = nullptr;
    ID3D12DescriptorHeap* m_DsvHeap = nullptr;
    DXGI_FORMAT m_BackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    DXGI_FORMAT m_DepthStencilFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
    ID3DBlob* m_VsByteCode = nullptr;
    ID3DBlob* m_PsByteCode = nullptr;
    std::vector<D3D12_INPUT_ELEMENT_DESC> m_InputLayout;
    ID3D12PipelineState* m_PSO = nullptr;
    ID3D12RootSignature* m_RootSignature = nullptr;
    ID3D12DescriptorHeap* m_CbvHeap = nullptr;

    ID3D12Resource* GetCurrentBackBuffer() const { return m_SwapChainBuffer[m_CurrentBackBuffer]; }

    D3D12_CPU_DESCRIPTOR_HANDLE GetCurrentBackBufferView() const
    {
        return CD3DX12_CPU_DESCRIPTOR_HANDLE(CpuHeapStart(m_RtvHeap), m_CurrentBackBuffer,
                                             m_RtvDescriptorSize);
    }

    D3D12_CPU_DESCRIPTOR_HANDLE GetDepthStencilView() const { return CpuHeapStart(m_DsvHeap); }

    void EnableDebugLayer()
    {
        // Absent on machines without the graphics tools (and under Wine): not a reason to stop.
        ID3D12Debug* debugController = nullptr;
        const HRESULT result = ::D3D12GetDebugInterface(IID_PPV_ARGS(&debugController));
        if (SUCCEEDED(result) && debugController != nullptr)
        {
            debugController->EnableDebugLayer();
            debugController->Release();
            return;
        }
        Console::Err("[WARNING] D3D12GetDebugInterface failed (" +
                     std::to_string(static_cast<int32_t>(result)) +
                     "): running without the Direct3D 12 debug layer.\n");
    }

    void CreateFactoryAndDevice()
    {
        CHECK_D3D(CreateDXGIFactory1(IID_PPV_ARGS(&m_Factory)));

        // Feature level 12_2 first; below it, 11_0 is all the pipeline needs, so any hardware
        // adapter is preferred to the software one.
        HRESULT hardwareResult =
            ::D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_12_2, IID_PPV_ARGS(&m_Device));
        if (FAILED(hardwareResult))
            hardwareResult = ::D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&m_Device));
        if (FAILED(hardwareResult))
        {
            IDXGIAdapter* pWarpAdapter = nullptr;
            ID3D12Device* device = nullptr;
            try
            {
                CHECK_D3D(m_Factory->EnumWarpAdapter(IID_PPV_ARGS(&pWarpAdapter)));
                // clang-format off
                CHECK_D3D(D3D12CreateDevice(
                    pWarpAdapter, D3D_FEATURE_LEVEL_11_1, IID_PPV_ARGS(&device)));
                // clang-format on
            }
            catch (...)
            {
                ReleaseAndClear(pWarpAdapter);
                throw;
            }
            ReleaseAndClear(pWarpAdapter);
            m_Device = device;
        }

        CHECK_D3D(m_Device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&m_Fence)));
        m_RtvDescriptorSize = m_Device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    }

    void CreateCommandObjects()
    {
        D3D12_COMMAND_QUEUE_DESC queueDesc = {};
        queueDesc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
        queueDesc.Flags = D3D12_COMMAND_QUEUE_FLAG_NONE;
        queueDesc.Priority = 0;
        queueDesc.NodeMask = 0;
        // clang-format off
        CHECK_D3D(m_Device->CreateCommandQueue(
            &queueDesc, IID_PPV_ARGS(&m_CommandQueue)));
        // clang-format on

        // clang-format off
        CHECK_D3D(m_Device->CreateCommandAllocator(
            D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&m_DirectCmdListAlloc)));
        // clang-format on

        // clang-format off
        CHECK_D3D(m_Device->CreateCommandList(
            0, D3D12_COMMAND_LIST_TYPE_DIRECT, m_DirectCmdListAlloc, nullptr, IID_PPV_ARGS(&m_CommandList)));
        // clang-format on

        // Closed, so every user starts with a Reset.
        m_CommandList->Close();
    }

    void CreateSwapChain()
    {
        ReleaseAndClear(m_SwapChain);

        DXGI_SWAP_CHAIN_DESC sd = {};
        sd.BufferDesc.Width = m_WindowInformationPtr->width;
        sd.BufferDesc.Height = m_WindowInformationPtr->height;
        sd.BufferDesc.RefreshRate.Numerator = 60;
        sd.BufferDesc.RefreshRate.Denominator = 1;
        sd.BufferDesc.Format = m_BackBufferFormat;
        sd.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
        sd.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
        sd.SampleDesc.Count = 1;
        sd.SampleDesc.Quality = 0;
        sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        sd.BufferCount = SwapChainBufferCount;
        sd.OutputWindow = static_cast<HWND>(m_WindowInformationPtr->hwnd);
        sd.Windowed = TRUE;
        sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        sd.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
        CHECK_D3D(m_Factory->CreateSwapChain(m_CommandQueue, &sd, &m_SwapChain));
    }

    void CreateRtvAndDsvDescriptorHeaps()
    {
        D3D12_DESCRIPTOR_HEAP_DESC rtvHeapDesc = {};
        rtvHeapDesc.NumDescriptors = SwapChainBufferCount;
        rtvHeapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
        rtvHeapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
        rtvHeapDesc.NodeMask = 0;
        CHECK_D3D(m_Device->CreateDescriptorHeap(&rtvHeapDesc, IID_PPV_ARGS(&m_RtvHeap)));

        D3D12_DESCRIPTOR_HEAP_DESC dsvHeapDesc = {};
        dsvHeapDesc.NumDescriptors = 1;
        dsvHeapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_DSV;
        dsvHeapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
        dsvHeapDesc.NodeMask = 0;
        CHECK_D3D(m_Device->CreateDescriptorHeap(&dsvHeapDesc, IID_PPV_ARGS(&m_DsvHeap)));
    }

    void ResetCommandList() { CHECK_D3D(m_CommandList->Reset(m_DirectCmdListAlloc, nullptr)); }

    void CloseAndExecuteCommandList()
    {
        CHECK_D3D(m_CommandList->Close());
        ID3D12CommandList* commandLists[] = {m_CommandList};
        m_CommandQueue->ExecuteCommandLists(1, commandLists);
    }

    // Back buffers, their views and the depth-stencil buffer at the window's client size; records
    // and submits the depth buffer's first transition (the caller waits for it).
    void RecreateSizeDependentBuffers()
    {
        ResetCommandList();

        for (ID3D12Resource*& buffer : m_SwapChainBuffer)
            ReleaseAndClear(buffer);
        ReleaseAndClear(m_DepthStencilBuffer);

        // clang-format off
        CHECK_D3D(m_SwapChain->ResizeBuffers(
            SwapChainBufferCount, m_WindowInformationPtr->width, m_WindowInformationPtr->height, m_BackBufferFormat, DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH));
        // clang-format on

        m_CurrentBackBuffer = 0;

        CD3DX12_CPU_DESCRIPTOR_HANDLE rtvHeapHandle(CpuHeapStart(m_RtvHeap));
        for (UINT i = 0; i < SwapChainBufferCount; i++)
        {
            CHECK_D3D(m_SwapChain->GetBuffer(i, IID_PPV_ARGS(&m_SwapChainBuffer[i])));
            m_Device->CreateRenderTargetView(m_SwapChainBuffer[i], nullptr, rtvHeapHandle);
            rtvHeapHandle.Offset(1, m_RtvDescriptorSize);
        }

        D3D12_RESOURCE_DESC depthStencilDesc = {};
        depthStencilDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        depthStencilDesc.Alignment = 0;
        depthStencilDesc.Width = m_WindowInformationPtr->width;
        depthStencilDesc.Height = m_WindowInformationPtr->height;
        depthStencilDesc.DepthOrArraySize = 1;
        depthStencilDesc.MipLevels = 1;
        depthStencilDesc.Format = DXGI_FORMAT_R24G8_TYPELESS;
        depthStencilDesc.SampleDesc.Count = 1;
        depthStencilDesc.SampleDesc.Quality = 0;
        depthStencilDesc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
        depthStencilDesc.Flags = D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;

        D3D12_CLEAR_VALUE optClear = {};
        optClear.Format = m_DepthStencilFormat;
        optClear.DepthStencil.Depth = 1.0f;
        optClear.DepthStencil.Stencil = 0;
        const CD3DX12_HEAP_PROPERTIES c(D3D12_HEAP_TYPE_DEFAULT);
        // clang-format off
        CHECK_D3D(m_Device->CreateCommittedResource(
            &c, D3D12_HEAP_FLAG_NONE, &depthStencilDesc, D3D12_RESOURCE_STATE_COMMON, &optClear, IID_PPV_ARGS(&m_DepthStencilBuffer)));
        // clang-format on

        D3D12_DEPTH_STENCIL_VIEW_DESC dsvDesc = {};
        dsvDesc.Flags = D3D12_DSV_FLAG_NONE;
        dsvDesc.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
        dsvDesc.Format = m_DepthStencilFormat;
        dsvDesc.Texture2D.MipSlice = 0;
        m_Device->CreateDepthStencilView(m_DepthStencilBuffer, &dsvDesc, GetDepthStencilView());

        const CD3DX12_RESOURCE_BARRIER toDepthWrite = CD3DX12_RESOURCE_BARRIER::Transition(
            m_DepthStencilBuffer, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_DEPTH_WRITE);
        m_CommandList->ResourceBarrier(1, &toDepthWrite);

        CloseAndExecuteCommandList();
    }

    void SetViewportAndScissor()
    {
        m_Viewport.TopLeftX = 0.0f;
        m_Viewport.TopLeftY = 0.0f;
        m_Viewport.Width = static_cast<float>(m_WindowInformationPtr->width);
        m_Viewport.Height = static_cast<float>(m_WindowInformationPtr->height);
        m_Viewport.MinDepth = 0.0f;
        m_Viewport.MaxDepth = 1.0f;
        m_ScissorRect = {0, 0, m_WindowInformationPtr->width, m_WindowInformationPtr->height};
    }

    void SignalAndWait()
    {
        CHECK_D3D(m_CommandQueue->Signal(m_Fence, m_CurrentFence));
        if (m_Fence->GetCompletedValue() < m_CurrentFence)
        {
            HANDLE eventHandle = ::CreateEventExW(nullptr, nullptr, 0, EVENT_ALL_ACCESS);
            const EventHandleCloser closer{eventHandle};
            CHECK_D3D(m_Fence->SetEventOnCompletion(m_CurrentFence, eventHandle));
            ::WaitForSingleObject(eventHandle, INFINITE);
        }
    }

    void BuildCbvHeap(UINT descriptorCount)
    {
        D3D12_DESCRIPTOR_HEAP_DESC cbvHeapDesc = {};
        cbvHeapDesc.NumDescriptors = descriptorCount;
        cbvHeapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
        cbvHeapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
        cbvHeapDesc.NodeMask = 0;
        CHECK_D3D(m_Device->CreateDescriptorHeap(&cbvHeapDesc, IID_PPV_ARGS(&m_CbvHeap)));
    }

    void BuildRootSig()
    {
        // One root constant-buffer view at b0: each draw binds its object's buffer by address.
        CD3DX12_ROOT_PARAMETER slotRootParameter[1];
        slotRootParameter[0].InitAsConstantBufferView(0, 0, D3D12_SHADER_VISIBILITY_ALL);
        const CD3DX12_ROOT_SIGNATURE_DESC rootSigDesc(
            1, slotRootParameter, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT);

        ComPtr<ID3DBlob> serializedRootSig;
        ComPtr<ID3DBlob> errorBlob;
        const HRESULT hr =
            ::D3D12SerializeRootSignature(&rootSigDesc, D3D_ROOT_SIGNATURE_VERSION_1,
                                          serializedRootSig.GetAddressOf(), errorBlob.GetAddressOf());
        if (errorBlob != nullptr)
        {
            const std::string text(static_cast<const char*>(errorBlob->GetBufferPointer()),
                                   errorBlob->GetBufferSize());
            ::OutputDebugStringA(text.c_str());
        }
        CHECK_D3D(hr);

        // clang-format off
        CHECK_D3D(m_Device->CreateRootSignature(
            0, serializedRootSig->GetBufferPointer(), serializedRootSig->GetBufferSize(), IID_PPV_ARGS(&m_RootSignature)));
        // clang-format on
    }

    void CompileShadersAndLayout()
    {
        m_VsByteCode = d3dUtil::CompileShaderFromFile(L"color.hlsl", nullptr, "VS", "vs_5_0").Detach();
        m_PsByteCode = d3dUtil::CompileShaderFromFile(L"color.hlsl", nullptr, "PS", "ps_5_0").Detach();
        m_InputLayout = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
            {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA,
             0},
        };
    }

    void BuildPipelineState()
    {
        D3D12_GRAPHICS_PIPELINE_STATE_DESC psoDesc;
        std::memset(&psoDesc, 0, sizeof(psoDesc));
        psoDesc.InputLayout = {m_InputLayout.data(), static_cast<UINT>(m_InputLayout.size())};
        psoDesc.pRootSignature = m_RootSignature;
        psoDesc.VS = {m_VsByteCode->GetBufferPointer(), m_VsByteCode->GetBufferSize()};
        psoDesc.PS = {m_PsByteCode->GetBufferPointer(), m_PsByteCode->GetBufferSize()};
        psoDesc.RasterizerState = CD3DX12_RASTERIZER_DESC(D3D12_DEFAULT);
        psoDesc.BlendState = CD3DX12_BLEND_DESC(D3D12_DEFAULT);
        psoDesc.DepthStencilState = CD3DX12_DEPTH_STENCIL_DESC(D3D12_DEFAULT);
        psoDesc.SampleMask = UINT_MAX;
        psoDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        psoDesc.NumRenderTargets = 1;
        psoDesc.RTVFormats[0] = m_BackBufferFormat;
        psoDesc.SampleDesc.Count = 1;
        psoDesc.SampleDesc.Quality = 0;
        psoDesc.DSVFormat = m_DepthStencilFormat;
        CHECK_D3D(m_Device->CreateGraphicsPipelineState(&psoDesc, IID_PPV_ARGS(&m_PSO)));
    }

    // Draw steps 1 to 8: reset, targets, clears and the descriptor heap.
    void BeginFrame()
    {
        CHECK_D3D(m_DirectCmdListAlloc->Reset());
        CHECK_D3D(m_CommandList->Reset(m_DirectCmdListAlloc, nullptr));

        m_CommandList->RSSetViewports(1, &m_Viewport);
        m_CommandList->RSSetScissorRects(1, &m_ScissorRect);

        const D3D12_CPU_DESCRIPTOR_HANDLE backBufferView = GetCurrentBackBufferView();
        const D3D12_CPU_DESCRIPTOR_HANDLE depthStencilView = GetDepthStencilView();
        m_CommandList->OMSetRenderTargets(1, &backBufferView, TRUE, &depthStencilView);

        const CD3DX12_RESOURCE_BARRIER toRenderTarget = CD3DX12_RESOURCE_BARRIER::Transition(
            GetCurrentBackBuffer(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
        m_CommandList->ResourceBarrier(1, &toRenderTarget);

        m_CommandList->ClearRenderTargetView(backBufferView, LightSteelBlue, 0, nullptr);
        m_CommandList->ClearDepthStencilView(
            depthStencilView, D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL, 1.0f, 0, 0, nullptr);

        ID3D12DescriptorHeap* descriptorHeaps[] = {m_CbvHeap};
        m_CommandList->SetDescriptorHeaps(1, descriptorHeaps);
    }

    // Draw steps 10 to 13: back to presentable, submit, present.
    void EndFrame()
    {
        const CD3DX12_RESOURCE_BARRIER toPresent = CD3DX12_RESOURCE_BARRIER::Transition(
            GetCurrentBackBuffer(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
        m_CommandList->ResourceBarrier(1, &toPresent);

        CloseAndExecuteCommandList();
        CHECK_D3D(m_SwapChain->Present(0, 0));
    }

    // Users of an object go before it; the device goes last but the factory that made it.
    void Release()
    {
        ReleaseAndClear(m_PSO);
        ReleaseAndClear(m_RootSignature);
        ReleaseAndClear(m_PsByteCode);
        ReleaseAndClear(m_VsByteCode);
        m_InputLayout.clear();
        ReleaseAndClear(m_CbvHeap);
        ReleaseAndClear(m_DepthStencilBuffer);
        for (ID3D12Resource*& buffer : m_SwapChainBuffer)
            ReleaseAndClear(buffer);
        ReleaseAndClear(m_DsvHeap);
        ReleaseAndClear(m_RtvHeap);
        if (m_SwapChain != nullptr)
            m_SwapChain->SetFullscreenState(FALSE, nullptr);
        ReleaseAndClear(m_SwapChain);
        ReleaseAndClear(m_CommandList);
        ReleaseAndClear(m_DirectCmdListAlloc);
        ReleaseAndClear(m_CommandQueue);
        ReleaseAndClear(m_Fence);
        ReleaseAndClear(m_Device);
        ReleaseAndClear(m_Factory);
    }
};

bool DirectXWindowManager::CreateMainWindow(uint16_t width, uint16_t height, const wchar_t* title)
{
    WindowInformation& window = *m_WindowInformationPtr;
    window.width = width;
    window.height = height;
    window.title = title;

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

    RECT bounds = {0, 0, width, height};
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

void DirectXWindowManager::InitD3D12()
{
    if (m_Gpu == nullptr)
        m_Gpu = new DeviceObjects(m_CurrentFence, m_CurrentBackBuffer);
    DeviceObjects& gpu = *m_Gpu;

    gpu.EnableDebugLayer();
    gpu.CreateFactoryAndDevice();
    gpu.CreateCommandObjects();
    gpu.CreateSwapChain();
    gpu.CreateRtvAndDsvDescriptorHeaps();

    OnResize();

    // The start-up uploads are recorded on the one list, then run and awaited together.
    gpu.ResetCommandList();
    BuildCbvHeap();
    BuildRootSig();
    CompileShadersAndLayout();
    BuildBoxGeo();
    BuildPyramidTriangleGeo();
    BuildPyramidSquaredGeo();
    BuildConstantBuffers();
    BuildPipelineState();
    DXGeometry::GetGeometry(GeometryType::Box);
    gpu.CloseAndExecuteCommandList();
    FlushCommandQueue();
}

void DirectXWindowManager::OnResize()
{
    ENGINE_ASSERT(m_Device != nullptr, "OnResize", "device");
    ENGINE_ASSERT(m_Gpu != nullptr && m_Gpu->m_SwapChain != nullptr, "OnResize", "swapChain");
    ENGINE_ASSERT(m_Gpu->m_DirectCmdListAlloc != nullptr, "OnResize", "DirectCmdListAlloc");

    const WindowInformation& window = *m_WindowInformationPtr;
    // No buffers of zero size and no projection without an aspect ratio: keep the old ones.
    if (window.width == 0 || window.height == 0)
        return;

    FlushCommandQueue();
    m_Gpu->RecreateSizeDependentBuffers();
    FlushCommandQueue();

    m_Gpu->SetViewportAndScissor();
    UpdateProjection();
    m_WindowInformationPtr->UpdateFirstPixelPosition();
}

void DirectXWindowManager::FlushCommandQueue()
{
    WriteFlushLine();
    ++m_CurrentFence;
    // A start-up that failed half-way has no queue or fence to wait on.
    if (m_Gpu != nullptr && m_Gpu->m_CommandQueue != nullptr && m_Gpu->m_Fence != nullptr)
        m_Gpu->SignalAndWait();
}

DirectXWindowManager::ViewportRect DirectXWindowManager::GetViewport() const
{
    if (m_Gpu == nullptr)
        return ViewportRect{};
    const D3D12_VIEWPORT& v = m_Gpu->m_Viewport;
    return ViewportRect{v.TopLeftX, v.TopLeftY, v.Width, v.Height, v.MinDepth, v.MaxDepth};
}

DirectXWindowManager::ScissorRect DirectXWindowManager::GetScissorRect() const
{
    if (m_Gpu == nullptr)
        return ScissorRect{};
    const D3D12_RECT& r = m_Gpu->m_ScissorRect;
    return ScissorRect{r.left, r.top, r.right, r.bottom};
}

void DirectXWindowManager::BuildCbvHeap()
{
    // No render item exists yet: one descriptor, bound every frame but never read.
    m_Gpu->BuildCbvHeap(static_cast<UINT>((m_RenderItems.size() + 1) * static_cast<size_t>(m_CbvHeapFactor)));
}

bool DirectXWindowManager::HasCbvHeap() const
{
    return m_Gpu != nullptr && m_Gpu->m_CbvHeap != nullptr;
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

void DirectXWindowManager::BuildBoxGeo()
{
    m_pBoxGeo = new MeshBuffers();
    const MeshTable& table = MeshTables::Box;
    const UINT vbByteSize = table.VertexBytes();
    const UINT ibByteSize = table.IndexBytes();

    m_pBoxGeo->Name = "boxGeo";
    CHECK_D3D(D3DCreateBlob(vbByteSize, &m_pBoxGeo->VertexBufferCPU));
    std::memcpy(m_pBoxGeo->VertexBufferCPU->GetBufferPointer(), table.vertices, vbByteSize);
    CHECK_D3D(D3DCreateBlob(ibByteSize, &m_pBoxGeo->IndexBufferCPU));
    std::memcpy(m_pBoxGeo->IndexBufferCPU->GetBufferPointer(), table.indices, ibByteSize);
    DXGeometry::UploadMesh(*m_pBoxGeo, table);
    MeshTables::DescribeMesh(*m_pBoxGeo, table, "box");
    m_NamedGeos["box"] = m_pBoxGeo;
}

void DirectXWindowManager::BuildPyramidTriangleGeo()
{
    m_pPyramidTriangleGeo = new MeshBuffers();
    const MeshTable& table = MeshTables::PyramidTriangle;
    const UINT vbByteSize = table.VertexBytes();
    const UINT ibByteSize = table.IndexBytes();

    m_pPyramidTriangleGeo->Name = "PrismeGeo";
    CHECK_D3D(D3DCreateBlob(vbByteSize, &m_pPyramidTriangleGeo->VertexBufferCPU));
    std::memcpy(m_pPyramidTriangleGeo->VertexBufferCPU->GetBufferPointer(), table.vertices, vbByteSize);
    CHECK_D3D(D3DCreateBlob(ibByteSize, &m_pPyramidTriangleGeo->IndexBufferCPU));
    std::memcpy(m_pPyramidTriangleGeo->IndexBufferCPU->GetBufferPointer(), table.indices, ibByteSize);
    DXGeometry::UploadMesh(*m_pPyramidTriangleGeo, table);
    MeshTables::DescribeMesh(*m_pPyramidTriangleGeo, table, "prisme_triangle");
    m_NamedGeos["prisme_triangle"] = m_pPyramidTriangleGeo;
}

void DirectXWindowManager::BuildPyramidSquaredGeo()
{
    m_pPyramidSquaredGeo = new MeshBuffers();
    const MeshTable& table = MeshTables::PyramidSquare;
    const UINT vbByteSize = table.VertexBytes();
    const UINT ibByteSize = table.IndexBytes();

    m_pPyramidSquaredGeo->Name = "Prisme2Geo";
    CHECK_D3D(D3DCreateBlob(vbByteSize, &m_pPyramidSquaredGeo->VertexBufferCPU));
    std::memcpy(m_pPyramidSquaredGeo->VertexBufferCPU->GetBufferPointer(), table.vertices, vbByteSize);
    CHECK_D3D(D3DCreateBlob(ibByteSize, &m_pPyramidSquaredGeo->IndexBufferCPU));
    std::memcpy(m_pPyramidSquaredGeo->IndexBufferCPU->GetBufferPointer(), table.indices, ibByteSize);
    DXGeometry::UploadMesh(*m_pPyramidSquaredGeo, table);
    MeshTables::DescribeMesh(*m_pPyramidSquaredGeo, table, "prisme_triangle_carre");
    m_NamedGeos["prisme_triangle_carre"] = m_pPyramidSquaredGeo;
}

void DirectXWindowManager::Draw()
{
    DeviceObjects& gpu = *m_Gpu;
    // Nothing to draw into until the window has had a non-empty client area.
    if (gpu.GetCurrentBackBuffer() == nullptr)
        return;

    gpu.BeginFrame();
    for (RenderItem* item : m_RenderItems)
    {
        m_CommandList->SetGraphicsRootSignature(gpu.m_RootSignature);
        m_CommandList->SetPipelineState(gpu.m_PSO);

        if (item->ObjectCB == nullptr)
        {
            WriteNoObjectCBLine(*item);
            continue;
        }
        ID3D12Resource* constants = item->ObjectCB->Resource();
        if (constants == nullptr)
        {
            WriteNoResourceLine(*item);
            continue;
        }
        const D3D12_GPU_VIRTUAL_ADDRESS address = constants->GetGPUVirtualAddress();
        WriteAddressLine(*item, address);
        m_CommandList->SetGraphicsRootConstantBufferView(0, address);

        const D3D12_VERTEX_BUFFER_VIEW vertexBufferView = item->Geometry->VertexBufferView();
        const D3D12_INDEX_BUFFER_VIEW indexBufferView = item->Geometry->IndexBufferView();
        m_CommandList->IASetVertexBuffers(0, 1, &vertexBufferView);
        m_CommandList->IASetIndexBuffer(&indexBufferView);
        m_CommandList->IASetPrimitiveTopology(static_cast<D3D_PRIMITIVE_TOPOLOGY>(item->PrimitiveTopology));

        WriteDrawLine(*item);
        m_CommandList->DrawIndexedInstanced(item->IndexCount, 1, item->StartIndexLocation,
                                            item->BaseVertexLocation, 0);
    }
    gpu.EndFrame();

    m_CurrentBackBuffer = (m_CurrentBackBuffer + 1) % SwapChainBufferCount;
    FlushCommandQueue();
}

bool DirectXWindowManager::CreateObjectConstantBuffer(RenderItem& item)
{
    item.ObjectCB = new UploadBuffer<PerObjectConstants>(m_Device, 1, true);
    return item.ObjectCB != nullptr && item.ObjectCB->Resource() != nullptr;
}

void DirectXWindowManager::WriteObjectConstants(RenderItem& item, const PerObjectConstants& constants)
{
    item.ObjectCB->CopyData(0, constants);
}

PerObjectConstants DirectXWindowManager::ReadObjectConstants(const RenderItem& item) const
{
    PerObjectConstants constants;
    if (item.ObjectCB != nullptr && item.ObjectCB->MappedData() != nullptr)
        std::memcpy(&constants, item.ObjectCB->MappedData(), sizeof(constants));
    return constants;
}

void DirectXWindowManager::ReleaseObjectConstantBuffer(RenderItem& item)
{
    delete item.ObjectCB;
    item.ObjectCB = nullptr;
}

void DirectXWindowManager::ReleaseDeviceObjects()
{
    delete m_Gpu;
    m_Gpu = nullptr;
}
