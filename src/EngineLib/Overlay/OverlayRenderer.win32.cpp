/*
 * Records Dear ImGui's draw data as plain coloured triangles. The constructor compiles the
 * embedded shaders and builds the root signature and pipeline. Draw then flattens the commands
 * into m_Flat, notes a batch for each command that left vertices, copies the vertices into the
 * mapped upload buffer and issues one draw per batch under its own scissor rectangle. The buffer
 * is rewritten in place, so the GPU must have finished with the previous frame before Draw runs
 * again.
 */
#include "Overlay/OverlayRenderer.win32.h"

#include <imgui.h>

#include <cstddef>
#include <cstring>
#include <string>

using Microsoft::WRL::ComPtr;

namespace
{
// HLSL packs Projection column by column by default, so Draw's array lists columns; swapping mul's
// arguments would need the array transposed.
const char ShaderSource[] = R"(
cbuffer Frame : register(b0)
{
    float4x4 Projection;
};
struct VertexIn
{
    float2 position : POSITION;
    float4 colour : COLOR0;
};
struct PixelIn
{
    float4 position : SV_POSITION;
    float4 colour : COLOR0;
};
PixelIn VS(VertexIn input)
{
    PixelIn output;
    output.position = mul(Projection, float4(input.position, 0.0f, 1.0f));
    output.colour = input.colour;
    return output;
}
float4 PS(PixelIn input) : SV_Target
{
    return input.colour;
}
)";

// One 32-bit value per element of the float4x4: the shader's cbuffer, the root parameter and
// Draw's array must agree on it.
constexpr UINT RootConstantCount = 16;

// Draw reads ImDrawVert data through Vertex pointers, and the input layout takes its offsets from
// ImDrawVert while the buffer holds Vertex: both need matching layouts.
static_assert(sizeof(ImDrawVert) == sizeof(OverlayGeometry::Vertex) &&
                  offsetof(ImDrawVert, pos) == offsetof(OverlayGeometry::Vertex, x) &&
                  offsetof(ImDrawVert, uv) == offsetof(OverlayGeometry::Vertex, u) &&
                  offsetof(ImDrawVert, col) == offsetof(OverlayGeometry::Vertex, colour),
              "OverlayGeometry::Vertex has ImDrawVert's layout");
// Dear ImGui can be configured for 32-bit indices, which Flatten could not read; such a build
// stops here.
static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t), "16-bit indices");

// Compiles one entry point of ShaderSource; a failure leaves as a DxException that carries the
// compiler's messages when there are some.
ComPtr<ID3DBlob> Compile(const char* entryPoint, const char* target)
{
    ComPtr<ID3DBlob> byteCode;
    ComPtr<ID3DBlob> errors;
    // The length leaves out the literal's terminating zero.
    const HRESULT hr = ::D3DCompile(ShaderSource, sizeof(ShaderSource) - 1, "overlay.hlsl", nullptr, nullptr,
                                    entryPoint, target, 0, 0, &byteCode, &errors);
    try
    {
        CHECK_D3D(hr);
    }
    catch (DxException& e)
    {
        // The exception is caught by reference and rethrown with a bare throw, so the Details set
        // here travel with it.
        if (errors != nullptr)
            e.Details = d3dUtil::MessageLines(
                std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()));
        throw;
    }
    return byteCode;
}
} // namespace

// The atlas is copied because CreateOverlay clears Dear ImGui's texels right after construction.
// m_Atlas.alpha points into that copy, so m_AtlasAlpha must not be resized later.
OverlayRenderer::OverlayRenderer(ID3D12Device* device, DXGI_FORMAT rtvFormat, const unsigned char* atlas, int width,
                                 int height, float whiteU, float whiteV)
    : m_Device(device), m_AtlasAlpha(atlas, atlas + static_cast<size_t>(width) * static_cast<size_t>(height))
{
    m_Atlas.alpha = m_AtlasAlpha.data();
    m_Atlas.width = width;
    m_Atlas.height = height;
    m_Atlas.whiteU = whiteU;
    m_Atlas.whiteV = whiteV;

    CD3DX12_ROOT_PARAMETER parameters[1];
    parameters[0].InitAsConstants(RootConstantCount, 0, 0, D3D12_SHADER_VISIBILITY_VERTEX);
    const CD3DX12_ROOT_SIGNATURE_DESC rootSignatureDesc(1, parameters, 0, nullptr,
                                                        D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT);
    ComPtr<ID3DBlob> serialized;
    ComPtr<ID3DBlob> errors;
    CHECK_D3D(::D3D12SerializeRootSignature(&rootSignatureDesc, D3D_ROOT_SIGNATURE_VERSION_1, &serialized, &errors));
    // clang-format off
    CHECK_D3D(m_Device->CreateRootSignature(
        0, serialized->GetBufferPointer(), serialized->GetBufferSize(), IID_PPV_ARGS(&m_RootSignature)));
    // clang-format on

    const ComPtr<ID3DBlob> vertexShader = Compile("VS", "vs_5_0");
    const ComPtr<ID3DBlob> pixelShader = Compile("PS", "ps_5_0");
    // Texture coordinates stay within the vertex stride but are not fed to the shader.
    const D3D12_INPUT_ELEMENT_DESC inputLayout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ImDrawVert, pos), D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, offsetof(ImDrawVert, col), D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };

    D3D12_GRAPHICS_PIPELINE_STATE_DESC pipelineDesc;
    // Fields not set below stay zero, among them the depth format (unknown) and the sample
    // quality.
    std::memset(&pipelineDesc, 0, sizeof(pipelineDesc));
    pipelineDesc.pRootSignature = m_RootSignature.Get();
    pipelineDesc.VS = {vertexShader->GetBufferPointer(), vertexShader->GetBufferSize()};
    pipelineDesc.PS = {pixelShader->GetBufferPointer(), pixelShader->GetBufferSize()};
    pipelineDesc.InputLayout = {inputLayout, 2};
    pipelineDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    pipelineDesc.NumRenderTargets = 1;
    pipelineDesc.RTVFormats[0] = rtvFormat;
    pipelineDesc.SampleDesc.Count = 1;
    // A mask of zero would discard every sample.
    pipelineDesc.SampleMask = UINT_MAX;
    // Straight alpha over the picture; no culling (Dear ImGui's triangles wind either way), no depth.
    D3D12_RENDER_TARGET_BLEND_DESC& blend = pipelineDesc.BlendState.RenderTarget[0];
    blend.BlendEnable = TRUE;
    // A source alpha of 0.8 gives 0.8 of its colour plus 0.2 of the picture's.
    blend.SrcBlend = D3D12_BLEND_SRC_ALPHA;
    blend.DestBlend = D3D12_BLEND_INV_SRC_ALPHA;
    blend.BlendOp = D3D12_BLEND_OP_ADD;
    // Alpha adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 × 0.5 = 0.75.
    blend.SrcBlendAlpha = D3D12_BLEND_ONE;
    blend.DestBlendAlpha = D3D12_BLEND_INV_SRC_ALPHA;
    blend.BlendOpAlpha = D3D12_BLEND_OP_ADD;
    blend.LogicOp = D3D12_LOGIC_OP_NOOP;
    blend.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    pipelineDesc.RasterizerState = CD3DX12_RASTERIZER_DESC(D3D12_DEFAULT);
    pipelineDesc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
    pipelineDesc.DepthStencilState.DepthEnable = FALSE;
    pipelineDesc.DepthStencilState.StencilEnable = FALSE;
    CHECK_D3D(m_Device->CreateGraphicsPipelineState(&pipelineDesc, IID_PPV_ARGS(&m_Pipeline)));
}

// The buffer stays mapped for as long as it lives, which an upload heap allows, so Draw copies
// without mapping again.
void OverlayRenderer::ReserveVertexBuffer(uint64_t bytes)
{
    if (m_VertexCapacity >= bytes)
        return;
    // 300 vertices of 20 bytes need 6000 bytes, so 12000 are made and serve until a frame needs
    // more.
    const uint64_t capacity = bytes * 2;
    const CD3DX12_HEAP_PROPERTIES uploadHeap(D3D12_HEAP_TYPE_UPLOAD);
    const CD3DX12_RESOURCE_DESC desc = CD3DX12_RESOURCE_DESC::Buffer(capacity);
    // Held locally until it is created and mapped, so a failure leaves the old buffer, pointer and
    // capacity in step.
    ComPtr<ID3D12Resource> buffer;
    // clang-format off
    CHECK_D3D(m_Device->CreateCommittedResource(
        &uploadHeap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&buffer)));
    // clang-format on
    void* data = nullptr;
    CHECK_D3D(buffer->Map(0, nullptr, &data));
    m_VertexBuffer = buffer;
    m_VertexData = static_cast<uint8_t*>(data);
    m_VertexCapacity = capacity;
}

// Leaves its own viewport, scissor rectangle, topology, pipeline and root signature on the list;
// later drawing that needs others must set them again.
void OverlayRenderer::Draw(ID3D12GraphicsCommandList* list, const ImDrawData& data)
{
    // An empty display size would make the projection divide by zero.
    if (data.DisplaySize.x <= 0.0f || data.DisplaySize.y <= 0.0f || data.TotalVtxCount == 0)
        return;

    const float left = data.DisplayPos.x;
    const float top = data.DisplayPos.y;
    m_Flat.clear();
    m_Batches.clear();
    for (int n = 0; n < data.CmdListsCount; ++n)
    {
        const ImDrawList& drawList = *data.CmdLists[n];
        const auto* vertices = reinterpret_cast<const OverlayGeometry::Vertex*>(drawList.VtxBuffer.Data);
        for (const ImDrawCmd& command : drawList.CmdBuffer)
        {
            // The overlay adds no callbacks.
            if (command.UserCallback != nullptr)
                continue;
            // Clip rectangles come in display coordinates; taking off the display's origin makes
            // them relative to the viewport, so x 150 with an origin of 100 becomes 50.
            const D3D12_RECT clip = {static_cast<LONG>(command.ClipRect.x - left),
                                     static_cast<LONG>(command.ClipRect.y - top),
                                     static_cast<LONG>(command.ClipRect.z - left),
                                     static_cast<LONG>(command.ClipRect.w - top)};
            if (clip.right <= clip.left || clip.bottom <= clip.top)
                continue;
            const size_t first = m_Flat.size();
            // Each draw list has its own vertices and indices, and a command's indices count from
            // its VtxOffset.
            OverlayGeometry::Flatten(vertices + command.VtxOffset, drawList.IdxBuffer.Data + command.IdxOffset,
                                     command.ElemCount, m_Atlas, m_Flat);
            // Glyphs whose texels are all transparent leave nothing to draw. Batches keep the
            // commands' order, on which the blending depends.
            if (m_Flat.size() > first)
                m_Batches.push_back({static_cast<UINT>(first), static_cast<UINT>(m_Flat.size() - first), clip});
        }
    }
    if (m_Flat.empty())
        return;
    const uint64_t bytes = m_Flat.size() * sizeof(OverlayGeometry::Vertex);
    // May replace the buffer and its mapped pointer, so it comes before the copy and before the
    // GPU address is read.
    ReserveVertexBuffer(bytes);
    std::memcpy(m_VertexData, m_Flat.data(), bytes);

    // Display coordinates to clip space, as column vectors (the shader multiplies on the left).
    const float right = left + data.DisplaySize.x;
    const float bottom = top + data.DisplaySize.y;
    // On an 800 × 600 display at the origin, x 0 and 800 become -1 and 1, y 0 and 600 become 1 and
    // -1, and z lands at 0.5, inside the depth range.
    const float projection[RootConstantCount] = {2.0f / (right - left), 0.0f, 0.0f, 0.0f,
                                                 0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,
                                                 0.0f, 0.0f, 0.5f, 0.0f,
                                                 (right + left) / (left - right), (top + bottom) / (bottom - top), 0.5f, 1.0f};

    const D3D12_VIEWPORT viewport = {0.0f, 0.0f, data.DisplaySize.x, data.DisplaySize.y, 0.0f, 1.0f};
    list->RSSetViewports(1, &viewport);
    D3D12_VERTEX_BUFFER_VIEW vertexView = {};
    vertexView.BufferLocation = m_VertexBuffer->GetGPUVirtualAddress();
    vertexView.SizeInBytes = static_cast<UINT>(bytes);
    vertexView.StrideInBytes = sizeof(OverlayGeometry::Vertex);
    list->IASetVertexBuffers(0, 1, &vertexView);
    list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    list->SetPipelineState(m_Pipeline.Get());
    list->SetGraphicsRootSignature(m_RootSignature.Get());
    // Must follow the root signature, since setting a different one discards the root arguments.
    list->SetGraphicsRoot32BitConstants(0, RootConstantCount, projection, 0);
    for (const Batch& batch : m_Batches)
    {
        list->RSSetScissorRects(1, &batch.clip);
        list->DrawInstanced(batch.vertexCount, 1, batch.firstVertex, 0);
    }
}
