#include "MeshRendering/MeshDevice.h"

#include "Assets/ImageData.h"
#include "Assets/MeshData.h"
#include "DirectXFiles/d3dUtil.h"

// Headless backend: the bookkeeping of MeshDevice.headless.h, and no GPU call.

MeshDevice::MeshDevice() = default;
MeshDevice::~MeshDevice() = default;

bool MeshDevice::BuildPipelines(std::string& reason)
{
    if (compileFails)
    {
        reason = d3dUtil::MessageLines(compilerOutput);
        return false;
    }
    ++pipelineBuilds;
    return true;
}

bool MeshDevice::HasPipelines() const
{
    return pipelineBuilds != 0;
}

uint32_t MeshDevice::CreateMesh(const MeshData& mesh)
{
    meshes[++lastId] = Mesh{static_cast<uint32_t>(mesh.vertices.size()), static_cast<uint32_t>(mesh.indices.size())};
    return lastId;
}

uint32_t MeshDevice::CreateTexture(const ImageData& image)
{
    textures[++lastId] = Texture{image.width, image.height, static_cast<uint32_t>(image.mips.size())};
    return lastId;
}

void MeshDevice::ReleaseMesh(uint32_t mesh)
{
    meshes.erase(mesh);
}

void MeshDevice::ReleaseTexture(uint32_t texture)
{
    textures.erase(texture);
}

InstanceData* MeshDevice::BeginFrame(const FrameConstants& frameConstants, size_t instanceCount, int frameBackBuffer)
{
    ++frames;
    backBuffer = frameBackBuffer;
    constants = frameConstants;
    draws.clear();
    instances.resize(instanceCount);
    return instances.data();
}

void MeshDevice::Draw(const DrawBatch& batch)
{
    draws.push_back(batch);
}
