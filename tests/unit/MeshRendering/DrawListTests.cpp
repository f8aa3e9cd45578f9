/*
 * Feeds small sets of objects to DrawList and checks the batches and the instance order that
 * Build() produces. Each object carries its index twice, in its colour and in its matrix, so the
 * output shows where it went and whether the two stayed together. The caller sizes the output
 * buffer from InstanceCount() before it calls Build().
 */
#include "MeshRendering/DrawList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Objects added as (mesh, texture) pairs, each tagged by its order in its colour's red channel.
struct Case
{
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> objects;
    // Per batch: mesh, texture, first instance, count; then the tags in instance-buffer order.
    std::vector<std::vector<uint32_t>> batches;
    // Entry i names the object that ends up as instance i. For the interleaved case, mesh 1
    // gathers objects 0, 2 and 4, then mesh 2 starts at instance 3 with objects 1 and 3.
    std::vector<int> order;
};

const Case Cases[] = {
    {"one kind: one batch", {{1, 0}, {1, 0}, {1, 0}}, {{1, 0, 0, 3}}, {0, 1, 2}},
    {"kinds one after the other", {{1, 0}, {1, 0}, {2, 0}}, {{1, 0, 0, 2}, {2, 0, 2, 1}}, {0, 1, 2}},
    {"interleaved kinds are gathered, first seen first",
     {{1, 0}, {2, 0}, {1, 0}, {2, 0}, {1, 0}},
     {{1, 0, 0, 3}, {2, 0, 3, 2}},
     {0, 2, 4, 1, 3}},
    {"same mesh, another texture: another batch", {{1, 0}, {1, 5}, {1, 0}}, {{1, 0, 0, 2}, {1, 5, 2, 1}}, {0, 2, 1}},
    {"nothing", {}, {}, {}},
};

TEST(DrawList, GroupsObjectsByMeshRangeAndTextureInAStableOrder)
{
    DrawList list;
    for (int round = 0; round < 2; ++round) // the second round reuses what the first left
    {
        for (const Case& c : Cases)
        {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            list.Clear();
            for (size_t i = 0; i < c.objects.size(); ++i)
            {
                glm::mat4 world(1.0f);
                world[3][0] = static_cast<float>(i);
                // The 0 and 36 are the same for every object, so only mesh and texture can split
                // batches here; the 36 has to come back as each batch's index count.
                list.Add(DrawList::Key{c.objects[i].first, 0, 36, c.objects[i].second}, world,
                         glm::vec4(static_cast<float>(i), 0.0f, 0.0f, 1.0f));
            }
            std::vector<InstanceData> out(list.InstanceCount());
            // With no objects the buffer is empty and its data() may be null, so Build() must not
            // write to it.
            const std::vector<DrawBatch>& batches = list.Build(out.data());
            // Asserted rather than expected, because the loop below indexes the expected batches
            // by the actual count.
            ASSERT_EQ(batches.size(), c.batches.size());
            for (size_t b = 0; b < batches.size(); ++b)
            {
                EXPECT_EQ(batches[b].gpuMesh, c.batches[b][0]);
                EXPECT_EQ(batches[b].gpuTexture, c.batches[b][1]);
                EXPECT_EQ(batches[b].firstInstance, c.batches[b][2]);
                EXPECT_EQ(batches[b].instanceCount, c.batches[b][3]);
                EXPECT_EQ(batches[b].indexCount, 36u);
            }
            ASSERT_EQ(out.size(), c.order.size());
            for (size_t i = 0; i < out.size(); ++i)
            {
                EXPECT_EQ(out[i].color.r, static_cast<float>(c.order[i]));
                EXPECT_EQ(out[i].World()[3][0], static_cast<float>(c.order[i])) << "the matrix goes with its colour";
            }
        }
    }
}
} // namespace
