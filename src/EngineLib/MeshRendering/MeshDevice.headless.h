#pragma once

// Headless backend only, through MeshDevice.h: what the Direct3D 12 steps would have made and
// drawn, for tests. No GPU call is made.

#include "MeshRendering/MeshRenderTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MeshDeviceRecord
{
    struct Mesh
    {
        uint32_t vertexCount;
        uint32_t indexCount;
        uint64_t bytes;
    };
    struct Texture
    {
        uint32_t width;
        uint32_t height;
        uint32_t mipLevels;
        uint32_t slot; // in the shader-visible descriptor heap
        uint64_t bytes;
    };

    // Live objects by the number handed out.
    std::map<uint32_t, Mesh> meshes;
    std::map<uint32_t, Texture> textures;
    uint32_t lastId = 0;
    // The descriptor heap's size, as the Direct3D 12 device's (set lower by tests), and the slots
    // free in it; the bytes of GPU memory held (buffers and textures, released ones included until
    // they are let go).
    uint32_t textureSlots = 256;
    std::vector<uint32_t> freeSlots;
    uint64_t gpuBytes = 0;
    uint32_t SlotsInUse() const { return slotsTaken - static_cast<uint32_t>(freeSlots.size()); }
    uint32_t slotsTaken = 0; // slots ever handed out, the free ones included
    // Let go and waiting for the frame to be waited for: their bytes, and the slots they free.
    struct Retired
    {
        uint64_t bytes;
        bool freesSlot;
        uint32_t slot;
    };
    std::vector<Retired> retired;

    // Pipeline sets built so far (each build makes the untextured and the textured one); what the
    // next build gives is set by tests (a failure reports compilerOutput as the compiler's text).
    uint32_t pipelineBuilds = 0;
    bool compileFails = false;
    std::string compilerOutput = "lit.hlsl(1,1): error X3000: syntax error";

    // The current frame: its constants, the instances written (the whole instance buffer) and the
    // draws, and the back buffer it wrote.
    uint32_t frames = 0;
    int backBuffer = -1;
    FrameConstants constants;
    std::vector<InstanceData> instances;
    std::vector<DrawBatch> draws;
};
