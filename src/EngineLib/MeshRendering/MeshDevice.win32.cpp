/*
 * Turns meshes, images and draw batches into Direct3D 12 objects and into commands recorded on the
 * render context's list. Pipelines come as a pair, untextured and textured, and a frame switches
 * between them. Meshes and textures get their numbers from one shared counter, and a texture also
 * holds a slot in a single shader-visible heap. A frame starts with BeginFrame, which hands out
 * the memory for the instances; Draw then records one batch per call. Released meshes and textures
 * are only retired, and go in ReleaseRetired once the GPU is done with them.
 */
#include "MeshRendering/MeshDevice.h"

#include "DirectXFiles/d3dUtil.win32.h"

#include "Assets/ImageData.h"
#include "Assets/MeshData.h"
#include "Core/Console.h"
#include "Core/Log.h"
#include "MeshRendering/DescriptorTableCheck.win32.h"
#include "MeshRendering/MeshRenderer.h"
#include "Renderer/DeviceFormats.win32.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

using d3dUtil::ReleaseAndClear;
using Microsoft::WRL::ComPtr;

namespace
{
// Slot 0 steps per vertex, 12 + 12 + 8 = 32 bytes; slot 1 steps once per instance, 4 x 16 = 64
// bytes. The offsets have to follow the order of the members in MeshVertex and InstanceData: the
// size checks catch a changed size, but not two members swapped.
const D3D12_INPUT_ELEMENT_DESC InputLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    // The instances: the world matrix's three rows (3 x 4), then the colour.
    {"WORLD", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA, 1},
    {"WORLD", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 16, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA, 1},
    {"WORLD", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 32, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA, 1},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 48, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA, 1},
};
static_assert(sizeof(MeshVertex) == 32, "the input layout expects 32-byte vertices");

ID3D12Device* Device()
{
    return RenderContext::m_Device;
}

ID3D12GraphicsCommandList* CommandList()
{
    return RenderContext::m_CommandList;
}

// An upload-heap buffer, mapped; null with the failed call in `reason`.
ID3D12Resource* MappedBuffer(uint64_t bytes, uint8_t*& data)
{
    ID3D12Resource* buffer = nullptr;
    d3dUtil::CreateMappedUploadBuffer(Device(), bytes, buffer, data);
    return buffer;
}

// Root CBV b0 for the frame; the textured one adds one SRV table (t0) and a linear sampler.
HRESULT CreateRootSignature(bool textured, ID3D12RootSignature*& rootSignature, std::string& reason)
{
    CD3DX12_DESCRIPTOR_RANGE range;
    range.Init(D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0);
    CD3DX12_ROOT_PARAMETER parameters[2];
    // Draw sets the constants at index 0 and the table at index 1, so this order is shared with
    // it.
    parameters[0].InitAsConstantBufferView(0, 0, D3D12_SHADER_VISIBILITY_ALL);
    parameters[1].InitAsDescriptorTable(1, &range, D3D12_SHADER_VISIBILITY_PIXEL);
    const CD3DX12_STATIC_SAMPLER_DESC sampler(0, D3D12_FILTER_MIN_MAG_MIP_LINEAR, D3D12_TEXTURE_ADDRESS_MODE_WRAP,
                                              D3D12_TEXTURE_ADDRESS_MODE_WRAP, D3D12_TEXTURE_ADDRESS_MODE_WRAP, 0.0f, 1,
                                              D3D12_COMPARISON_FUNC_NEVER);
    // Both parameters and the sampler are set up either way; the counts decide what goes in. The
    // untextured signature takes one parameter and no sampler, so it can be drawn with while no
    // descriptor heap is set.
    const CD3DX12_ROOT_SIGNATURE_DESC desc(textured ? 2 : 1, parameters, textured ? 1 : 0, &sampler,
                                           D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT);
    ComPtr<ID3DBlob> serialized;
    ComPtr<ID3DBlob> errors;
    HRESULT hr = ::D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, serialized.GetAddressOf(),
                                               errors.GetAddressOf());
    if (FAILED(hr))
    {
        reason = d3dUtil::FailedCallLines("D3D12SerializeRootSignature", hr);
        return hr;
    }
    hr = Device()->CreateRootSignature(0, serialized->GetBufferPointer(), serialized->GetBufferSize(),
                                       IID_PPV_ARGS(&rootSignature));
    if (FAILED(hr))
        reason = d3dUtil::FailedCallLines("CreateRootSignature", hr);
    return hr;
}

// Compiles the same shader file for either kind, with TEXTURED defined for the textured one. When
// compiling fails no pipeline is made, and `reason` holds the compiler's text, or the failed call
// if there is none.
HRESULT CreatePipeline(bool textured, ID3D12RootSignature* rootSignature, ID3D12PipelineState*& pipeline,
                       std::string& reason)
{
    // The null pair ends the list; macro arrays carry no count.
    const D3D_SHADER_MACRO texturedDefines[] = {{"TEXTURED", "1"}, {nullptr, nullptr}};
    const D3D_SHADER_MACRO* defines = textured ? texturedDefines : nullptr;
    ComPtr<ID3DBlob> vertexShader;
    ComPtr<ID3DBlob> pixelShader;
    HRESULT hr = d3dUtil::CompileShader(MeshRenderer::ShaderFileName, defines, "VS", "vs_5_0", vertexShader, reason);
    if (SUCCEEDED(hr))
        hr = d3dUtil::CompileShader(MeshRenderer::ShaderFileName, defines, "PS", "ps_5_0", pixelShader, reason);
    if (FAILED(hr))
    {
        if (reason.empty())
            reason = d3dUtil::FailedCallLines("D3DCompileFromFile", hr);
        return hr;
    }
    // A build that succeeds hands back no text: whatever compiling left in `reason` is dropped
    // here.
    reason.clear();
    D3D12_GRAPHICS_PIPELINE_STATE_DESC desc;
    // Zero stands for unused in what is not set below, such as the geometry and tessellation
    // shaders and stream output.
    std::memset(&desc, 0, sizeof(desc));
    desc.InputLayout = {InputLayout, static_cast<UINT>(std::size(InputLayout))};
    desc.pRootSignature = rootSignature;
    desc.VS = {vertexShader->GetBufferPointer(), vertexShader->GetBufferSize()};
    desc.PS = {pixelShader->GetBufferPointer(), pixelShader->GetBufferSize()};
    desc.RasterizerState = CD3DX12_RASTERIZER_DESC(D3D12_DEFAULT);
    desc.BlendState = CD3DX12_BLEND_DESC(D3D12_DEFAULT);
    desc.DepthStencilState = CD3DX12_DEPTH_STENCIL_DESC(D3D12_DEFAULT);
    // Left at zero, the mask would discard every sample and nothing would be drawn.
    desc.SampleMask = UINT_MAX;
    desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    desc.NumRenderTargets = 1;
    // This format and the depth format below have to match the targets bound when the pipeline
    // draws.
    desc.RTVFormats[0] = BackBufferFormat;
    desc.SampleDesc.Count = 1;
    desc.DSVFormat = DepthStencilFormat;
    hr = Device()->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&pipeline));
    if (FAILED(hr))
        reason = d3dUtil::FailedCallLines("CreateGraphicsPipelineState", hr);
    return hr;
}
} // namespace

MeshDevice::MeshDevice() = default;

MeshDevice::~MeshDevice()
{
    Release();
}

// The entries may be partly null: before the first build the members are, and so is the rest of a
// build that stopped halfway.
void MeshDeviceRecord::ReleasePipelines(ID3D12RootSignature* (&roots)[2], ID3D12PipelineState* (&pipelines)[2])
{
    for (int i = 0; i < 2; ++i)
    {
        ReleaseAndClear(pipelines[i]);
        ReleaseAndClear(roots[i]);
    }
}

// Makes both pipelines aside and swaps them in only when all four objects exist. A failed build,
// for example after a syntax error in the shader, returns false and leaves the old pair in use.
bool MeshDevice::BuildPipelines(std::string& reason)
{
    ID3D12RootSignature* roots[2] = {};
    ID3D12PipelineState* pipelines[2] = {};
    for (int textured = 0; textured < 2; ++textured)
    {
        if (FAILED(CreateRootSignature(textured != 0, roots[textured], reason)) ||
            FAILED(CreatePipeline(textured != 0, roots[textured], pipelines[textured], reason)))
        {
            // When the textured half fails, the untextured one is already made and has to go too.
            ReleasePipelines(roots, pipelines);
            return false;
        }
    }
    // The old pair goes at once, not through the retired list, so no frame that uses it may still
    // be running on the GPU.
    ReleasePipelines(m_RootSignatures, m_Pipelines);
    for (int i = 0; i < 2; ++i)
    {
        m_RootSignatures[i] = roots[i];
        m_Pipelines[i] = pipelines[i];
    }
    return true;
}

// One entry is enough to test, since BuildPipelines puts in both or neither.
bool MeshDevice::HasPipelines() const
{
    return m_Pipelines[0] != nullptr;
}

// Returns the mesh's number, counted from 1, which leaves 0 for none. A mesh of 24 vertices and 36
// indices takes 24 x 32 = 768 and 36 x 4 = 144 bytes; the sizes are kept for the views that Draw
// makes.
uint32_t MeshDevice::CreateMesh(const MeshData& mesh)
{
    // Upload-heap buffers written once: no copy to record, and nothing to wait for.
    GpuMesh gpu;
    gpu.vertexBytes = static_cast<uint32_t>(mesh.vertices.size() * sizeof(MeshVertex));
    gpu.indexBytes = static_cast<uint32_t>(mesh.indices.size() * sizeof(uint32_t));
    uint8_t* data = nullptr;
    gpu.vertices = MappedBuffer(gpu.vertexBytes, data);
    std::memcpy(data, mesh.vertices.data(), gpu.vertexBytes);
    gpu.vertices->Unmap(0, nullptr);
    gpu.indices = MappedBuffer(gpu.indexBytes, data);
    std::memcpy(data, mesh.indices.data(), gpu.indexBytes);
    gpu.indices->Unmap(0, nullptr);
    // The counter only goes up and textures use it as well, so a number kept after its release
    // finds nothing rather than another mesh.
    m_Meshes[++m_LastId] = gpu;
    return m_LastId;
}

// Creates the texture in the copy state, writes its mips into one staging buffer and records a
// copy for each. The command list has to be open, and the texture has its contents only after that
// list has run. Expects at least one mip, which both callers test for.
ID3D12Resource* MeshDeviceRecord::UploadTexture(const ImageData& image)
{
    const UINT mipLevels = static_cast<UINT>(image.mips.size());
    const CD3DX12_RESOURCE_DESC desc =
        CD3DX12_RESOURCE_DESC::Tex2D(DXGI_FORMAT_R8G8B8A8_UNORM, image.width, image.height, 1, static_cast<UINT16>(mipLevels));
    const CD3DX12_HEAP_PROPERTIES defaultHeap(D3D12_HEAP_TYPE_DEFAULT);
    ID3D12Resource* texture = nullptr;
    CHECK_D3D(Device()->CreateCommittedResource(&defaultHeap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_COPY_DEST,
                                                nullptr, IID_PPV_ARGS(&texture)));

    std::vector<D3D12_PLACED_SUBRESOURCE_FOOTPRINT> footprints(mipLevels);
    std::vector<UINT> rows(mipLevels);
    std::vector<UINT64> rowBytes(mipLevels);
    UINT64 total = 0;
    // The device decides the staging layout: `rows` and `rowBytes` give the real data of each mip,
    // the footprints give its offset and padded row pitch, and `total` covers them together.
    Device()->GetCopyableFootprints(&desc, 0, mipLevels, 0, footprints.data(), rows.data(), rowBytes.data(), &total);
    uint8_t* mapped = nullptr;
    ID3D12Resource* staging = MappedBuffer(total, mapped);
    // The copies read this buffer when the list runs, so it has to outlive this call; BeginFrame
    // lets it go.
    m_Staging.push_back(staging);
    for (UINT mip = 0; mip < mipLevels; ++mip)
    {
        const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint = footprints[mip];
        // The source rows are tightly packed and the staging rows are padded to 256 bytes, so they
        // are copied one by one. At 100 pixels wide a row has 400 bytes and a pitch of 512: row 3
        // is read at 1200 and written at Offset + 1536.
        for (UINT y = 0; y < rows[mip]; ++y)
            std::memcpy(mapped + footprint.Offset + y * footprint.Footprint.RowPitch,
                        image.mips[mip].data() + y * rowBytes[mip], static_cast<size_t>(rowBytes[mip]));
        const CD3DX12_TEXTURE_COPY_LOCATION to(texture, mip);
        const CD3DX12_TEXTURE_COPY_LOCATION from(staging, footprint);
        CommandList()->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    }
    staging->Unmap(0, nullptr);
    // Has to follow the copies in the list. One barrier does for the whole texture, since a
    // transition covers all subresources unless told otherwise.
    const CD3DX12_RESOURCE_BARRIER readable = CD3DX12_RESOURCE_BARRIER::Transition(
        texture, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    CommandList()->ResourceBarrier(1, &readable);
    return texture;
}

void MeshDeviceRecord::WriteView(ID3D12Resource* texture, uint32_t slot, uint32_t mipLevels)
{
    D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    view.Texture2D.MipLevels = mipLevels;
    // Descriptors lie a device-specific step apart: with a step of 32 bytes, slot 3 is 96 bytes
    // past the heap's start. Draw reaches the same slot by the same sum from the GPU handle.
    const CD3DX12_CPU_DESCRIPTOR_HANDLE handle(
        d3dUtil::StructResult(m_TextureHeap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart),
        static_cast<INT>(slot), m_DescriptorSize);
    Device()->CreateShaderResourceView(texture, &view, handle);
}

// Finds out whether the driver honours descriptor tables. Only the Ignored result turns textures
// off, by the flag Draw reads; a check that fails counts as a working driver. The heap and at
// least one free slot have to exist.
void MeshDeviceRecord::CheckDescriptorTables()
{
    // Set before the run, so that the check is not repeated for later textures, whatever its
    // result.
    m_TablesChecked = true;
    // Borrowed: the check is done with it before it returns.
    const uint32_t slot = m_FreeSlots.back();
    const auto start = std::chrono::steady_clock::now();
    std::string reason;
    const DescriptorTableCheck::Result result =
        DescriptorTableCheck::Run(Device(), m_TextureHeap, slot, m_DescriptorSize, reason);
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char took[64];
    std::snprintf(took, sizeof(took), "Descriptor tables checked in %.1f ms: ", milliseconds);
    if (result == DescriptorTableCheck::Result::Ignored)
    {
        m_TablesIgnored = true;
        ENGINE_LOG_ERR(LogLevel::Debug, std::string(took) + "ignored.\n");
        ENGINE_LOG_ERR(LogLevel::Warning, "Textures cannot be drawn on this Direct3D 12 driver (its descriptor tables are "
                                          "ignored); textured models draw in their base colour instead.\n");
    }
    else if (result == DescriptorTableCheck::Result::Works)
        ENGINE_LOG_ERR(LogLevel::Debug, std::string(took) + "textures draw.\n");
    else
        ENGINE_LOG_ERR(LogLevel::Debug, std::string(took) + "the check failed, textures are drawn as usual:\n" + reason);
}

// Uploads the image, gives it a slot and returns its number, or 0 when the slots are used up or
// the image has no mips. Draw takes 0 as untextured, so a batch can carry it as it is.
uint32_t MeshDevice::CreateTexture(const ImageData& image)
{
    if (m_TextureHeap == nullptr)
    {
        D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {};
        heapDesc.NumDescriptors = TextureSlots;
        heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
        heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
        CHECK_D3D(Device()->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&m_TextureHeap)));
        m_DescriptorSize = Device()->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        // Pushed from 255 down to 0, so taking from the back hands out slot 0 first. The test
        // reads the value before the decrement, so slot 0 is still pushed before the loop ends.
        for (uint32_t slot = TextureSlots; slot-- > 0;)
            m_FreeSlots.push_back(slot);
    }
    if (m_FreeSlots.empty() || image.mips.empty())
        return 0;
    // Comes after the test for a free slot, since the check borrows one; the texture below then
    // overwrites that slot's descriptor.
    if (!m_TablesChecked)
        CheckDescriptorTables();
    GpuTexture gpu;
    gpu.texture = UploadTexture(image);
    gpu.slot = m_FreeSlots.back();
    m_FreeSlots.pop_back();
    WriteView(gpu.texture, gpu.slot, static_cast<uint32_t>(image.mips.size()));
    m_Textures[++m_LastId] = gpu;
    return m_LastId;
}

// Changes the image behind a number and keeps both the number and the slot, so batches that name
// it stay valid. An unknown number or an image without mips changes nothing.
void MeshDevice::ReplaceTexture(uint32_t texture, const ImageData& image)
{
    const auto found = m_Textures.find(texture);
    if (found == m_Textures.end() || image.mips.empty())
        return;
    // Frames already recorded read the slot when they run: they ran, the window manager waits for
    // each frame, so rewriting it now is safe; the old image waits for this frame too.
    m_Retired.push_back(found->second.texture);
    found->second.texture = UploadTexture(image);
    WriteView(found->second.texture, found->second.slot, static_cast<uint32_t>(image.mips.size()));
}

uint32_t MeshDevice::TextureCapacity() const
{
    return TextureSlots;
}

// The frame being recorded may already draw from these buffers, so they are retired. The number is
// dropped at once, and a later Draw with it records nothing.
void MeshDevice::ReleaseMesh(uint32_t mesh)
{
    const auto found = m_Meshes.find(mesh);
    if (found == m_Meshes.end())
        return;
    m_Retired.push_back(found->second.vertices);
    m_Retired.push_back(found->second.indices);
    m_Meshes.erase(found);
}

void MeshDevice::ReleaseTexture(uint32_t texture)
{
    const auto found = m_Textures.find(texture);
    if (found == m_Textures.end())
        return;
    m_Retired.push_back(found->second.texture);
    // The slot waits with its texture: handed out now, its descriptor could be rewritten before a
    // recorded frame has read it.
    m_RetiredSlots.push_back(found->second.slot);
    m_Textures.erase(found);
}

// To be called only when the GPU has finished the frames that used what is retired. The slots go
// to the back of the free list, so they are the next ones handed out.
void MeshDevice::ReleaseRetired()
{
    for (ID3D12Resource*& resource : m_Retired)
        ReleaseAndClear(resource);
    m_Retired.clear();
    m_FreeSlots.insert(m_FreeSlots.end(), m_RetiredSlots.begin(), m_RetiredSlots.end());
    m_RetiredSlots.clear();
}

// Readies this back buffer's own buffers and returns where the caller writes the instances. The
// memory stays mapped and keeps what an earlier frame wrote, so each instance a batch names has to
// be written again. The pointer is null as long as this back buffer was never asked to hold an
// instance.
InstanceData* MeshDevice::BeginFrame(const FrameConstants& constants, size_t instanceCount, int backBuffer)
{
    // The last frame was waited for: its staging buffers are done with.
    for (ID3D12Resource*& staging : m_Staging)
        ReleaseAndClear(staging);
    m_Staging.clear();

    m_BackBuffer = backBuffer;
    // Nothing counts as bound, so the first Draw sets the full state for this frame.
    m_Bound = -1;
    FrameBuffers& frame = m_Frames[backBuffer];
    // Made on first use and then kept. The 112 bytes of constants take a 256-byte buffer, as
    // constant buffer views need.
    if (frame.constants == nullptr)
        frame.constants = MappedBuffer(d3dUtil::AlignToConstantBufferSize(sizeof(FrameConstants)), frame.constantsData);
    std::memcpy(frame.constantsData, &constants, sizeof(constants));
    if (instanceCount > frame.instanceCapacity)
    {
        // Grown by half again, so a growing scene reallocates rarely.
        d3dUtil::ReleaseMappedUploadBuffer(frame.instances, frame.instancesData);
        // A request for 100 makes room for 150; the next growth comes at 151, to 151 + 75 = 226.
        frame.instanceCapacity = instanceCount + instanceCount / 2;
        frame.instances = MappedBuffer(frame.instanceCapacity * sizeof(InstanceData), frame.instancesData);
    }
    return reinterpret_cast<InstanceData*>(frame.instancesData);
}

// Records one batch into the frame that BeginFrame started; the pipelines have to be built by
// then. A batch whose mesh is gone is skipped.
void MeshDevice::Draw(const DrawBatch& batch)
{
    const auto mesh = m_Meshes.find(batch.gpuMesh);
    if (mesh == m_Meshes.end())
        return;
    const auto texture = batch.gpuTexture != 0 ? m_Textures.find(batch.gpuTexture) : m_Textures.end();
    // A texture that is gone, or a driver that ignores the tables, costs the batch its texture but
    // not its draw.
    const int pipeline = texture != m_Textures.end() && !m_TablesIgnored ? 1 : 0;
    ID3D12GraphicsCommandList* list = CommandList();
    // Neighbouring batches of the same kind skip this block, so grouping them by kind saves state
    // changes.
    if (pipeline != m_Bound)
    {
        const FrameBuffers& frame = m_Frames[m_BackBuffer];
        list->SetGraphicsRootSignature(m_RootSignatures[pipeline]);
        list->SetPipelineState(m_Pipelines[pipeline]);
        // Changing the root signature drops the root arguments set before, so the constants are
        // given again after it.
        list->SetGraphicsRootConstantBufferView(0, frame.constants->GetGPUVirtualAddress());
        if (pipeline == 1)
        {
            // The heap has to be set before the table below can point into it.
            ID3D12DescriptorHeap* heaps[] = {m_TextureHeap};
            list->SetDescriptorHeaps(1, heaps);
        }
        list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        D3D12_VERTEX_BUFFER_VIEW instances;
        instances.BufferLocation = frame.instances->GetGPUVirtualAddress();
        // The view spans the whole buffer; firstInstance in the draw call picks the batch's run.
        instances.SizeInBytes = static_cast<UINT>(frame.instanceCapacity * sizeof(InstanceData));
        instances.StrideInBytes = sizeof(InstanceData);
        list->IASetVertexBuffers(1, 1, &instances);
        m_Bound = pipeline;
    }
    if (pipeline == 1)
    {
        const CD3DX12_GPU_DESCRIPTOR_HANDLE table(
            d3dUtil::StructResult(m_TextureHeap, &ID3D12DescriptorHeap::GetGPUDescriptorHandleForHeapStart),
            static_cast<INT>(texture->second.slot), m_DescriptorSize);
        list->SetGraphicsRootDescriptorTable(1, table);
    }
    D3D12_VERTEX_BUFFER_VIEW vertices;
    vertices.BufferLocation = mesh->second.vertices->GetGPUVirtualAddress();
    vertices.SizeInBytes = mesh->second.vertexBytes;
    vertices.StrideInBytes = sizeof(MeshVertex);
    D3D12_INDEX_BUFFER_VIEW indices;
    indices.BufferLocation = mesh->second.indices->GetGPUVirtualAddress();
    indices.SizeInBytes = mesh->second.indexBytes;
    indices.Format = DXGI_FORMAT_R32_UINT;
    list->IASetVertexBuffers(0, 1, &vertices);
    list->IASetIndexBuffer(&indices);
    // With firstInstance 10 and instanceCount 5 the GPU reads instances 10 to 14, from byte 640 of
    // slot 1. The 0 is the base vertex: indices count from the mesh's own first vertex.
    list->DrawIndexedInstanced(batch.indexCount, batch.instanceCount, batch.firstIndex, 0, batch.firstInstance);
}

// Lets go of everything without waiting, retired objects included, so the GPU has to be idle by
// then.
void MeshDeviceRecord::Release()
{
    for (ID3D12Resource*& staging : m_Staging)
        ReleaseAndClear(staging);
    m_Staging.clear();
    for (ID3D12Resource*& resource : m_Retired)
        ReleaseAndClear(resource);
    m_Retired.clear();
    m_RetiredSlots.clear();
    for (auto& entry : m_Meshes)
    {
        ReleaseAndClear(entry.second.vertices);
        ReleaseAndClear(entry.second.indices);
    }
    m_Meshes.clear();
    for (auto& entry : m_Textures)
        ReleaseAndClear(entry.second.texture);
    m_Textures.clear();
    for (FrameBuffers& frame : m_Frames)
    {
        d3dUtil::ReleaseMappedUploadBuffer(frame.constants, frame.constantsData);
        d3dUtil::ReleaseMappedUploadBuffer(frame.instances, frame.instancesData);
        // Goes back to zero with the buffer, or BeginFrame would take the missing buffer for one
        // that is large enough.
        frame.instanceCapacity = 0;
    }
    ReleaseAndClear(m_TextureHeap);
    ReleasePipelines(m_RootSignatures, m_Pipelines);
}
