/*
 * Stands in for the GPU with counters and maps that hold what each step asked for. Memory counts
 * in gpuBytes from creation until ReleaseRetired, by way of the retired list, so what was let go
 * still weighs until then. Meshes and textures draw their ids from one counter, so no id names
 * both. BeginFrame empties the list of draws that Draw then fills.
 */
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
    // A failed build returns before this, so HasPipelines goes on answering true if an earlier one
    // succeeded.
    ++pipelineBuilds;
    return true;
}

bool MeshDevice::HasPipelines() const
{
    return pipelineBuilds != 0;
}

uint32_t MeshDevice::CreateMesh(const MeshData& mesh)
{
    const uint64_t bytes = mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(uint32_t);
    meshes[++lastId] = Mesh{static_cast<uint32_t>(mesh.vertices.size()), static_cast<uint32_t>(mesh.indices.size()), bytes};
    gpuBytes += bytes;
    return lastId;
}

uint32_t MeshDevice::CreateTexture(const ImageData& image)
{
    uint32_t slot = 0;
    // Slots given back come first, then ones not used yet; with neither, 0 is returned before an
    // id is taken or bytes are counted.
    if (!freeSlots.empty())
    {
        slot = freeSlots.back();
        freeSlots.pop_back();
    }
    else if (slotsTaken < textureSlots)
        slot = slotsTaken++;
    else
        return 0;
    uint64_t bytes = 0;
    for (const std::vector<uint8_t>& mip : image.mips)
        bytes += mip.size();
    textures[++lastId] = Texture{image.width, image.height, static_cast<uint32_t>(image.mips.size()), slot, bytes};
    gpuBytes += bytes;
    return lastId;
}

void MeshDevice::ReplaceTexture(uint32_t texture, const ImageData& image)
{
    const auto found = textures.find(texture);
    if (found == textures.end())
        return;
    Texture& live = found->second;
    // Retires the old bytes without the slot, which the texture keeps under the same id. Replacing
    // 100 bytes by 40 takes gpuBytes from 100 to 140, and ReleaseRetired then brings it to 40.
    retired.push_back(Retired{live.bytes, false, 0});
    live.bytes = 0;
    for (const std::vector<uint8_t>& mip : image.mips)
        live.bytes += mip.size();
    live.width = image.width;
    live.height = image.height;
    live.mipLevels = static_cast<uint32_t>(image.mips.size());
    gpuBytes += live.bytes;
}

uint32_t MeshDevice::TextureCapacity() const
{
    return textureSlots;
}

void MeshDevice::ReleaseMesh(uint32_t mesh)
{
    const auto found = meshes.find(mesh);
    if (found == meshes.end())
        return;
    retired.push_back(Retired{found->second.bytes, false, 0});
    meshes.erase(found);
}

void MeshDevice::ReleaseTexture(uint32_t texture)
{
    const auto found = textures.find(texture);
    if (found == textures.end())
        return;
    retired.push_back(Retired{found->second.bytes, true, found->second.slot});
    textures.erase(found);
}

void MeshDevice::ReleaseRetired()
{
    for (const Retired& object : retired)
    {
        gpuBytes -= object.bytes;
        if (object.freesSlot)
            freeSlots.push_back(object.slot);
    }
    retired.clear();
}

InstanceData* MeshDevice::BeginFrame(const FrameConstants& frameConstants, size_t instanceCount, int frameBackBuffer)
{
    ++frames;
    backBuffer = frameBackBuffer;
    constants = frameConstants;
    draws.clear();
    // The returned pointer holds until the next BeginFrame, whose resize may move the array.
    instances.resize(instanceCount);
    return instances.data();
}

void MeshDevice::Draw(const DrawBatch& batch)
{
    draws.push_back(batch);
}
