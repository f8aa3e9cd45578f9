#pragma once

// Direct3D 12 backend only.

#include "DirectXFiles/d3dUtil.win32.h"
#include "Overlay/OverlayGeometry.h"

#include <cstdint>
#include <vector>

struct ImDrawData;

// Draws Dear ImGui's frames without a texture (OverlayGeometry.h says why): one vertex-coloured
// pipeline, the projection as root constants, and each frame's triangles flattened into one
// upload buffer. Made once with the overlay; nothing in it depends on the window's size.
class OverlayRenderer
{
public:
    // The pipeline draws into rtvFormat without depth; the atlas (width × height alpha bytes) is
    // copied, and (whiteU, whiteV) is where its shapes sample.
    OverlayRenderer(ID3D12Device* device, DXGI_FORMAT rtvFormat, const unsigned char* atlas, int width, int height,
                    float whiteU, float whiteV);
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    // Records the frame on the open list, over the render target bound there. The vertex buffer is
    // rewritten each frame: the engine waits for the GPU at the end of every frame.
    void Draw(ID3D12GraphicsCommandList* list, const ImDrawData& data);

private:
    // One draw per Dear ImGui command: its vertices in m_Flat and its clip rectangle.
    struct Batch
    {
        UINT firstVertex;
        UINT vertexCount;
        D3D12_RECT clip;
    };
    // At least `bytes` long: a new, larger buffer when it is not (twice the need, to grow rarely).
    void ReserveVertexBuffer(uint64_t bytes);

    ID3D12Device* m_Device;
    Microsoft::WRL::ComPtr<ID3D12RootSignature> m_RootSignature;
    Microsoft::WRL::ComPtr<ID3D12PipelineState> m_Pipeline;
    std::vector<uint8_t> m_AtlasAlpha;
    OverlayGeometry::Atlas m_Atlas;
    // Kept from frame to frame, so a frame allocates nothing once they are large enough.
    std::vector<OverlayGeometry::Vertex> m_Flat;
    std::vector<Batch> m_Batches;
    Microsoft::WRL::ComPtr<ID3D12Resource> m_VertexBuffer;
    uint8_t* m_VertexData = nullptr;
    uint64_t m_VertexCapacity = 0;
};
