// Whether textures draw on this machine's Direct3D 12: a 64 x 64 checkerboard uploaded once,
// read through a shader-visible SRV heap, a descriptor table and a static point sampler, drawn
// over the whole 256 x 256 client area (a checker cell is 8 texels, so 32 x 32 pixels). Its shader
// is TextureProbe.hlsl beside the program. It prints "TextureProbe: first frame" once a frame is
// shown, draws until its window is closed or for the seconds given on the command line (30 by
// default), then exits with 0. Any failed call prints one line and exits with 1.
#include "BareD3D12.win32.h"
#include "DirectXFiles/ComStructResult.h"
#include "DirectXFiles/D3D12Headers.win32.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using BareD3D12::Check;
using BareD3D12::Transition;
using BareD3D12::UploadBufferOf;
using BareD3D12::WindowProc;

namespace
{
// The window's client area, the swap chain buffers, the viewport and the scissor all take this
// size, so one texel covers exactly 256 / 64 = 4 pixels each way.
constexpr UINT kSize = 256;
constexpr UINT kTexels = 64;
// Eight texels to a cell give 64 / 8 = 8 cells along each side.
constexpr UINT kCell = 8;
// Distinct from the clear colour and from black, which is what a dropped descriptor table samples.
constexpr UINT8 kLight[4] = {240, 200, 40, 255};
constexpr UINT8 kDark[4] = {30, 60, 170, 255};

// 16 bytes with no padding. The input layout in TexturedPipeline states the offset of uv as a
// plain 8, so a change to these fields has to be made there as well.
struct Vertex
{
    float position[2];
    float uv[2];
};

// Compiles one entry point of the file. The entry name also serves as the label that Check reports
// on failure. The caller owns the returned blob and releases it.
ID3DBlob* Compile(const std::wstring& file, const char* entry, const char* target)
{
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT hr =
        D3DCompileFromFile(file.c_str(), nullptr, D3D_COMPILE_STANDARD_FILE_INCLUDE, entry, target,
                           D3DCOMPILE_DEBUG | D3DCOMPILE_SKIP_OPTIMIZATION, 0, &code, &errors);
    // The blob can hold warnings even when compilation succeeds, and Check ends the program on
    // failure, so the text is printed before hr is looked at. The length is passed explicitly
    // rather than relying on a terminator.
    if (errors != nullptr)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(errors->GetBufferSize()),
                     static_cast<const char*>(errors->GetBufferPointer()));
    Check(hr, entry);
    return code;
}

// The shader sits beside the program, wherever it is run from.
std::wstring ShaderPath()
{
    // A null module means the running executable, so the result does not depend on the current
    // directory.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + L"TextureProbe.hlsl";
}

// The device objects shared by the texture upload and the frame loop. There is a single allocator
// and a single list, so work is strictly sequential: reset the allocator, reset the list, record,
// Submit, then Flush before the next reset.
class Gpu
{
public:
    ID3D12Device* device = nullptr;
    ID3D12CommandQueue* queue = nullptr;
    ID3D12CommandAllocator* allocator = nullptr;
    ID3D12GraphicsCommandList* list = nullptr;
    ID3D12Fence* fence = nullptr;
    // The last value signalled. It starts at 0, like the fence itself, and only grows, so each
    // Flush waits for a value of its own.
    UINT64 fenceValue = 0;

    // The signal is queued behind everything submitted so far, so once the fence reaches the new
    // value that work has finished. The first call signals 1, the second 2, and so on.
    void Flush()
    {
        ++fenceValue;
        Check(queue->Signal(fence, fenceValue), "Signal");
        // When the GPU has already caught up, no event is needed.
        if (fence->GetCompletedValue() < fenceValue)
        {
            HANDLE event = CreateEventExW(nullptr, nullptr, 0, EVENT_ALL_ACCESS);
            Check(fence->SetEventOnCompletion(fenceValue, event), "SetEventOnCompletion");
            WaitForSingleObject(event, 10000);
            CloseHandle(event);
        }
    }

    // A list must be closed before it can be executed, and Close is also where errors made while
    // recording are reported. This returns without waiting for the GPU, so callers use Flush
    // before they reuse the allocator or release anything the list refers to.
    void Submit()
    {
        Check(list->Close(), "Close");
        ID3D12CommandList* lists[] = {list};
        queue->ExecuteCommandLists(1, lists);
    }
};

// The checkerboard in a default-heap texture, copied once from an upload buffer and left readable
// by pixel shaders. The upload buffer is released after the copy has finished.
ID3D12Resource* UploadChecker(Gpu& gpu)
{
    D3D12_RESOURCE_DESC desc{};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = kTexels;
    desc.Height = kTexels;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    D3D12_HEAP_PROPERTIES defaultHeap{};
    defaultHeap.Type = D3D12_HEAP_TYPE_DEFAULT;
    ID3D12Resource* texture = nullptr;
    // Created in the copy destination state because the copy is its first use, which saves a
    // barrier before it.
    Check(gpu.device->CreateCommittedResource(&defaultHeap, D3D12_HEAP_FLAG_NONE, &desc,
                                              D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
                                              IID_PPV_ARGS(&texture)),
          "CreateCommittedResource (texture)");

    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    UINT64 uploadSize = 0;
    // Row pitch in an upload buffer must be a multiple of 256 bytes. Here 64 texels x 4 bytes is
    // exactly 256, but another width could be padded, which is why the loop below steps by
    // RowPitch and not by kTexels * 4.
    gpu.device->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, nullptr, nullptr, &uploadSize);
    ID3D12Resource* upload = UploadBufferOf(gpu.device, uploadSize, "CreateCommittedResource (upload)");
    UINT8* mapped = nullptr;
    Check(upload->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), "Map");
    for (UINT y = 0; y < kTexels; ++y)
    {
        for (UINT x = 0; x < kTexels; ++x)
        {
            // Integer division gives the cell, and the parity of the sum picks the colour. Texel
            // (0, 0) gives 0 + 0, light; (8, 0) gives 1 + 0, dark; (8, 8) gives 1 + 1, light
            // again.
            const UINT8* colour = ((x / kCell + y / kCell) % 2 == 0) ? kLight : kDark;
            std::memcpy(mapped + footprint.Offset + y * footprint.Footprint.RowPitch + x * 4, colour, 4);
        }
    }
    upload->Unmap(0, nullptr);

    Check(gpu.allocator->Reset(), "allocator Reset");
    // The list has to be closed at this point, which WinMain sees to right after creating it. A
    // copy needs no pipeline state, hence the null.
    Check(gpu.list->Reset(gpu.allocator, nullptr), "list Reset");
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = texture;
    to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    to.SubresourceIndex = 0;
    D3D12_TEXTURE_COPY_LOCATION from{};
    from.pResource = upload;
    from.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    from.PlacedFootprint = footprint;
    gpu.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    // This is the texture's only transition; the frame loop samples it in this state and never
    // changes it.
    const D3D12_RESOURCE_BARRIER readable =
        Transition(texture, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    gpu.list->ResourceBarrier(1, &readable);
    gpu.Submit();
    // Command lists do not keep resources alive, so the upload buffer has to outlast the copy on
    // the GPU. The wait also leaves the allocator free for the first frame's reset.
    gpu.Flush();
    upload->Release();
    return texture;
}

// Root parameter 0 is a table holding one SRV at register t0, and the sampler is fixed at s0, both
// visible to the pixel shader only. The frame loop binds the table by that index. The caller owns
// the result.
ID3D12RootSignature* TexturedRootSignature(ID3D12Device* device)
{
    D3D12_DESCRIPTOR_RANGE range{};
    range.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
    range.NumDescriptors = 1;
    range.BaseShaderRegister = 0;
    range.OffsetInDescriptorsFromTableStart = D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND;
    D3D12_ROOT_PARAMETER table{};
    table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    table.DescriptorTable.NumDescriptorRanges = 1;
    table.DescriptorTable.pDescriptorRanges = &range;
    table.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    D3D12_STATIC_SAMPLER_DESC sampler{};
    // Point filtering returns one texel unblended, so cell edges stay sharp and only the two
    // checker colours can come out.
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.AddressV = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.MaxLOD = D3D12_FLOAT32_MAX;
    sampler.ShaderRegister = 0;
    sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    D3D12_ROOT_SIGNATURE_DESC desc{};
    desc.NumParameters = 1;
    desc.pParameters = &table;
    desc.NumStaticSamplers = 1;
    desc.pStaticSamplers = &sampler;
    // Without this flag, a pipeline that has an input layout cannot be created with this root
    // signature.
    desc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    ID3DBlob* serialized = nullptr;
    ID3DBlob* errors = nullptr;
    Check(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &serialized, &errors),
          "D3D12SerializeRootSignature");
    ID3D12RootSignature* rootSignature = nullptr;
    Check(device->CreateRootSignature(0, serialized->GetBufferPointer(), serialized->GetBufferSize(),
                                      IID_PPV_ARGS(&rootSignature)),
          "CreateRootSignature");
    serialized->Release();
    return rootSignature;
}

ID3D12PipelineState* TexturedPipeline(ID3D12Device* device, ID3D12RootSignature* rootSignature)
{
    const std::wstring shader = ShaderPath();
    ID3DBlob* vs = Compile(shader, "VS", "vs_5_0");
    ID3DBlob* ps = Compile(shader, "PS", "ps_5_0");
    // Both elements come from slot 0; uv starts at byte 8, after the two 4-byte floats of
    // position. The semantic names must match the vertex shader's inputs.
    D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0}};
    D3D12_GRAPHICS_PIPELINE_STATE_DESC pso{};
    pso.InputLayout = {layout, 2};
    pso.pRootSignature = rootSignature;
    pso.VS = {vs->GetBufferPointer(), vs->GetBufferSize()};
    pso.PS = {ps->GetBufferPointer(), ps->GetBufferSize()};
    // Zero is not a valid fill or cull mode, so the zeroed description needs both set. With
    // culling off, the winding of the quad's triangles does not matter.
    pso.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    pso.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
    pso.RasterizerState.DepthClipEnable = TRUE;
    // A zero mask would discard every colour write. Blending itself stays disabled; the factors
    // below amount to source x 1 + destination x 0, the plain source colour.
    pso.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    pso.BlendState.RenderTarget[0].SrcBlend = D3D12_BLEND_ONE;
    pso.BlendState.RenderTarget[0].DestBlend = D3D12_BLEND_ZERO;
    pso.BlendState.RenderTarget[0].BlendOp = D3D12_BLEND_OP_ADD;
    pso.BlendState.RenderTarget[0].SrcBlendAlpha = D3D12_BLEND_ONE;
    pso.BlendState.RenderTarget[0].DestBlendAlpha = D3D12_BLEND_ZERO;
    pso.BlendState.RenderTarget[0].BlendOpAlpha = D3D12_BLEND_OP_ADD;
    // Left at zero, this would mask out every sample and nothing would be drawn.
    pso.SampleMask = 0xFFFFFFFFu;
    pso.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    pso.NumRenderTargets = 1;
    // Must match the format of the swap chain's buffers. The depth state stays zeroed, so depth
    // testing is off and the frame loop binds no depth buffer.
    pso.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
    pso.SampleDesc.Count = 1;
    ID3D12PipelineState* pipeline = nullptr;
    Check(device->CreateGraphicsPipelineState(&pso, IID_PPV_ARGS(&pipeline)), "CreateGraphicsPipelineState");
    // The pipeline no longer needs the bytecode once it has been created.
    vs->Release();
    ps->Release();
    return pipeline;
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    BareD3D12::g_Program = "TextureProbe";
    // An argument of "5" runs for five seconds. Text that does not start with a number parses as
    // 0, so the loop ends before drawing a frame.
    const double seconds = commandLine && commandLine[0] ? std::strtod(commandLine, nullptr) : 30.0;

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = L"TextureProbeWnd";
    RegisterClassW(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    // Starts as the wanted client area and is grown by AdjustWindowRect to include borders and
    // caption. Left and top can become negative, so the window size is taken as differences.
    RECT rect{0, 0, static_cast<LONG>(kSize), static_cast<LONG>(kSize)};
    AdjustWindowRect(&rect, style, FALSE);
    HWND hwnd =
        CreateWindowExW(0, L"TextureProbeWnd", L"TextureProbe", style, CW_USEDEFAULT, CW_USEDEFAULT,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, SW_SHOW);

    IDXGIFactory4* factory = nullptr;
    Check(CreateDXGIFactory1(IID_PPV_ARGS(&factory)), "CreateDXGIFactory1");
    Gpu gpu;
    Check(D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&gpu.device)), "D3D12CreateDevice");
    D3D12_COMMAND_QUEUE_DESC queueDesc{};
    queueDesc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    Check(gpu.device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&gpu.queue)), "CreateCommandQueue");
    Check(gpu.device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&gpu.allocator)),
          "CreateCommandAllocator");
    Check(gpu.device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, gpu.allocator, nullptr,
                                        IID_PPV_ARGS(&gpu.list)),
          "CreateCommandList");
    // A new command list is open for recording, while Reset expects a closed one, so it is closed
    // here for UploadChecker's reset.
    gpu.list->Close();
    Check(gpu.device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&gpu.fence)), "CreateFence");

    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferDesc.Width = kSize;
    sd.BufferDesc.Height = kSize;
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.SampleDesc.Count = 1;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // Flip-model swap chains need at least two buffers and do not allow multisampled ones.
    sd.BufferCount = 2;
    sd.OutputWindow = hwnd;
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    IDXGISwapChain* swapChain = nullptr;
    // In Direct3D 12 the swap chain is given the command queue, not the device, because presents
    // are ordered with that queue's work.
    Check(factory->CreateSwapChain(gpu.queue, &sd, &swapChain), "CreateSwapChain");

    D3D12_DESCRIPTOR_HEAP_DESC rtvDesc{};
    rtvDesc.NumDescriptors = 2;
    rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    ID3D12DescriptorHeap* rtvHeap = nullptr;
    Check(gpu.device->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&rtvHeap)), "CreateDescriptorHeap (RTV)");
    // The descriptor size varies between devices, so it is queried; buffer i has its view at
    // rtvStart.ptr + i * rtvSize.
    const UINT rtvSize = gpu.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    const D3D12_CPU_DESCRIPTOR_HANDLE rtvStart =
        d3dUtil::StructResult(rtvHeap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart);
    ID3D12Resource* backBuffers[2] = {};
    for (UINT i = 0; i < 2; ++i)
    {
        Check(swapChain->GetBuffer(i, IID_PPV_ARGS(&backBuffers[i])), "GetBuffer");
        const D3D12_CPU_DESCRIPTOR_HANDLE handle{rtvStart.ptr + i * rtvSize};
        gpu.device->CreateRenderTargetView(backBuffers[i], nullptr, handle);
    }

    ID3D12Resource* checker = UploadChecker(gpu);
    D3D12_DESCRIPTOR_HEAP_DESC srvDesc{};
    srvDesc.NumDescriptors = 1;
    srvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    // Only a shader-visible heap can be bound to a command list and read through a descriptor
    // table.
    srvDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    ID3D12DescriptorHeap* srvHeap = nullptr;
    Check(gpu.device->CreateDescriptorHeap(&srvDesc, IID_PPV_ARGS(&srvHeap)), "CreateDescriptorHeap (SRV)");
    D3D12_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Texture2D.MipLevels = 1;
    gpu.device->CreateShaderResourceView(
        checker, &view,
        d3dUtil::StructResult(srvHeap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart));
    // The CPU handle above was for writing the descriptor; the GPU handle to the same slot is what
    // the root table takes.
    const D3D12_GPU_DESCRIPTOR_HANDLE srvTable =
        d3dUtil::StructResult(srvHeap, &ID3D12DescriptorHeap::GetGPUDescriptorHandleForHeapStart);

    ID3D12RootSignature* rootSignature = TexturedRootSignature(gpu.device);
    ID3D12PipelineState* pipeline = TexturedPipeline(gpu.device, rootSignature);

    // Two triangles over the whole client area; texture v grows downwards as screen y does.
    const Vertex quad[4] = {{{-1, 1}, {0, 0}}, {{1, 1}, {1, 0}}, {{-1, -1}, {0, 1}}, {{1, -1}, {1, 1}}};
    ID3D12Resource* vb = UploadBufferOf(gpu.device, sizeof(quad), "CreateCommittedResource (upload)");
    void* mapped = nullptr;
    Check(vb->Map(0, nullptr, &mapped), "Map");
    std::memcpy(mapped, quad, sizeof(quad));
    vb->Unmap(0, nullptr);
    // 64 bytes in all, with a stride of 16, for four vertices.
    const D3D12_VERTEX_BUFFER_VIEW vbv{vb->GetGPUVirtualAddress(), sizeof(quad), sizeof(Vertex)};

    const D3D12_VIEWPORT viewport{0, 0, static_cast<float>(kSize), static_cast<float>(kSize), 0, 1};
    const D3D12_RECT scissor{0, 0, static_cast<LONG>(kSize), static_cast<LONG>(kSize)};
    const float clear[4] = {0.690196097f, 0.768627524f, 0.870588303f, 1.0f};
    UINT backBuffer = 0;
    bool announced = false;
    bool quit = false;
    const auto start = std::chrono::steady_clock::now();
    while (!quit && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
    {
        MSG msg;
        // Empties the message queue before each frame so that the window stays responsive.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
                quit = true;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (quit)
            break;
        // Allowed because the Flush at the end of the previous frame, or of the texture upload,
        // has waited for the commands stored in this allocator.
        Check(gpu.allocator->Reset(), "allocator Reset");
        Check(gpu.list->Reset(gpu.allocator, pipeline), "list Reset");
        // Resetting the list drops the viewport, scissor and bindings, so they are all set again
        // for each frame.
        gpu.list->RSSetViewports(1, &viewport);
        gpu.list->RSSetScissorRects(1, &scissor);
        const D3D12_CPU_DESCRIPTOR_HANDLE rtv{rtvStart.ptr + backBuffer * rtvSize};
        // Swap chain buffers start out in the present state and are returned to it below, so this
        // holds from the first frame on.
        const D3D12_RESOURCE_BARRIER toTarget = Transition(
            backBuffers[backBuffer], D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
        gpu.list->ResourceBarrier(1, &toTarget);
        gpu.list->OMSetRenderTargets(1, &rtv, TRUE, nullptr);
        // The quad covers the whole target, so this colour shows only where the draw produced
        // nothing.
        gpu.list->ClearRenderTargetView(rtv, clear, 0, nullptr);
        ID3D12DescriptorHeap* heaps[] = {srvHeap};
        // The heap must be set before a table that points into it, and the root signature before
        // its arguments, since changing the signature invalidates them.
        gpu.list->SetDescriptorHeaps(1, heaps);
        gpu.list->SetGraphicsRootSignature(rootSignature);
        gpu.list->SetGraphicsRootDescriptorTable(0, srvTable);
        gpu.list->IASetVertexBuffers(0, 1, &vbv);
        // As a strip, the four vertices make triangles 0-1-2 and 1-2-3, so no index buffer is
        // needed.
        gpu.list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        gpu.list->DrawInstanced(4, 1, 0, 0);
        const D3D12_RESOURCE_BARRIER toPresent = Transition(
            backBuffers[backBuffer], D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
        gpu.list->ResourceBarrier(1, &toPresent);
        gpu.Submit();
        // An interval of 0 does not wait for vertical sync; the sleep at the end of the loop sets
        // the pace.
        Check(swapChain->Present(0, 0), "Present");
        // Follows the swap chain's rotation by hand: 0, 1, 0, 1. It must advance exactly once per
        // Present.
        backBuffer = (backBuffer + 1) % 2;
        gpu.Flush();
        if (!announced)
        {
            std::printf("TextureProbe: first frame\n");
            // Output to a pipe or file is buffered, so without the flush a waiting reader might
            // not see the line until the program exits.
            std::fflush(stdout);
            announced = true;
        }
        // A still picture: a few frames a second keep the window current without using a core.
        Sleep(50);
    }
    // Lets the GPU finish with the swap chain's buffers before their window goes away.
    gpu.Flush();
    DestroyWindow(hwnd);
    return 0;
}
