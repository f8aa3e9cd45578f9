#pragma once

// Direct3D 12 backend only, through MeshDevice.h: the objects the mesh renderer's steps
// (MeshDevice.win32.cpp) use. The types are only named here.

#include "Renderer/RenderContext.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct ID3D12Resource;
struct ImageData;
struct ID3D12DescriptorHeap;
struct ID3D12PipelineState;
struct ID3D12RootSignature;

struct MeshDeviceRecord
{
    static constexpr int BufferCount = RenderContext::SwapChainBufferCount;
    // Textures a program may hold at once (one shader-visible heap, made with the first texture).
    static constexpr uint32_t TextureSlots = 256;

    struct GpuMesh
    {
        ID3D12Resource* vertices = nullptr;
        ID3D12Resource* indices = nullptr;
        uint32_t vertexBytes = 0;
        uint32_t indexBytes = 0;
    };
    struct GpuTexture
    {
        ID3D12Resource* texture = nullptr;
        uint32_t slot = 0;
    };
    // Per back buffer: the frame constants and the instances, mapped while they live.
    struct FrameBuffers
    {
        ID3D12Resource* constants = nullptr;
        uint8_t* constantsData = nullptr;
        ID3D12Resource* instances = nullptr;
        uint8_t* instancesData = nullptr;
        size_t instanceCapacity = 0;
    };

    // [0] untextured, [1] textured.
    ID3D12RootSignature* m_RootSignatures[2] = {};
    ID3D12PipelineState* m_Pipelines[2] = {};
    ID3D12DescriptorHeap* m_TextureHeap = nullptr;
    uint32_t m_DescriptorSize = 0;
    std::vector<uint32_t> m_FreeSlots;
    std::unordered_map<uint32_t, GpuMesh> m_Meshes;
    std::unordered_map<uint32_t, GpuTexture> m_Textures;
    uint32_t m_LastId = 0;
    FrameBuffers m_Frames[BufferCount];
    // Staging buffers of texture uploads recorded this frame: freed at the next frame.
    std::vector<ID3D12Resource*> m_Staging;
    // Let go, and the slots they held: released once the frames that used them were waited for.
    std::vector<ID3D12Resource*> m_Retired;
    std::vector<uint32_t> m_RetiredSlots;
    // Whether textures can be drawn here, checked once at the first texture (DescriptorTableCheck):
    // where the driver ignores descriptor tables, textured parts draw untextured, in their colour.
    bool m_TablesChecked = false;
    bool m_TablesIgnored = false;
    int m_BackBuffer = 0;
    int m_Bound = -1; // the pipeline bound in the current frame

    // A default-heap texture with its upload recorded; null when it cannot be made.
    ID3D12Resource* UploadTexture(const ImageData& image);
    void CheckDescriptorTables();
    void WriteView(ID3D12Resource* texture, uint32_t slot, uint32_t mipLevels);
    void ReleasePipelines(ID3D12RootSignature* (&roots)[2], ID3D12PipelineState* (&pipelines)[2]);
    void Release();
};
