// Reference for the engine's frame rate: the same 21 boxes seen from the same camera (so the
// software rasterizer fills the same pixels), one 256-byte constant buffer each
// bound as a root constant-buffer view, a fence wait per frame, and the platform reads the engine
// makes every frame (256 GetAsyncKeyState calls and one GetCursorPos). It draws in the engine's
// window size and runs for the number of seconds given on the command line, then prints
// "frames=<n> seconds=<s> fps=<f>" on standard output. A second number adds that many boxes in
// view (ExtraBoxes.h), each with its own constant buffer, as the scaled demo adds entities.
#include "BareD3D12.win32.h"
#include "DirectXFiles/ComStructResult.h"
#include "DirectXFiles/D3D12Headers.win32.h"
#include "ExtraBoxes.h"
#include "MainSceneLayout.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

using BareD3D12::Check;
using BareD3D12::Transition;
using BareD3D12::UploadBufferOf;
using BareD3D12::WindowProc;

namespace
{
// mul takes the position as a row vector on the left, so the matrix has to arrive as the transpose
// of glm's column-vector product; the frame loop transposes it before writing.
const char* kShader = R"(
cbuffer cbPerObject : register(b0) { float4x4 gWorldViewProj; };
struct VertexIn { float3 PosL : POSITION; float4 Color : COLOR; };
struct VertexOut { float4 PosH : SV_POSITION; float4 Color : COLOR; };
VertexOut VS(VertexIn vin) { VertexOut o; o.PosH = mul(float4(vin.PosL, 1.0f), gWorldViewProj); o.Color = vin.Color; return o; }
float4 PS(VertexOut pin) : SV_Target { return pin.Color; }
)";

// Packed floats, 28 bytes in all: the input layout's offset of 12 for the colour and the vertex
// view's stride both depend on this order and these sizes.
struct Vertex
{
    float position[3];
    float color[4];
};

} // namespace

// Creates all device objects once, then repeats one frame: pump messages, read keys and cursor,
// write the constants, record, submit, present, wait on the fence. The wait at the end lets a
// single allocator, command list and set of constant buffers serve each frame.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // Set before the first Check, which puts this name at the start of a failure's line.
    BareD3D12::g_Program = "ReferenceLoop";
    char* rest = nullptr;
    // strtod leaves rest just after the first number. For "5 1000" it points at " 1000", which
    // strtoul reads as 1000 boxes; for "5" it points at the end and gives 0. With an empty command
    // line rest stays null, so the run lasts 10 seconds without extra boxes.
    const double seconds = commandLine && commandLine[0] ? std::strtod(commandLine, &rest) : 10.0;
    const size_t extraBoxes = rest != nullptr ? std::strtoul(rest, nullptr, 10) : 0;
    const UINT width = 720, height = 480;

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = L"ReferenceWnd";
    RegisterClassW(&wc);
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Grows the rectangle by the frame and title bar so that the client area, not the outer
    // window, is 720 by 480 like the swap chain. Left and top may turn negative, hence the
    // differences passed as the window size.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd =
        CreateWindowExW(0, L"ReferenceWnd", L"Reference", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, SW_SHOW);

    IDXGIFactory4* factory = nullptr;
    Check(CreateDXGIFactory1(IID_PPV_ARGS(&factory)), "CreateDXGIFactory1");
    ID3D12Device* device = nullptr;
    Check(D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device)), "D3D12CreateDevice");
    ID3D12CommandQueue* queue = nullptr;
    D3D12_COMMAND_QUEUE_DESC queueDesc{};
    queueDesc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    Check(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), "CreateCommandQueue");
    ID3D12CommandAllocator* allocator = nullptr;
    Check(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
          "allocator");
    ID3D12GraphicsCommandList* list = nullptr;
    Check(
        device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator, nullptr, IID_PPV_ARGS(&list)),
        "CreateCommandList");
    // A new list is already recording, while the Reset that opens each frame needs a closed one.
    list->Close();
    ID3D12Fence* fence = nullptr;
    // Matches the fence's initial value and goes up before each signal, so the first frame waits
    // for 1.
    UINT64 fenceValue = 0;
    Check(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), "CreateFence");

    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferDesc.Width = width;
    sd.BufferDesc.Height = height;
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.SampleDesc.Count = 1;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // The flip model needs at least two buffers and no multisampling, which is why
    // SampleDesc.Count is 1.
    sd.BufferCount = 2;
    sd.OutputWindow = hwnd;
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    IDXGISwapChain* swapChain = nullptr;
    // In Direct3D 12 the swap chain is given the command queue rather than the device, because
    // presents are ordered with that queue's work.
    Check(factory->CreateSwapChain(queue, &sd, &swapChain), "CreateSwapChain");

    D3D12_DESCRIPTOR_HEAP_DESC rtvDesc{};
    rtvDesc.NumDescriptors = 2;
    rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    ID3D12DescriptorHeap* rtvHeap = nullptr;
    Check(device->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&rtvHeap)), "rtv heap");
    D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{};
    dsvDesc.NumDescriptors = 1;
    dsvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_DSV;
    ID3D12DescriptorHeap* dsvHeap = nullptr;
    Check(device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&dsvHeap)), "dsv heap");
    // The distance between descriptors depends on the device, so it is asked for at run time; the
    // view of buffer i lies at rtvStart.ptr + i * rtvSize.
    const UINT rtvSize = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    const D3D12_CPU_DESCRIPTOR_HANDLE rtvStart =
        d3dUtil::StructResult(rtvHeap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart);
    const D3D12_CPU_DESCRIPTOR_HANDLE dsv =
        d3dUtil::StructResult(dsvHeap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart);
    ID3D12Resource* backBuffers[2] = {};
    for (UINT i = 0; i < 2; ++i)
    {
        Check(swapChain->GetBuffer(i, IID_PPV_ARGS(&backBuffers[i])), "GetBuffer");
        D3D12_CPU_DESCRIPTOR_HANDLE handle{rtvStart.ptr + i * rtvSize};
        device->CreateRenderTargetView(backBuffers[i], nullptr, handle);
    }
    // The depth buffer is created ready for writing and stays in that state, so the frame loop has
    // no barrier for it. Its size must match the back buffers, and its clear value equals the
    // depth of 1.0 that each frame clears to.
    D3D12_HEAP_PROPERTIES defaultHeap{};
    defaultHeap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC depthDesc{};
    depthDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    depthDesc.Width = width;
    depthDesc.Height = height;
    depthDesc.DepthOrArraySize = 1;
    depthDesc.MipLevels = 1;
    depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthDesc.SampleDesc.Count = 1;
    depthDesc.Flags = D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    D3D12_CLEAR_VALUE depthClear{};
    depthClear.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthClear.DepthStencil.Depth = 1.0f;
    ID3D12Resource* depth = nullptr;
    Check(device->CreateCommittedResource(&defaultHeap, D3D12_HEAP_FLAG_NONE, &depthDesc,
                                          D3D12_RESOURCE_STATE_DEPTH_WRITE, &depthClear,
                                          IID_PPV_ARGS(&depth)),
          "depth buffer");
    device->CreateDepthStencilView(depth, nullptr, dsv);

    // The register and space are left at zero, which matches b0 in the shader. A root
    // constant-buffer view takes a GPU address directly, so no shader-visible descriptor heap is
    // needed.
    D3D12_ROOT_PARAMETER param{};
    param.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
    param.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    D3D12_ROOT_SIGNATURE_DESC rootDesc{};
    rootDesc.NumParameters = 1;
    rootDesc.pParameters = &param;
    // Without this flag the pipeline could not use an input layout with this root signature.
    rootDesc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    ID3DBlob* serialized = nullptr;
    Check(D3D12SerializeRootSignature(&rootDesc, D3D_ROOT_SIGNATURE_VERSION_1, &serialized, nullptr),
          "root sig");
    ID3D12RootSignature* rootSignature = nullptr;
    Check(device->CreateRootSignature(0, serialized->GetBufferPointer(), serialized->GetBufferSize(),
                                      IID_PPV_ARGS(&rootSignature)),
          "CreateRootSignature");
    ID3DBlob* vs = nullptr;
    ID3DBlob* ps = nullptr;
    // Both stages come from the same source and differ in entry point and target. No error blob is
    // requested, so a failed compile reports just the step and its HRESULT.
    Check(D3DCompile(kShader, std::strlen(kShader), nullptr, nullptr, nullptr, "VS", "vs_5_0", 0, 0, &vs,
                     nullptr),
          "compile VS");
    Check(D3DCompile(kShader, std::strlen(kShader), nullptr, nullptr, nullptr, "PS", "ps_5_0", 0, 0, &ps,
                     nullptr),
          "compile PS");
    D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0}};
    // The description starts zeroed, and zero is not a usable default for many fields, so the
    // rasterizer, blend and depth values have to be filled in by hand.
    D3D12_GRAPHICS_PIPELINE_STATE_DESC pso{};
    pso.InputLayout = {layout, 2};
    pso.pRootSignature = rootSignature;
    pso.VS = {vs->GetBufferPointer(), vs->GetBufferSize()};
    pso.PS = {ps->GetBufferPointer(), ps->GetBufferSize()};
    pso.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    // Clockwise triangles are the front faces, since FrontCounterClockwise stays false; the index
    // order below depends on this.
    pso.RasterizerState.CullMode = D3D12_CULL_MODE_BACK;
    pso.RasterizerState.DepthClipEnable = TRUE;
    // A zero mask would discard the colour output. Blending itself stays disabled, so the pixel
    // shader's colour replaces what was there.
    pso.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    pso.BlendState.RenderTarget[0].SrcBlend = D3D12_BLEND_ONE;
    pso.BlendState.RenderTarget[0].DestBlend = D3D12_BLEND_ZERO;
    pso.BlendState.RenderTarget[0].BlendOp = D3D12_BLEND_OP_ADD;
    pso.BlendState.RenderTarget[0].SrcBlendAlpha = D3D12_BLEND_ONE;
    pso.BlendState.RenderTarget[0].DestBlendAlpha = D3D12_BLEND_ZERO;
    pso.BlendState.RenderTarget[0].BlendOpAlpha = D3D12_BLEND_OP_ADD;
    pso.DepthStencilState.DepthEnable = TRUE;
    pso.DepthStencilState.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
    // With depth cleared to 1.0, the nearest surface wins, and at equal depth the box drawn first
    // keeps the pixel.
    pso.DepthStencilState.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
    // Left at zero, this would mask out every sample and nothing would be drawn.
    pso.SampleMask = 0xFFFFFFFFu;
    pso.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    pso.NumRenderTargets = 1;
    pso.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
    pso.SampleDesc.Count = 1;
    // Must agree with the depth buffer's format, just as RTVFormats[0] must agree with the swap
    // chain's.
    pso.DSVFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
    ID3D12PipelineState* pipeline = nullptr;
    Check(device->CreateGraphicsPipelineState(&pso, IID_PPV_ARGS(&pipeline)), "pipeline");

    // The eight corners of a cube from -1 to 1, so a box is twice its scale across: the extra
    // boxes' scale of 0.05 gives a width of 0.1.
    const Vertex vertices[8] = {{{-1, -1, -1}, {1, 1, 1, 1}}, {{-1, 1, -1}, {0, 0, 0, 1}},
                                {{1, 1, -1}, {1, 0, 0, 1}},   {{1, -1, -1}, {0, 0.5f, 0, 1}},
                                {{-1, -1, 1}, {0, 0, 1, 1}},  {{-1, 1, 1}, {1, 1, 0, 1}},
                                {{1, 1, 1}, {0, 1, 1, 1}},    {{1, -1, 1}, {1, 0, 1, 1}}};
    // Six faces of two triangles each, wound clockwise seen from outside. The first, 0 1 2, goes
    // bottom left, top left, top right on the z = -1 side, which faces the camera.
    const UINT16 indices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 4, 5, 1, 4, 1, 0,
                                3, 2, 6, 3, 6, 7, 1, 5, 6, 1, 6, 2, 4, 0, 3, 4, 3, 7};
    // Geometry in an upload heap: the reference measures the frame, not the start-up upload.
    ID3D12Resource* vb = UploadBufferOf(device, sizeof(vertices));
    ID3D12Resource* ib = UploadBufferOf(device, sizeof(indices));
    void* mapped = nullptr;
    // Upload-heap buffers may stay mapped while the GPU reads them, so there is no Unmap; the
    // pointer variable is simply reused for the index buffer.
    vb->Map(0, nullptr, &mapped);
    std::memcpy(mapped, vertices, sizeof(vertices));
    ib->Map(0, nullptr, &mapped);
    std::memcpy(mapped, indices, sizeof(indices));
    // 8 vertices of 28 bytes make 224 bytes, and 36 indices of 2 bytes make 72; the index format
    // has to match the UINT16 array.
    D3D12_VERTEX_BUFFER_VIEW vbv{vb->GetGPUVirtualAddress(), sizeof(vertices), sizeof(Vertex)};
    D3D12_INDEX_BUFFER_VIEW ibv{ib->GetGPUVirtualAddress(), sizeof(indices), DXGI_FORMAT_R16_UINT};

    // The demo's first frame: the camera 5 units behind the player, looking along +z.
    std::vector<Placement> boxes{kPlayer};
    // The player is already first in the list; hidden placements are skipped, so they cost neither
    // a constant buffer nor a draw.
    for (const Placement& p : kWorld)
    {
        if (p.visible)
            boxes.push_back(p);
    }
    for (size_t i = 0; i < extraBoxes; ++i)
        boxes.push_back(ExtraBox(i));
    const glm::vec3 eye(kPlayer.position[0], kPlayer.position[1], kPlayer.position[2] - 5.0f);
    // Applied right to left: view, then projection, with depth mapped to 0..1 as Direct3D expects.
    // The cast matters, because 720 / 480 in integers would be 1 instead of 1.5. The camera does
    // not move, so this is computed once.
    const glm::mat4 viewProj =
        glm::perspectiveLH_ZO(0.25f * glm::pi<float>(), static_cast<float>(width) / height, 1.0f, 1000.0f) *
        glm::lookAtLH(eye, eye + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    // Parallel arrays: entry i holds the buffer of boxes[i] and the mapped pointer through which
    // its matrix is written.
    std::vector<ID3D12Resource*> constants(boxes.size());
    std::vector<glm::mat4*> constantData(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        // Constant data is bound in 256-byte units; the matrix fills the first 64 bytes. Each
        // buffer stays mapped for the whole run, so updating a box is a plain memory write.
        constants[i] = UploadBufferOf(device, 256);
        constants[i]->Map(0, nullptr, reinterpret_cast<void**>(&constantData[i]));
    }

    D3D12_VIEWPORT viewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    D3D12_RECT scissor{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    const float clear[4] = {0.690196097f, 0.768627524f, 0.870588303f, 1.0f};
    // Tracks the swap chain's current buffer by hand, which works because each pass through the
    // loop presents exactly once.
    UINT backBuffer = 0;
    long long frames = 0;
    // Started after the set-up, so device creation and shader compilation do not lower the
    // measured rate.
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    bool quit = false;
    while (!quit && elapsed < seconds)
    {
        MSG msg;
        // Empties the queue before drawing. Closing the window makes WindowProc post WM_QUIT; the
        // frame under way is still drawn and counted, and the loop then ends.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
                quit = true;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        int down = 0;
        for (int key = 0; key < 256; ++key)
            down += (GetAsyncKeyState(key) & 0x8000) != 0;
        POINT cursor;
        GetCursorPos(&cursor);
        // The volatile store gives the key count and cursor position a use that the optimiser has
        // to keep.
        static volatile long sink;
        sink = down + cursor.x;
        // Rewritten every frame, as the engine does.
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const Placement& p = boxes[i];
            // Scaling is applied before translation, so a box's position is not scaled: a corner
            // at 1 on an axis lands at position + scale. The fence wait of the previous frame has
            // ended, so the GPU is no longer reading the buffer written here.
            const glm::mat4 world = glm::scale(
                glm::translate(glm::mat4(1.0f), glm::vec3(p.position[0], p.position[1], p.position[2])),
                glm::vec3(p.scale[0], p.scale[1], p.scale[2]));
            *constantData[i] = glm::transpose(viewProj * world);
        }
        // Allowed only once the GPU has finished the commands recorded from this allocator, which
        // the fence wait at the end of each frame ensures.
        Check(allocator->Reset(), "allocator Reset");
        Check(list->Reset(allocator, nullptr), "list Reset");
        // A reset list keeps no state from the previous frame, so the viewport, scissor rectangle
        // and targets are set again each time.
        list->RSSetViewports(1, &viewport);
        list->RSSetScissorRects(1, &scissor);
        D3D12_CPU_DESCRIPTOR_HANDLE rtv{rtvStart.ptr + backBuffer * rtvSize};
        list->OMSetRenderTargets(1, &rtv, TRUE, &dsv);
        // The buffer must be in the render-target state before it is cleared or drawn to.
        D3D12_RESOURCE_BARRIER toTarget = Transition(backBuffers[backBuffer], D3D12_RESOURCE_STATE_PRESENT,
                                                     D3D12_RESOURCE_STATE_RENDER_TARGET);
        list->ResourceBarrier(1, &toTarget);
        list->ClearRenderTargetView(rtv, clear, 0, nullptr);
        list->ClearDepthStencilView(dsv, D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL, 1.0f, 0, 0,
                                    nullptr);
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            // The root signature has to be set before its root argument. Of these calls only the
            // constant-buffer address differs between boxes; the others repeat the same bindings,
            // so their cost grows with the box count too.
            list->SetGraphicsRootSignature(rootSignature);
            list->SetPipelineState(pipeline);
            list->SetGraphicsRootConstantBufferView(0, constants[i]->GetGPUVirtualAddress());
            list->IASetVertexBuffers(0, 1, &vbv);
            list->IASetIndexBuffer(&ibv);
            list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            list->DrawIndexedInstanced(36, 1, 0, 0, 0);
        }
        // Present requires the buffer to be back in the present state, so this is recorded after
        // the last draw.
        D3D12_RESOURCE_BARRIER toPresent = Transition(
            backBuffers[backBuffer], D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
        list->ResourceBarrier(1, &toPresent);
        // Errors made while recording surface here, and a list must be closed before it is
        // executed.
        Check(list->Close(), "Close");
        ID3D12CommandList* lists[] = {list};
        queue->ExecuteCommandLists(1, lists);
        // A sync interval of 0 does not wait for vertical blank, so the display's refresh rate is
        // not meant to limit the result.
        Check(swapChain->Present(0, 0), "Present");
        backBuffer = (backBuffer + 1) % 2;
        ++fenceValue;
        // The signal is queued behind this frame's commands, so the fence reaches the value only
        // when the GPU has completed them.
        Check(queue->Signal(fence, fenceValue), "Signal");
        if (fence->GetCompletedValue() < fenceValue)
        {
            HANDLE event = CreateEventExW(nullptr, nullptr, 0, EVENT_ALL_ACCESS);
            // If the GPU finishes between the check above and this call, the event is set at once,
            // so the wait cannot miss it.
            fence->SetEventOnCompletion(fenceValue, event);
            WaitForSingleObject(event, INFINITE);
            CloseHandle(event);
        }
        ++frames;
        // Taken after the fence wait, so the GPU's share of the frame is included. The limit is
        // tested between frames, so the run ends slightly past the requested time.
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Divides by the time measured, not the time requested: 600 frames in 10.005 seconds print
    // fps=60.0.
    std::printf("frames=%lld seconds=%.3f fps=%.1f\n", frames, elapsed, frames / elapsed);
    std::fflush(stdout);
    DestroyWindow(hwnd);
    return 0;
}
