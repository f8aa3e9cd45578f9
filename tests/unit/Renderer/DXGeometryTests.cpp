/*
 * Checks the static mesh tables and the cache that builds drawable meshes from them. The first
 * tests read the tables alone: sizes, winding and colours. The later ones go through DXGeometry,
 * comparing a built mesh with its table and looking up its draw range by name. The cache outlives
 * a single test, so the tests that fill it release it at their end.
 */
#include "Core/Console.h"
#include "DXEncaps/DXGeometry.h"
#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"
#include "DirectXFiles/d3dUtil.headless.h"

#include <glm/geometric.hpp>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
// Expected sizes are written out by hand rather than computed from the table, so a change to a
// table's data has to be repeated here. The table is held by reference and not copied.
struct TableCase
{
    const char* name;
    const MeshTable& table;
    uint32_t vertexCount, vertexBytes, indexCount, indexBytes;
};

// A vertex takes 28 bytes and an index 2: the box has 8 * 28 = 224 and 36 * 2 = 72, the square
// pyramid 5 * 28 = 140 and 18 * 2 = 36.
const TableCase Tables[] = {
    {"box", MeshTables::Box, 8, 224, 36, 72},
    {"square pyramid", MeshTables::PyramidSquare, 5, 140, 18, 36},
    {"triangular pyramid", MeshTables::PyramidTriangle, 4, 112, 12, 24},
};

TEST(DXGeometry, MeshTablesHaveTheirSizes)
{
    for (const TableCase& c : Tables)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.vertexCount, c.vertexCount);
        EXPECT_EQ(c.table.VertexBytes(), c.vertexBytes);
        EXPECT_EQ(c.table.indexCount, c.indexCount);
        EXPECT_EQ(c.table.IndexBytes(), c.indexBytes);
        // The set drops duplicates and sorts. If it holds vertexCount values and the largest is
        // vertexCount - 1, the indices used are exactly 0 to vertexCount - 1.
        std::set<uint16_t> used(c.table.indices, c.table.indices + c.table.indexCount);
        EXPECT_EQ(used.size(), c.vertexCount) << "every vertex used, no index out of range";
        EXPECT_EQ(*used.rbegin(), c.vertexCount - 1);
    }
}

// Back faces are culled and front faces are clockwise: every triangle must be clockwise seen from
// outside, i.e. (b - a) x (c - a) points away from the inside of these convex meshes.
TEST(DXGeometry, EveryTriangleFacesOutward)
{
    for (const TableCase& c : Tables)
    {
        SCOPED_TRACE(c.name);
        glm::vec3 inside(0.0f);
        for (uint32_t v = 0; v < c.table.vertexCount; ++v)
            inside += c.table.vertices[v].Position;
        // The mean of the corners lies inside a convex mesh, which makes it a valid reference
        // point for each of its faces.
        inside /= static_cast<float>(c.table.vertexCount);

        for (uint32_t i = 0; i < c.table.indexCount; i += 3)
        {
            const glm::vec3 a = c.table.vertices[c.table.indices[i]].Position;
            const glm::vec3 b = c.table.vertices[c.table.indices[i + 1]].Position;
            const glm::vec3 d = c.table.vertices[c.table.indices[i + 2]].Position;
            const glm::vec3 normal = glm::cross(b - a, d - a);
            // The vector from the inside point to the triangle's centre points outward, so a
            // positive dot product means the normal does too. For corners (-1,-1,-1), (-1,1,-1),
            // (1,1,-1) the normal is (0,0,-4), the centre (-1/3,1/3,-1) and the product 4 about
            // the origin. Swapping two indices would flip the sign.
            EXPECT_GT(glm::dot(normal, (a + b + d) / 3.0f - inside), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(DXGeometry, BoxCornersCarryTheirColours)
{
    const struct
    {
        glm::vec3 position;
        glm::vec4 color;
    } corners[] = {
        {{-1, -1, -1}, {1, 1, 1, 1}}, {{-1, 1, -1}, {0, 0, 0, 1}},
        {{1, 1, -1}, {1, 0, 0, 1}},   {{1, -1, -1}, {0, 128.0f / 255.0f, 0, 1}},
        {{-1, -1, 1}, {0, 0, 1, 1}},  {{-1, 1, 1}, {1, 1, 0, 1}},
        {{1, 1, 1}, {0, 1, 1, 1}},    {{1, -1, 1}, {1, 0, 1, 1}},
    };
    // Asserted first because the loop below reads eight vertices without another bound check.
    ASSERT_EQ(MeshTables::Box.vertexCount, 8u);
    for (uint32_t v = 0; v < 8; ++v)
    {
        // Positions are whole numbers and compare exactly. Colours get a tolerance because 128/255
        // has no exact float value.
        EXPECT_EQ(MeshTables::Box.vertices[v].Position, corners[v].position) << "vertex " << v;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(MeshTables::Box.vertices[v].Color[k], corners[v].color[k], 1e-7f) << "vertex " << v;
    }
}

TEST(DXGeometry, BoxGeometryIsBuiltOnceWithItsRecord)
{
    // Starts from an empty cache, so that the mesh checked here is built by this test and not left
    // over from another.
    DXGeometry::ReleaseCache();
    MeshBuffers* box = DXGeometry::GetGeometry(GeometryType::Box);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(DXGeometry::GetGeometry(GeometryType::Box), box);

    EXPECT_EQ(box->Name, "boxGeo");
    EXPECT_EQ(box->VertexStride, 28u);
    EXPECT_EQ(box->VertexBufferSize, 224u);
    EXPECT_EQ(box->IndexBufferSize, 72u);
    EXPECT_EQ(box->IndexFormat, 57u);
    // The CPU copies hold the table's bytes.
    ASSERT_NE(box->VertexBufferCPU, nullptr);
    ASSERT_NE(box->IndexBufferCPU, nullptr);
    // The sizes are asserted before the memcmp calls, which would otherwise read past a shorter
    // copy.
    ASSERT_EQ(box->VertexBufferCPU->GetBufferSize(), 224u);
    ASSERT_EQ(box->IndexBufferCPU->GetBufferSize(), 72u);
    EXPECT_EQ(std::memcmp(box->VertexBufferCPU->GetBufferPointer(), MeshTables::Box.vertices, 224), 0);
    EXPECT_EQ(std::memcmp(box->IndexBufferCPU->GetBufferPointer(), MeshTables::Box.indices, 72), 0);
    ASSERT_EQ(box->DrawArguments.size(), 1u);
    const Submesh& range = box->DrawArguments.at("box");
    EXPECT_EQ(range.IndexCount, 36u);
    EXPECT_EQ(range.StartIndexLocation, 0u);
    EXPECT_EQ(range.BaseVertexLocation, 0);
    // Releasing ends the use of the box pointer: nothing below may touch it, and the type must be
    // reported as not cached.
    DXGeometry::ReleaseCache();
    EXPECT_FALSE(DXGeometry::IsCached(GeometryType::Box));
}

TEST(DXGeometry, DrawArgumentNamesAndTheUnknownTypeLine)
{
    const std::string unknownLine = "[ERROR] DXGeometry::GetGeoDrawArgs() : Unknown geometryType!\n";
    const struct
    {
        // Held as int so that the table can carry values which name no mesh, such as 100 and -1.
        // They are cast only at the call.
        int type;
        const char* name; // nullptr: any name, but the error line
    } cases[] = {{0, "box"}, {1, "pyramid_square"}, {3, nullptr}, {100, nullptr}, {-1, nullptr}};
    for (const auto& c : cases)
    {
        Console::SetCapture(true);
        const char* name = DXGeometry::GetGeoDrawArgs(static_cast<GeometryType>(c.type));
        // An unknown type still yields a usable string, so callers get an error line and not a
        // null pointer.
        ASSERT_NE(name, nullptr);
        if (c.name != nullptr)
        {
            EXPECT_STREQ(name, c.name);
        }
        EXPECT_EQ(Console::TakeErr(), c.name != nullptr ? "" : unknownLine) << "type " << c.type;
        Console::SetCapture(false);
    }
}

// Every type is built once and cached, with its one range under the name GetGeoDrawArgs gives it
// (the pyramids used to end the process).
TEST(DXGeometry, EveryTypeBuildsWithTheRangeItsNameFinds)
{
    const struct
    {
        GeometryType type;
        const MeshTable& table;
    } cases[] = {{GeometryType::Box, MeshTables::Box},
                 {GeometryType::PyramidSquare, MeshTables::PyramidSquare},
                 {GeometryType::PyramidTriangle, MeshTables::PyramidTriangle}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        MeshBuffers* mesh = DXGeometry::GetGeometry(c.type);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(DXGeometry::GetGeometry(c.type), mesh);
        EXPECT_EQ(mesh->VertexBufferSize, c.table.VertexBytes());
        // The name serves as the key into the mesh's own draw arguments. If the two spellings
        // drift apart, the lookup returns end() and the assert stops the test before the range is
        // read.
        const auto range = mesh->DrawArguments.find(DXGeometry::GetGeoDrawArgs(c.type));
        ASSERT_NE(range, mesh->DrawArguments.end());
        EXPECT_EQ(range->second.IndexCount, c.table.indexCount);
    }
    DXGeometry::ReleaseCache();
}

} // namespace
