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
    };
    struct Texture
    {
        uint32_t width;
        uint32_t height;
        uint32_t mipLevels;
    };

    // Live objects by the number handed out.
    std::map<uint32_t, Mesh> meshes;
    std::map<uint32_t, Texture> textures;
    uint32_t lastId = 0;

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
