#pragma once

#include "MeshRendering/MeshRenderTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// The frame's draws, gathered object by object and grouped into instanced draws: every part that
// shares a mesh range and a texture goes in one batch, whatever its colour (colours are per
// instance). Batches come in the order their first part was added, and a batch's instances in the
// order they were added, so a frame draws the same way every time. The instance and batch arrays
// keep their room from frame to frame; only the index of batches by key is made anew.
class DrawList
{
public:
    struct Key
    {
        uint32_t gpuMesh;
        uint32_t firstIndex;
        uint32_t indexCount;
        uint32_t gpuTexture;
        bool operator==(const Key& other) const
        {
            return gpuMesh == other.gpuMesh && firstIndex == other.firstIndex &&
                   indexCount == other.indexCount && gpuTexture == other.gpuTexture;
        }
    };

    void Clear();
    void Add(const Key& key, const glm::mat4& world, const glm::vec4& color);
    size_t InstanceCount() const { return m_Instances.size(); }
    // Writes every instance, batch after batch, into `out` (InstanceCount() of them: the frame's
    // instance buffer) and gives the batches.
    const std::vector<DrawBatch>& Build(InstanceData* out);
    const std::vector<DrawBatch>& Batches() const { return m_Batches; }

private:
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            return (size_t(key.gpuMesh) * 0x9E3779B1u) ^ (size_t(key.firstIndex) << 7) ^
                   (size_t(key.indexCount) << 19) ^ (size_t(key.gpuTexture) * 0x85EBCA6Bu);
        }
    };

    std::vector<InstanceData> m_Instances;
    std::vector<uint32_t> m_BatchOf; // per instance
    std::vector<DrawBatch> m_Batches;
    std::vector<uint32_t> m_Cursor; // per batch, while scattering
    std::unordered_map<Key, uint32_t, KeyHash> m_BatchByKey;
    // Objects of one kind usually come in a row: the last key found is checked first.
    Key m_LastKey{};
    uint32_t m_LastBatch = UINT32_MAX;
    // Every instance added after all of its batch's earlier ones and before any later batch's.
    bool m_Grouped = true;
};
