/*
 * Draws one pixel through a descriptor table and compares what comes back with the texel that went
 * in, which tells a driver that drops tables from one that honours them. Run records the upload,
 * the draw and the readback on one command list, executes it on its own queue and waits for a
 * fence before it reads the result. A failing call throws Failed, from a helper or from Run
 * itself, and Run catches it, so a failure comes out as Unknown and not as a verdict on tables.
 */
#include "MeshRendering/DescriptorTableCheck.win32.h"

#include "DirectXFiles/d3dUtil.win32.h"

#include <cstring>

using Microsoft::WRL::ComPtr;

namespace
{
// The corners come from the vertex id alone, so no vertex buffer or input layout is needed: ids 0,
// 1 and 2 give (-1, 1), (3, 1) and (-1, -3), which covers the whole clip square. The sample point
// is fixed, since the texture has a single texel.
const char ShaderSource[] = R"(
Texture2D probeTexture : register(t0);
SamplerState pointSampler : register(s0);
float4 VS(uint id : SV_VertexID) : SV_POSITION
{
    // One triangle over the whole target.
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2.0f, -2.0f) + float2(-1.0f, 1.0f), 0.0f, 1.0f);
}
float4 PS(float4 position : SV_POSITION) : SV_TARGET
{
    return probeTexture.Sample(pointSampler, float2(0.5f, 0.5f));
}
)";

// Neither black nor the clear colour: what a dropped table or a skipped draw gives.
const uint8_t Texel[4] = {64, 160, 224, 255};
// Far from Texel in red and green (255 and 0 against 64 and 160), so a target left as cleared
// cannot pass the comparison.
const float Clear[4] = {1.0f, 0.0f, 1.0f, 1.0f};

// Thrown to leave the long run of calls at the first failure; the ComPtr locals release what was
// made so far.
struct Failed
{
    // Points at a string literal, so it outlives the unwinding.
    const char* call;
    HRESULT hr;
};

void Check(HRESULT hr, const char* call)
{
    if (FAILED(hr))
        throw Failed{call, hr};
}

ComPtr<ID3DBlob> Compile(const char* entryPoint, const char* target)
{
    ComPtr<ID3DBlob> byteCode;
    ComPtr<ID3DBlob> errors;
    Check(::D3DCompile(ShaderSource, sizeof(ShaderSource) - 1, "texture-check.hlsl", nullptr, nullptr, entryPoint,
                       target, 0, 0, byteCode.GetAddressOf(), errors.GetAddressOf()),
          "D3DCompile");
    return byteCode;
}

// The caller passes the state the heap type demands: an upload buffer must start in GENERIC_READ
// and a readback buffer in COPY_DEST, and both stay in it.
ComPtr<ID3D12Resource> Buffer(ID3D12Device* device, D3D12_HEAP_TYPE type, uint64_t bytes, D3D12_RESOURCE_STATES state)
{
    const CD3DX12_HEAP_PROPERTIES heap(type);
    const CD3DX12_RESOURCE_DESC desc = CD3DX12_RESOURCE_DESC::Buffer(bytes);
    ComPtr<ID3D12Resource> buffer;
    Check(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr, IID_PPV_ARGS(&buffer)),
          "CreateCommittedResource");
    return buffer;
}

// `clear` may be given only with a flag that allows render target or depth use; for the plain
// sampled texture it has to be null, or the creation fails.
ComPtr<ID3D12Resource> Texture(ID3D12Device* device, D3D12_RESOURCE_FLAGS flags, D3D12_RESOURCE_STATES state,
                               const D3D12_CLEAR_VALUE* clear)
{
    const CD3DX12_HEAP_PROPERTIES heap(D3D12_HEAP_TYPE_DEFAULT);
    const CD3DX12_RESOURCE_DESC desc = CD3DX12_RESOURCE_DESC::Tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1, 1, 1, 1, 0, flags);
    ComPtr<ID3D12Resource> texture;
    Check(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, clear, IID_PPV_ARGS(&texture)),
          "CreateCommittedResource");
    return texture;
}
} // namespace

namespace DescriptorTableCheck
{
// `reason` is written only for Unknown. `slot` is overwritten with a view of a texture local to
// this call, so it must not hold a descriptor still in use. `descriptorSize` must be the device's
// increment for this heap's type, as the CPU and GPU handles are both stepped by it.
Result Run(ID3D12Device* device, ID3D12DescriptorHeap* heap, uint32_t slot, uint32_t descriptorSize,
           std::string& reason)
{
    try
    {
        // The texel, through an upload buffer laid out as a copy wants it.
        ComPtr<ID3D12Resource> texture = Texture(device, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_COPY_DEST, nullptr);
        // Rows in a copy buffer must have a pitch that is a multiple of this alignment; one row of
        // one texel needs just one pitch, and the readback buffer takes the same layout.
        const uint64_t pitch = D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;
        ComPtr<ID3D12Resource> upload = Buffer(device, D3D12_HEAP_TYPE_UPLOAD, pitch, D3D12_RESOURCE_STATE_GENERIC_READ);
        void* mapped = nullptr;
        Check(upload->Map(0, nullptr, &mapped), "Map");
        std::memcpy(mapped, Texel, sizeof(Texel));
        upload->Unmap(0, nullptr);

        D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        view.Texture2D.MipLevels = 1;
        // Descriptor `slot` lies slot * descriptorSize bytes past the heap start; the draw below
        // names the same slot by its GPU handle.
        device->CreateShaderResourceView(
            texture.Get(), &view,
            CD3DX12_CPU_DESCRIPTOR_HANDLE(
                d3dUtil::StructResult(heap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart),
                static_cast<INT>(slot), descriptorSize));

        // The same colour as the clear recorded below: a clear that differs from the value given
        // at creation may be slower and brings a debug layer warning.
        D3D12_CLEAR_VALUE clear = {};
        clear.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        std::memcpy(clear.Color, Clear, sizeof(Clear));
        ComPtr<ID3D12Resource> target =
            Texture(device, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET, &clear);
        ComPtr<ID3D12DescriptorHeap> targetHeap;
        D3D12_DESCRIPTOR_HEAP_DESC targetHeapDesc = {};
        targetHeapDesc.NumDescriptors = 1;
        targetHeapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
        Check(device->CreateDescriptorHeap(&targetHeapDesc, IID_PPV_ARGS(&targetHeap)), "CreateDescriptorHeap");
        const D3D12_CPU_DESCRIPTOR_HANDLE targetView =
            d3dUtil::StructResult(targetHeap.Get(), &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart);
        device->CreateRenderTargetView(target.Get(), nullptr, targetView);
        ComPtr<ID3D12Resource> readback = Buffer(device, D3D12_HEAP_TYPE_READBACK, pitch, D3D12_RESOURCE_STATE_COPY_DEST);

        // The mesh renderer's textured root signature: one SRV table at t0 and a static sampler.
        CD3DX12_DESCRIPTOR_RANGE range;
        range.Init(D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0);
        CD3DX12_ROOT_PARAMETER parameter;
        parameter.InitAsDescriptorTable(1, &range, D3D12_SHADER_VISIBILITY_PIXEL);
        // A static sampler is part of the root signature, so the texture table is the one thing
        // the shaders take from a heap.
        const CD3DX12_STATIC_SAMPLER_DESC sampler(0, D3D12_FILTER_MIN_MAG_MIP_POINT);
        const CD3DX12_ROOT_SIGNATURE_DESC rootDesc(1, &parameter, 1, &sampler);
        ComPtr<ID3DBlob> serialized;
        ComPtr<ID3DBlob> errors;
        Check(::D3D12SerializeRootSignature(&rootDesc, D3D_ROOT_SIGNATURE_VERSION_1, serialized.GetAddressOf(),
                                            errors.GetAddressOf()),
              "D3D12SerializeRootSignature");
        ComPtr<ID3D12RootSignature> root;
        Check(device->CreateRootSignature(0, serialized->GetBufferPointer(), serialized->GetBufferSize(),
                                          IID_PPV_ARGS(&root)),
              "CreateRootSignature");
        const ComPtr<ID3DBlob> vertexShader = Compile("VS", "vs_5_0");
        const ComPtr<ID3DBlob> pixelShader = Compile("PS", "ps_5_0");
        D3D12_GRAPHICS_PIPELINE_STATE_DESC pipelineDesc;
        std::memset(&pipelineDesc, 0, sizeof(pipelineDesc));
        pipelineDesc.pRootSignature = root.Get();
        pipelineDesc.VS = {vertexShader->GetBufferPointer(), vertexShader->GetBufferSize()};
        pipelineDesc.PS = {pixelShader->GetBufferPointer(), pixelShader->GetBufferSize()};
        pipelineDesc.RasterizerState = CD3DX12_RASTERIZER_DESC(D3D12_DEFAULT);
        pipelineDesc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
        pipelineDesc.BlendState = CD3DX12_BLEND_DESC(D3D12_DEFAULT);
        pipelineDesc.DepthStencilState.DepthEnable = FALSE;
        // The memset left this at 0, which would mask out every sample and leave the target at its
        // clear colour.
        pipelineDesc.SampleMask = UINT_MAX;
        pipelineDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        pipelineDesc.NumRenderTargets = 1;
        pipelineDesc.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
        pipelineDesc.SampleDesc.Count = 1;
        ComPtr<ID3D12PipelineState> pipeline;
        Check(device->CreateGraphicsPipelineState(&pipelineDesc, IID_PPV_ARGS(&pipeline)),
              "CreateGraphicsPipelineState");

        // A queue of its own: the frame's command list stays as it was, open.
        D3D12_COMMAND_QUEUE_DESC queueDesc = {};
        queueDesc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
        ComPtr<ID3D12CommandQueue> queue;
        Check(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), "CreateCommandQueue");
        ComPtr<ID3D12CommandAllocator> allocator;
        Check(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
              "CreateCommandAllocator");
        ComPtr<ID3D12GraphicsCommandList> list;
        // Created open and with the pipeline already set, so recording starts with no Reset or
        // SetPipelineState.
        Check(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), pipeline.Get(),
                                        IID_PPV_ARGS(&list)),
              "CreateCommandList");

        D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
        footprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1, 1, static_cast<UINT>(pitch)};
        const CD3DX12_TEXTURE_COPY_LOCATION textureAt(texture.Get(), 0);
        const CD3DX12_TEXTURE_COPY_LOCATION uploadAt(upload.Get(), footprint);
        list->CopyTextureRegion(&textureAt, 0, 0, 0, &uploadAt, nullptr);
        // The texture was created as a copy destination; the pixel shader may read it only after
        // this transition.
        const CD3DX12_RESOURCE_BARRIER readable = CD3DX12_RESOURCE_BARRIER::Transition(
            texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        list->ResourceBarrier(1, &readable);
        list->ClearRenderTargetView(targetView, Clear, 0, nullptr);
        list->OMSetRenderTargets(1, &targetView, FALSE, nullptr);
        const D3D12_VIEWPORT viewport = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        const D3D12_RECT scissor = {0, 0, 1, 1};
        list->RSSetViewports(1, &viewport);
        list->RSSetScissorRects(1, &scissor);
        list->SetGraphicsRootSignature(root.Get());
        ID3D12DescriptorHeap* heaps[] = {heap};
        list->SetDescriptorHeaps(1, heaps);
        list->SetGraphicsRootDescriptorTable(
            0, CD3DX12_GPU_DESCRIPTOR_HANDLE(
                   d3dUtil::StructResult(heap, &ID3D12DescriptorHeap::GetGPUDescriptorHandleForHeapStart),
                   static_cast<INT>(slot), descriptorSize));
        list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        list->DrawInstanced(3, 1, 0, 0);
        const CD3DX12_RESOURCE_BARRIER copyable = CD3DX12_RESOURCE_BARRIER::Transition(
            target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
        list->ResourceBarrier(1, &copyable);
        const CD3DX12_TEXTURE_COPY_LOCATION targetAt(target.Get(), 0);
        const CD3DX12_TEXTURE_COPY_LOCATION readbackAt(readback.Get(), footprint);
        list->CopyTextureRegion(&readbackAt, 0, 0, 0, &targetAt, nullptr);
        Check(list->Close(), "Close");
        ID3D12CommandList* lists[] = {list.Get()};
        queue->ExecuteCommandLists(1, lists);

        ComPtr<ID3D12Fence> fence;
        Check(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), "CreateFence");
        // Queued after the list, so the fence reaches 1 only once the copy to `readback` has
        // finished.
        Check(queue->Signal(fence.Get(), 1), "Signal");
        // The list uses objects held by this function's ComPtrs, and Direct3D 12 does not keep
        // them alive for it, hence a wait before they go.
        if (fence->GetCompletedValue() < 1)
        {
            const HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
            if (done == nullptr)
                throw Failed{"CreateEventW", HRESULT_FROM_WIN32(::GetLastError())};
            const HRESULT hr = fence->SetEventOnCompletion(1, done);
            if (SUCCEEDED(hr))
                ::WaitForSingleObject(done, 5000);
            ::CloseHandle(done);
            // Looked at after CloseHandle, so that throwing does not leak the event.
            Check(hr, "SetEventOnCompletion");
            // The fence, not the wait's return value, decides: if it has not reached 1 after five
            // seconds, the answer is Unknown.
            if (fence->GetCompletedValue() < 1)
                throw Failed{"WaitForSingleObject", HRESULT_FROM_WIN32(WAIT_TIMEOUT)};
        }

        uint8_t pixel[4] = {};
        // The CPU reads four bytes; the empty range given to Unmap says that it wrote none.
        const D3D12_RANGE read = {0, sizeof(pixel)};
        Check(readback->Map(0, &read, &mapped), "Map");
        std::memcpy(pixel, mapped, sizeof(pixel));
        const D3D12_RANGE written = {0, 0};
        readback->Unmap(0, &written);
        for (int c = 0; c < 4; ++c)
        {
            // Two steps of rounding are let through per channel: 64 passes from 62 to 66, 255 from
            // 253 up. The uint8_t values are promoted to int, so adding 2 to 255 does not wrap.
            // Black fails on red, as 0 + 2 is below 64.
            if (pixel[c] + 2 < Texel[c] || pixel[c] > Texel[c] + 2)
                return Result::Ignored;
        }
        return Result::Works;
    }
    catch (const Failed& failed)
    {
        reason = d3dUtil::FailedCallLines(failed.call, failed.hr);
        return Result::Unknown;
    }
}
} // namespace DescriptorTableCheck
