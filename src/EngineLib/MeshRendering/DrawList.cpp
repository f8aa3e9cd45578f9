/*
 * A counting sort of the frame's instances by batch. Add counts each batch's instances and notes
 * the batch of every instance; Build turns the counts into start offsets and writes the instances
 * there. Clear must come between frames, or their draws add up.
 */
#include "MeshRendering/DrawList.h"

#include <cstring>

void DrawList::Clear()
{
    m_Instances.clear();
    m_BatchOf.clear();
    m_Batches.clear();
    m_BatchByKey.clear();
    m_LastBatch = UINT32_MAX;
    m_Grouped = true;
}

void DrawList::Add(const Key& key, const glm::mat4& world, const glm::vec4& color)
{
    // UINT32_MAX means nothing was added since Clear, which leaves the old m_LastKey in place.
    if (m_LastBatch == UINT32_MAX || !(key == m_LastKey))
    {
        const auto found = m_BatchByKey.emplace(key, static_cast<uint32_t>(m_Batches.size()));
        // Back to an earlier batch: the instances are no longer in batch order.
        m_Grouped = m_Grouped && found.second;
        if (found.second)
        {
            DrawBatch batch;
            batch.gpuMesh = key.gpuMesh;
            batch.firstIndex = key.firstIndex;
            batch.indexCount = key.indexCount;
            batch.gpuTexture = key.gpuTexture;
            m_Batches.push_back(batch);
        }
        m_LastKey = key;
        m_LastBatch = found.first->second;
    }
    ++m_Batches[m_LastBatch].instanceCount;
    m_BatchOf.push_back(m_LastBatch);
    m_Instances.push_back(InstanceData{world, color});
}

const std::vector<DrawBatch>& DrawList::Build(InstanceData* out)
{
    m_Cursor.resize(m_Batches.size());
    uint32_t first = 0;
    for (size_t b = 0; b < m_Batches.size(); ++b)
    {
        m_Batches[b].firstInstance = first;
        m_Cursor[b] = first;
        first += m_Batches[b].instanceCount;
    }
    if (m_Grouped)
    {
        // Already batch after batch, as a scene of one kind of object usually is: one copy.
        if (!m_Instances.empty())
            std::memcpy(out, m_Instances.data(), m_Instances.size() * sizeof(InstanceData));
        return m_Batches;
    }
    // Keys A, B, A give batches 0, 1, 0 and counts 2 and 1, so the cursors start at 0 and 2 and
    // the instances land at 0, 2 and 1.
    for (size_t i = 0; i < m_Instances.size(); ++i)
        out[m_Cursor[m_BatchOf[i]]++] = m_Instances[i];
    return m_Batches;
}
