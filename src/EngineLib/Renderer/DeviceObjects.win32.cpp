/*
 * Carries out the renderer's steps with Direct3D 12 calls on raw COM pointers that the
 * DeviceRecord base owns and Release gives back. Create makes the device, queue, swap chain and
 * view heaps; the size-dependent buffers and the pipeline are built on top of them. A frame then
 * runs BeginFrame, BindPipeline and DrawItem per item, and EndFrame, all recording into one
 * command list backed by one allocator. Because there is only one allocator, the GPU must have
 * finished the previous work, through SignalAndWait, before the next BeginFrame. A live reload
 * builds a second set of shaders and pipeline beside the running one and swaps it in only when
 * complete.
 */
#include "Renderer/DeviceObjects.h"

#include "DirectXFiles/d3dUtil.win32.h"

#include "Core/Console.h"
#include "Core/Log.h"
#include "DXEncaps/MeshBuffers.h"
#include "Launch/WindowInformation.h"
#include "Renderer/DeviceFormats.win32.h"
#include "Renderer/RenderItem.h"

#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

using d3dUtil::ReleaseAndClear;
using Microsoft::WRL::ComPtr;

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

// Handle of the heap's first descriptor; later ones are reached by adding whole descriptor
// increments to it.
D3D12_CPU_DESCRIPTOR_HANDLE CpuHeapStart(ID3D12DescriptorHeap* heap)
{
    return d3dUtil::StructResult(heap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart);
}

// Each channel is a byte value over 255: 176, 196 and 222, with full alpha.
const float LightSteelBlue[4] = {0.690196097f, 0.768627524f, 0.870588303f, 1.0f};

// Entry points and targets, the same at start-up and for a live reload.
struct ShaderStage
{
    const char* entryPoint;
    const char* target;
};
const ShaderStage VertexStage = {"VS", "vs_5_0"};
const ShaderStage PixelStage = {"PS", "ps_5_0"};

// Must match both the vertex structure in the mesh buffers and the inputs of the vertex shader.
// The position takes three 4-byte floats, so the colour starts at byte 12 and ends at byte 28.
// Both elements come from input slot 0, the one DrawItem binds.
const D3D12_INPUT_ELEMENT_DESC InputLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
};
} // namespace

DeviceObjects::DeviceObjects(uint64_t& currentFence, int32_t& currentBackBuffer)
    : DeviceRecord(currentFence, currentBackBuffer)
{
}

// Release does not wait for the GPU, so all submitted work must have finished before the object is
// destroyed.
DeviceObjects::~DeviceObjects()
{
    Release();
}

// The order matters. The debug layer has to be enabled before the device exists, since enabling it
// afterwards removes the device; the swap chain needs the command queue; and the view heaps need
// the device.
void DeviceObjects::Create()
{
    EnableDebugLayer();
    CreateFactoryAndDevice();
    CreateCommandObjects();
    CreateSwapChain();
    CreateRtvAndDsvDescriptorHeaps();
}

bool DeviceObjects::HasSwapChain() const
{
    return m_SwapChain != nullptr;
}

bool DeviceObjects::HasCommandAllocator() const
{
    return m_DirectCmdListAlloc != nullptr;
}

// Looks only at the current buffer, which is enough because RecreateSizeDependentBuffers releases
// and refills the whole array together.
bool DeviceObjects::HasBackBuffers() const
{
    return GetCurrentBackBuffer() != nullptr;
}

bool DeviceObjects::HasCbvHeap() const
{
    return m_CbvHeap != nullptr;
}

// Resets the list but not its allocator, so new commands are added to the allocator's memory,
// which only BeginFrame reclaims. The list must be closed at this point: resetting one that is
// still recording fails.
void DeviceObjects::OpenCommandList()
{
    CHECK_D3D(m_CommandList->Reset(m_DirectCmdListAlloc, nullptr));
}

void DeviceObjects::SubmitCommandList()
{
    CloseAndExecuteCommandList();
}

// The view sits at the heap start plus index times descriptor size, so back buffer 1 is one
// increment in. This relies on RecreateSizeDependentBuffers having written the views in buffer
// order.
D3D12_CPU_DESCRIPTOR_HANDLE DeviceRecord::GetCurrentBackBufferView() const
{
    return CD3DX12_CPU_DESCRIPTOR_HANDLE(CpuHeapStart(m_RtvHeap), m_CurrentBackBuffer, m_RtvDescriptorSize);
}

D3D12_CPU_DESCRIPTOR_HANDLE DeviceRecord::GetDepthStencilView() const
{
    return CpuHeapStart(m_DsvHeap);
}

void DeviceRecord::EnableDebugLayer()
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
    // A developer's tool: its absence is no warning for a player.
    ENGINE_LOG_ERR(LogLevel::Info, "D3D12GetDebugInterface failed (" + std::to_string(static_cast<int32_t>(result)) +
                                       "): running without the Direct3D 12 debug layer.\n");
}

void DeviceRecord::CreateFactoryAndDevice()
{
    CHECK_D3D(CreateDXGIFactory1(IID_PPV_ARGS(&m_Factory)));

    // Feature level 12_2 first; below it, 11_0 is all the pipeline needs, so any hardware
    // adapter is preferred to the software one.
    HRESULT hardwareResult = ::D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_12_2, IID_PPV_ARGS(&m_Device));
    if (FAILED(hardwareResult))
        hardwareResult = ::D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&m_Device));
    // Last resort is the software adapter. The device is held in a local and reaches m_Device only
    // once its creation has succeeded, and the adapter is released on both the normal and the
    // failing path.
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

    // The fence starts at 0, so the value given to SignalAndWait has to be above 0, and grow from
    // one use to the next, for the wait to mean anything.
    CHECK_D3D(m_Device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&m_Fence)));
    // The descriptor size depends on the device, so it is asked for once here and used for all
    // steps through the RTV heap.
    m_RtvDescriptorSize = m_Device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
}

// The list is created on the allocator and recording from the start, which is why it is closed at
// the end: the first OpenCommandList or BeginFrame would otherwise fail on its Reset.
void DeviceRecord::CreateCommandObjects()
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

// The buffers made here are not fetched or given views yet; that happens in
// RecreateSizeDependentBuffers, which must run before the first frame.
void DeviceRecord::CreateSwapChain()
{
    ReleaseAndClear(m_SwapChain);

    DXGI_SWAP_CHAIN_DESC sd = {};
    sd.BufferDesc.Width = m_WindowInformationPtr->width;
    sd.BufferDesc.Height = m_WindowInformationPtr->height;
    sd.BufferDesc.RefreshRate.Numerator = 60;
    sd.BufferDesc.RefreshRate.Denominator = 1;
    sd.BufferDesc.Format = BackBufferFormat;
    sd.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    sd.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    // Flip-model swap chains do not accept multisampled buffers, so the count stays at 1, here and
    // in the pipeline and depth buffer that go with it.
    sd.SampleDesc.Count = 1;
    sd.SampleDesc.Quality = 0;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = SwapChainBufferCount;
    sd.OutputWindow = static_cast<HWND>(m_WindowInformationPtr->hwnd);
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    // ResizeBuffers has to be given this same flag, as the call replaces the swap chain's flags.
    sd.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    // Under Direct3D 12 the first argument is the command queue, not the device, because presents
    // are queued behind the work submitted there.
    CHECK_D3D(m_Factory->CreateSwapChain(m_CommandQueue, &sd, &m_SwapChain));
    // Alt+Enter is the engine's borderless fullscreen, not DXGI's exclusive mode. Best effort: a
    // refusal leaves DXGI's handling, nothing worse.
    m_Factory->MakeWindowAssociation(sd.OutputWindow, DXGI_MWA_NO_ALT_ENTER);
}

void DeviceRecord::CreateRtvAndDsvDescriptorHeaps()
{
    D3D12_DESCRIPTOR_HEAP_DESC rtvHeapDesc = {};
    // One view per back buffer, all kept for as long as the buffers live, so a frame only picks
    // its index. The depth buffer is shared by all frames and needs a single view.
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

// A list can be executed only once closed, and a recording error surfaces at Close, so that result
// is checked before anything reaches the queue. The call returns without waiting for the GPU.
void DeviceRecord::CloseAndExecuteCommandList()
{
    CHECK_D3D(m_CommandList->Close());
    ID3D12CommandList* commandLists[] = {m_CommandList};
    m_CommandQueue->ExecuteCommandLists(1, commandLists);
}

// Needs a swap chain, an idle GPU and an open command list: old buffers are released at once, and
// the depth buffer's first transition is recorded on the list. The caller must submit that list
// before a frame uses the depth buffer.
void DeviceObjects::RecreateSizeDependentBuffers()
{
    // ResizeBuffers fails while any reference to an old back buffer is still held, so all of them
    // go first.
    for (ID3D12Resource*& buffer : m_SwapChainBuffer)
        ReleaseAndClear(buffer);
    ReleaseAndClear(m_DepthStencilBuffer);

    // clang-format off
    CHECK_D3D(m_SwapChain->ResizeBuffers(
        SwapChainBufferCount, m_WindowInformationPtr->width, m_WindowInformationPtr->height, BackBufferFormat, DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH));
    // clang-format on

    CD3DX12_CPU_DESCRIPTOR_HANDLE rtvHeapHandle(CpuHeapStart(m_RtvHeap));
    // Buffer i gets descriptor i, the layout GetCurrentBackBufferView counts on.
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
    // The resource is typeless, with 24 bits for depth and 8 for stencil; the clear value and the
    // view below give it the concrete DepthStencilFormat.
    depthStencilDesc.Format = DXGI_FORMAT_R24G8_TYPELESS;
    depthStencilDesc.SampleDesc.Count = 1;
    depthStencilDesc.SampleDesc.Quality = 0;
    depthStencilDesc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    depthStencilDesc.Flags = D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;

    // These values equal the ones BeginFrame clears with. A clear with other values still works
    // but loses the fast path and draws a debug layer warning.
    D3D12_CLEAR_VALUE optClear = {};
    optClear.Format = DepthStencilFormat;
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
    dsvDesc.Format = DepthStencilFormat;
    dsvDesc.Texture2D.MipSlice = 0;
    m_Device->CreateDepthStencilView(m_DepthStencilBuffer, &dsvDesc, GetDepthStencilView());

    // The buffer is created in the common state, but clearing and depth testing need it in
    // depth-write, where it then stays; no frame moves it back.
    const CD3DX12_RESOURCE_BARRIER toDepthWrite = CD3DX12_RESOURCE_BARRIER::Transition(
        m_DepthStencilBuffer, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_DEPTH_WRITE);
    m_CommandList->ResourceBarrier(1, &toDepthWrite);
}

// Blocks the calling thread until everything submitted to the queue so far is done. The caller
// raises m_CurrentFence beforehand; a value already reached would return at once without covering
// the newest work.
void DeviceObjects::SignalAndWait()
{
    // A start-up that failed half-way has no queue or fence to wait on.
    if (m_CommandQueue == nullptr || m_Fence == nullptr)
        return;
    // The signal is queued behind the earlier submissions, so the fence reaches the value only
    // after they complete.
    CHECK_D3D(m_CommandQueue->Signal(m_Fence, m_CurrentFence));
    if (m_Fence->GetCompletedValue() < m_CurrentFence)
    {
        HANDLE eventHandle = ::CreateEventExW(nullptr, nullptr, 0, EVENT_ALL_ACCESS);
        // Closes the event on the way out, also when the check below fails.
        const EventHandleCloser closer{eventHandle};
        CHECK_D3D(m_Fence->SetEventOnCompletion(m_CurrentFence, eventHandle));
        ::WaitForSingleObject(eventHandle, INFINITE);
    }
}

// Shader-visible, because BeginFrame sets this heap on the command list and only shader-visible
// heaps may be set there.
void DeviceObjects::CreateCbvHeap(uint32_t descriptorCount)
{
    D3D12_DESCRIPTOR_HEAP_DESC cbvHeapDesc = {};
    cbvHeapDesc.NumDescriptors = descriptorCount;
    cbvHeapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    cbvHeapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    cbvHeapDesc.NodeMask = 0;
    CHECK_D3D(m_Device->CreateDescriptorHeap(&cbvHeapDesc, IID_PPV_ARGS(&m_CbvHeap)));
}

void DeviceObjects::BuildRootSig()
{
    // One root constant-buffer view at b0: each draw binds its object's buffer by address.
    CD3DX12_ROOT_PARAMETER slotRootParameter[1];
    slotRootParameter[0].InitAsConstantBufferView(0, 0, D3D12_SHADER_VISIBILITY_ALL);
    // The input assembler flag is required since the pipeline has an input layout; without it,
    // pipeline creation fails.
    const CD3DX12_ROOT_SIGNATURE_DESC rootSigDesc(
        1, slotRootParameter, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT);

    ComPtr<ID3DBlob> serializedRootSig;
    ComPtr<ID3DBlob> errorBlob;
    const HRESULT hr =
        ::D3D12SerializeRootSignature(&rootSigDesc, D3D_ROOT_SIGNATURE_VERSION_1,
                                      serializedRootSig.GetAddressOf(), errorBlob.GetAddressOf());
    // Printed ahead of the check on hr, so the serializer's explanation is out before a failure
    // ends this step. The text is built with the blob's explicit size.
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

// Detach hands each blob's reference to the raw member, which holds it until Release or a pipeline
// swap. The input layout is the constant array above, so nothing is made for it here.
void DeviceObjects::CompileShadersAndLayout()
{
    const wchar_t* file = RenderContext::ShaderFileName;
    m_VsByteCode =
        d3dUtil::CompileShaderFromFile(file, nullptr, VertexStage.entryPoint, VertexStage.target).Detach();
    m_PsByteCode =
        d3dUtil::CompileShaderFromFile(file, nullptr, PixelStage.entryPoint, PixelStage.target).Detach();
}

// Shared by the start-up and replacement pipelines, so the two differ only in their shaders. The
// result borrows pointers to the blobs and the root signature without taking references: both
// shaders must be non-null and stay alive until the pipeline has been created.
D3D12_GRAPHICS_PIPELINE_STATE_DESC DeviceRecord::PipelineDesc(ID3DBlob* vertexShader,
                                                              ID3DBlob* pixelShader) const
{
    D3D12_GRAPHICS_PIPELINE_STATE_DESC psoDesc;
    std::memset(&psoDesc, 0, sizeof(psoDesc));
    psoDesc.InputLayout = {InputLayout, static_cast<UINT>(std::size(InputLayout))};
    psoDesc.pRootSignature = m_RootSignature;
    psoDesc.VS = {vertexShader->GetBufferPointer(), vertexShader->GetBufferSize()};
    psoDesc.PS = {pixelShader->GetBufferPointer(), pixelShader->GetBufferSize()};
    psoDesc.RasterizerState = CD3DX12_RASTERIZER_DESC(D3D12_DEFAULT);
    psoDesc.BlendState = CD3DX12_BLEND_DESC(D3D12_DEFAULT);
    psoDesc.DepthStencilState = CD3DX12_DEPTH_STENCIL_DESC(D3D12_DEFAULT);
    // All sample bits on; the zero left by the memset would mask out every sample and nothing
    // would be drawn.
    psoDesc.SampleMask = UINT_MAX;
    psoDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    psoDesc.NumRenderTargets = 1;
    // The target and depth formats must match the views bound in BeginFrame.
    psoDesc.RTVFormats[0] = BackBufferFormat;
    psoDesc.SampleDesc.Count = 1;
    psoDesc.SampleDesc.Quality = 0;
    psoDesc.DSVFormat = DepthStencilFormat;
    return psoDesc;
}

// Comes after BuildRootSig and CompileShadersAndLayout, whose results the description points to.
void DeviceObjects::BuildPipelineState()
{
    const D3D12_GRAPHICS_PIPELINE_STATE_DESC psoDesc = PipelineDesc(m_VsByteCode, m_PsByteCode);
    CHECK_D3D(m_Device->CreateGraphicsPipelineState(&psoDesc, IID_PPV_ARGS(&m_PSO)));
}

// Drops any earlier replacement first, then compiles the vertex stage and, only if that worked,
// the pixel stage. The running pipeline is not touched, so a failed compile leaves drawing as it
// was.
bool DeviceObjects::CompileReplacementShaders(std::string& reason)
{
    DiscardReplacement();
    const wchar_t* file = RenderContext::ShaderFileName;
    ComPtr<ID3DBlob> vertexShader;
    ComPtr<ID3DBlob> pixelShader;
    HRESULT hr = d3dUtil::CompileShader(file, nullptr, VertexStage.entryPoint, VertexStage.target,
                                        vertexShader, reason);
    if (SUCCEEDED(hr))
        hr = d3dUtil::CompileShader(file, nullptr, PixelStage.entryPoint, PixelStage.target, pixelShader,
                                    reason);
    if (FAILED(hr))
    {
        // A file that vanished after its stamp was read gives no message, only the HRESULT.
        if (reason.empty())
            reason = d3dUtil::FailedCallLines("D3DCompileFromFile", hr);
        return false;
    }
    // Warnings of a successful compile are not a reason.
    reason.clear();
    // Ownership moves to the members only when both stages have compiled; on the early return
    // above, the ComPtrs release whatever was made.
    m_NewVsByteCode = vertexShader.Detach();
    m_NewPsByteCode = pixelShader.Detach();
    return true;
}

// Call only after CompileReplacementShaders returned true, since the description reads both new
// blobs. On failure those blobs stay held until the replacement is discarded, which the next
// compile also does.
bool DeviceObjects::BuildReplacementPipeline(std::string& reason)
{
    const D3D12_GRAPHICS_PIPELINE_STATE_DESC psoDesc = PipelineDesc(m_NewVsByteCode, m_NewPsByteCode);
    const HRESULT hr = m_Device->CreateGraphicsPipelineState(&psoDesc, IID_PPV_ARGS(&m_NewPSO));
    if (FAILED(hr) || m_NewPSO == nullptr)
    {
        reason = d3dUtil::FailedCallLines("CreateGraphicsPipelineState", hr);
        return false;
    }
    return true;
}

// The old pipeline is released at once, and Direct3D 12 does not keep it alive for work in flight,
// so the GPU must be done with it. BuildReplacementPipeline must have succeeded, or m_PSO would
// end up null.
void DeviceObjects::SwapInReplacementPipeline()
{
    ReleaseAndClear(m_PSO);
    ReleaseAndClear(m_VsByteCode);
    ReleaseAndClear(m_PsByteCode);
    m_PSO = m_NewPSO;
    m_VsByteCode = m_NewVsByteCode;
    m_PsByteCode = m_NewPsByteCode;
    // The references were moved, not copied, so the sources are cleared; otherwise a later
    // DiscardReplacement would release the pipeline in use.
    m_NewPSO = nullptr;
    m_NewVsByteCode = nullptr;
    m_NewPsByteCode = nullptr;
}

void DeviceObjects::DiscardReplacementPipeline()
{
    DiscardReplacement();
}

void DeviceRecord::DiscardReplacement()
{
    ReleaseAndClear(m_NewPSO);
    ReleaseAndClear(m_NewVsByteCode);
    ReleaseAndClear(m_NewPsByteCode);
}

void DeviceObjects::BeginFrame(const RenderContext::ViewportRect& view,
                               const RenderContext::ScissorRect& scissor)
{
    const D3D12_VIEWPORT viewport = {view.TopLeftX, view.TopLeftY, view.Width, view.Height, view.MinDepth, view.MaxDepth};
    const D3D12_RECT scissorRect = {scissor.left, scissor.top, scissor.right, scissor.bottom};
    // Frees the memory of all commands recorded so far, which is allowed only once the GPU has
    // finished executing them.
    CHECK_D3D(m_DirectCmdListAlloc->Reset());
    CHECK_D3D(m_CommandList->Reset(m_DirectCmdListAlloc, nullptr));

    // Resetting the list drops its earlier state, so viewport, scissor and targets are set again
    // each frame. The scissor test is always on in Direct3D 12, so a missing rectangle would clip
    // everything away.
    m_CommandList->RSSetViewports(1, &viewport);
    m_CommandList->RSSetScissorRects(1, &scissorRect);

    const D3D12_CPU_DESCRIPTOR_HANDLE backBufferView = GetCurrentBackBufferView();
    const D3D12_CPU_DESCRIPTOR_HANDLE depthStencilView = GetDepthStencilView();
    m_CommandList->OMSetRenderTargets(1, &backBufferView, TRUE, &depthStencilView);

    // A back buffer rests in the present state between frames and must be a render target before
    // the clear. A freshly resized one fits too, as present and common are the same state.
    const CD3DX12_RESOURCE_BARRIER toRenderTarget = CD3DX12_RESOURCE_BARRIER::Transition(
        GetCurrentBackBuffer(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
    m_CommandList->ResourceBarrier(1, &toRenderTarget);

    m_CommandList->ClearRenderTargetView(backBufferView, LightSteelBlue, 0, nullptr);
    m_CommandList->ClearDepthStencilView(depthStencilView, D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL,
                                         1.0f, 0, 0, nullptr);

    ID3D12DescriptorHeap* descriptorHeaps[] = {m_CbvHeap};
    m_CommandList->SetDescriptorHeaps(1, descriptorHeaps);
}

// Has to come before DrawItem in each frame: the list's Reset clears the root signature, and
// DrawItem's root argument is set against it.
void DeviceObjects::BindPipeline()
{
    m_CommandList->SetGraphicsRootSignature(m_RootSignature);
    m_CommandList->SetPipelineState(m_PSO);
}

// The address is a GPU virtual address, aligned to 256 bytes as constant buffers require, and goes
// into root parameter 0, which the shaders read at b0. The constants and mesh buffers must stay
// alive and unchanged until the GPU has run the draw.
void DeviceObjects::DrawItem(const RenderItem& item, uint64_t constants)
{
    m_CommandList->SetGraphicsRootConstantBufferView(0, constants);

    const D3D12_VERTEX_BUFFER_VIEW vertexBufferView = item.Geometry->VertexBufferView();
    const D3D12_INDEX_BUFFER_VIEW indexBufferView = item.Geometry->IndexBufferView();
    m_CommandList->IASetVertexBuffers(0, 1, &vertexBufferView);
    m_CommandList->IASetIndexBuffer(&indexBufferView);
    m_CommandList->IASetPrimitiveTopology(static_cast<D3D_PRIMITIVE_TOPOLOGY>(item.PrimitiveTopology));

    m_CommandList->DrawIndexedInstanced(item.IndexCount, 1, item.StartIndexLocation, item.BaseVertexLocation,
                                        0);
}

// Pairs with BeginFrame: the transition back is the last command recorded, and the list is
// submitted before Present, so the finished picture is what gets shown. The back-buffer index is
// left alone here; it must not change between BeginFrame and this call.
void DeviceObjects::EndFrame(uint32_t syncInterval)
{
    const CD3DX12_RESOURCE_BARRIER toPresent = CD3DX12_RESOURCE_BARRIER::Transition(
        GetCurrentBackBuffer(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
    m_CommandList->ResourceBarrier(1, &toPresent);

    CloseAndExecuteCommandList();
    // The immediate present keeps its own call text in a failure's report.
    if (syncInterval == 0)
        CHECK_D3D(m_SwapChain->Present(0, 0));
    else
        CHECK_D3D(m_SwapChain->Present(syncInterval, 0));
}

// Works from the dependents down to the device and factory. It also runs after a start-up that
// stopped half-way, when later members were never filled.
void DeviceRecord::Release()
{
    ReleaseOverlay();
    DiscardReplacement();
    ReleaseAndClear(m_PSO);
    ReleaseAndClear(m_RootSignature);
    ReleaseAndClear(m_PsByteCode);
    ReleaseAndClear(m_VsByteCode);
    ReleaseAndClear(m_CbvHeap);
    ReleaseAndClear(m_DepthStencilBuffer);
    for (ID3D12Resource*& buffer : m_SwapChainBuffer)
        ReleaseAndClear(buffer);
    ReleaseAndClear(m_DsvHeap);
    ReleaseAndClear(m_RtvHeap);
    // DXGI does not allow a swap chain to be released while in exclusive fullscreen, so it is put
    // back to windowed first.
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
