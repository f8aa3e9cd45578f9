#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <unordered_map>

// Direct3D types are only named here; the Direct3D 12 backend defines and uses them.
struct ID3D10Blob;
struct ID3D12Resource;
struct D3D12_VERTEX_BUFFER_VIEW;
struct D3D12_INDEX_BUFFER_VIEW;

// One vertex of the engine's meshes: position, then RGBA colour, tightly packed.
struct Vertex
{
    glm::vec3 Position;
    glm::vec4 Color;
};
static_assert(sizeof(Vertex) == 28, "the input layout expects 28-byte vertices");

// Axis-aligned box of a draw range (centre and half extents); kept with the range, never filled.
struct SubmeshBounds
{
    glm::vec3 Center{0.0f, 0.0f, 0.0f};
    glm::vec3 Extents{1.0f, 1.0f, 1.0f};
};

// One named draw range within a mesh.
struct Submesh
{
    uint32_t IndexCount = 0;
    uint32_t StartIndexLocation = 0;
    int32_t BaseVertexLocation = 0;
    SubmeshBounds Bounds;
};

// One uploaded mesh: CPU copies of its bytes, its GPU-local buffers, the staging buffers of their
// upload and its named draw ranges. Each Direct3D pointer holds one reference, released with the
// mesh; in headless builds the CPU copies are stand-in blobs and the GPU buffers stay null.
struct MeshBuffers
{
    static constexpr uint32_t IndexFormatR16Uint = 57; // DXGI_FORMAT_R16_UINT

    MeshBuffers() = default;
    ~MeshBuffers();
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    std::string Name;
    ID3D10Blob* VertexBufferCPU = nullptr;
    ID3D10Blob* IndexBufferCPU = nullptr;
    ID3D12Resource* VertexBufferGPU = nullptr;
    ID3D12Resource* IndexBufferGPU = nullptr;
    // The GPU copies from these when the recording command list runs: they live as long as the mesh.
    ID3D12Resource* VertexUploadBuffer = nullptr;
    ID3D12Resource* IndexUploadBuffer = nullptr;
    uint32_t VertexStride = 0;
    uint32_t VertexBufferSize = 0;
    uint32_t IndexFormat = IndexFormatR16Uint;
    uint32_t IndexBufferSize = 0;
    std::unordered_map<std::string, Submesh> DrawArguments;

    // Direct3D 12 backend only.
    D3D12_VERTEX_BUFFER_VIEW VertexBufferView() const;
    D3D12_INDEX_BUFFER_VIEW IndexBufferView() const;
};
