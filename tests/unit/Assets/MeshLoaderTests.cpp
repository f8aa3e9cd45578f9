/*
 * Builds one small glTF model in code, loads it through the mesh loader and compares the result
 * with values worked out from the same source arrays. ModelBuffer gives the binary data and
 * ModelJson the text that describes it by byte offset, so the two must change together. WriteModel
 * packs both into one of three containers, and the good-model and transform tests load what it
 * wrote. The broken-model tests edit the JSON or damage the files and expect a one-line error and
 * an empty mesh. The last test mutates a .glb in memory with a fixed seed.
 */
#include "Assets/ImageLoader.h"
#include "Assets/MeshLoader.h"
#include "unit/Assets/AssetTestFiles.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <random>
#include <stb_image_write.h>
#include <string>
#include <vector>

using namespace AssetTestFiles;

namespace
{
// The local data of the test model: an indexed quad at z = 1 (normals, texture coordinates) and a
// non-indexed triangle with neither.
const glm::vec3 QuadPositions[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const glm::vec2 QuadTexCoords[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Two triangles sharing corners 0 and 2, counter-clockwise as glTF wants its front faces. The
// 16-bit type has to match component type 5123 in the JSON, and 6 indices make the 12 bytes of
// buffer view 1.
const uint16_t QuadIndices[] = {0, 1, 2, 0, 2, 3};
const glm::vec3 TrianglePositions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Copies the object's bytes in the host's order. glTF data is little-endian, so the model comes
// out right on a little-endian host, and T must be a plain type without padding.
template <typename T> void AppendRaw(std::vector<uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// 176 bytes: quad positions (0), normals (48), texture coordinates (96), indices (128), triangle (140).
std::vector<uint8_t> ModelBuffer()
{
    // The order of these loops fixes the offsets that ModelJson states: 4 x 12 bytes of positions,
    // 4 x 12 of normals, 4 x 8 of texture coordinates, 6 x 2 of indices and 3 x 12 for the
    // triangle.
    std::vector<uint8_t> out;
    for (const glm::vec3& p : QuadPositions)
        AppendRaw(out, p);
    for (int i = 0; i < 4; ++i)
        AppendRaw(out, glm::vec3(0, 0, 1));
    for (const glm::vec2& t : QuadTexCoords)
        AppendRaw(out, t);
    for (uint16_t i : QuadIndices)
        AppendRaw(out, i);
    for (const glm::vec3& p : TrianglePositions)
        AppendRaw(out, p);
    return out;
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits. Bytes lacking in the last
// group count as zero and their digits become '=': the single byte 255 gives "/w==". The 176 bytes
// of the model make 58 full groups and one of two bytes, so 236 characters ending in one '='.
std::string Base64(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= bytes[i + 2];
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> TwoByTwoPng()
{
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::vector<uint8_t> out;
    // The 8 is the row stride in bytes, two pixels of four.
    stbi_write_png_to_func(&Append, &out, 2, 2, 4, pixels, 8);
    return out;
}

// The model's JSON; rootNode holds the root's transform, buffer the buffer's "uri" member (or
// nothing, for a .glb), image the image's source.
std::string ModelJson(const std::string& rootNode, const std::string& buffer, const std::string& image)
{
    // The arguments are pasted in as raw text: rootNode must not be empty, because a comma follows
    // it, and buffer must bring its own trailing comma, because "byteLength" follows it directly.
    // The second primitive leaves out indices, material and mode to exercise the defaults; glTF
    // takes a lacking mode as 4, triangles. BrokenCases searches this text for exact pieces,
    // spaces included, so a change of layout or order here can break those rows.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
 "nodes": [{)" +
           rootNode + R"(, "children": [1]}, {"scale": [2, 2, 2], "mesh": 0}],
 "meshes": [{"primitives": [
   {"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0, "mode": 4},
   {"attributes": {"POSITION": 4}}]}],
 "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.25, 1, 1], "baseColorTexture": {"index": 0}}}],
 "textures": [{"source": 0}],
 "images": [{)" +
           image + R"(}],
 "buffers": [{)" +
           buffer + R"("byteLength": 176}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 128},
   {"buffer": 0, "byteOffset": 128, "byteLength": 12}, {"buffer": 0, "byteOffset": 140, "byteLength": 36}],
 "accessors": [
   {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
   {"bufferView": 0, "byteOffset": 48, "componentType": 5126, "count": 4, "type": "VEC3"},
   {"bufferView": 0, "byteOffset": 96, "componentType": 5126, "count": 4, "type": "VEC2"},
   {"bufferView": 1, "componentType": 5123, "count": 6, "type": "SCALAR"},
   {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
}

const char* const RootTranslation = R"("translation": [10, 0, 0])";
// The %20 must come back as a space in the material's path. No test here writes this picture; the
// good-model test compares the path alone.
const char* const ExternalImage = R"("uri": "tex%20ture.png")";

// Lays out a 12-byte file header, then two chunks, each with its length, its type and its data.
// Chunks must end on a multiple of 4 bytes, so the JSON is padded with spaces, which a parser
// skips. The binary part gets no padding and must already fit, as 176 does. A JSON text of 10
// bytes grows to 12 and gives a total of 12 + 8 + 12 + 8 + 176 = 216.
std::vector<uint8_t> Glb(std::string json, const std::vector<uint8_t>& bin)
{
    while (json.size() % 4 != 0)
        json += ' ';
    std::vector<uint8_t> out;
    const auto u32 = [&](uint32_t v) { AppendRaw(out, v); };
    u32(0x46546C67);
    u32(2);
    u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<uint32_t>(bin.size()));
    u32(0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

enum class Container
{
    GltfAndBin,
    GltfDataUri,
    Glb,
};

// Writes the model in the container's files; returns the path to load.
std::string WriteModel(Container container, const std::string& name,
                       const std::string& rootNode = RootTranslation,
                       const std::string& image = ExternalImage)
{
    const std::string base = TempPath(name);
    switch (container)
    {
    // The uri is relative to the .gltf, so its "zelk-assets-" prefix has to match the file name
    // that TempPath makes for the .bin written beside it.
    case Container::GltfAndBin:
        Write(base + ".bin", ModelBuffer());
        Write(base + ".gltf",
              Bytes(ModelJson(rootNode, "\"uri\": \"zelk-assets-" + name + ".bin\", ", image)));
        return base + ".gltf";
    case Container::GltfDataUri:
        Write(base + ".gltf", Bytes(ModelJson(rootNode,
                                              "\"uri\": \"data:application/octet-stream;base64," +
                                                  Base64(ModelBuffer()) + "\", ",
                                              image)));
        return base + ".gltf";
    case Container::Glb:
    default:
        // The buffer gets no uri here, which in a .glb makes it refer to the binary chunk.
        Write(base + ".glb", Glb(ModelJson(rootNode, "", image), ModelBuffer()));
        return base + ".glb";
    }
}

// Takes a file position through the node transforms and then negates Z, the step from glTF's
// right-handed space to the engine's. With translation 10 and scale 2, (1, 0, 1) becomes (12, 0,
// 2) and then (12, 0, -2).
glm::vec3 ToEngine(const glm::mat4& world, const glm::vec3& p)
{
    const glm::vec3 q(world * glm::vec4(p, 1.0f));
    return glm::vec3(q.x, q.y, -q.z);
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// In the engine's space a front face is clockwise: cross(b - a, c - a) points out of it, as for the
// built-in box (MeshTables), and so must the vertex normals.
void ExpectFrontFacesAgreeWithNormals(const MeshData& mesh)
{
    // For the quad's first triangle 0, 2, 1 under translation 10 and scale 2, the edges are (2, 2,
    // 0) and (2, 0, 0). Their cross product (0, 0, -4) has a dot product of 4 with the normal (0,
    // 0, -1). The indices must be in range, as nothing here checks them.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const glm::vec3 face = glm::cross(mesh.vertices[mesh.indices[i + 1]].Position - a.Position,
                                          mesh.vertices[mesh.indices[i + 2]].Position - a.Position);
        EXPECT_GT(glm::dot(face, a.Normal), 0.0f) << "triangle " << i / 3;
    }
}

class GoodModelTest : public ::testing::TestWithParam<Container>
{
};

TEST_P(GoodModelTest, FlattensTheHierarchyIntoEngineSpace)
{
    // One container carries its picture inside the JSON and the others name a file, so both ways
    // to give an image are covered.
    const bool embeddedImage = GetParam() == Container::GltfDataUri;
    const std::string image =
        embeddedImage ? "\"uri\": \"data:image/png;base64," + Base64(TwoByTwoPng()) + "\"" : ExternalImage;
    const std::string path =
        WriteModel(GetParam(), "good" + std::to_string(int(GetParam())), RootTranslation, image);
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(Assets::LoadMesh(path, mesh, error)) << error;
    EXPECT_TRUE(error.empty());

    ASSERT_EQ(mesh.vertices.size(), 7u);
    ASSERT_EQ(mesh.parts.size(), 2u);
    EXPECT_EQ(mesh.parts[0].firstIndex, 0u);
    EXPECT_EQ(mesh.parts[0].indexCount, 6u);
    EXPECT_EQ(mesh.parts[0].material, 0u);
    // Both parts share one index array, so the second starts where the quad's 6 indices end.
    EXPECT_EQ(mesh.parts[1].firstIndex, 6u);
    EXPECT_EQ(mesh.parts[1].indexCount, 3u);
    // The triangle has no material: a default one is added after the file's.
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.parts[1].material, 1u);
    EXPECT_EQ(mesh.materials[1].baseColor, glm::vec4(1.0f));
    EXPECT_TRUE(mesh.materials[1].baseColorTexture.empty() && mesh.materials[1].baseColorImage.empty());

    // Root translation (10, 0, 0), child scale 2, then Z negated; winding reversed.
    const glm::mat4 world = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), glm::vec3(2.0f));
    for (size_t i = 0; i < 4; ++i)
    {
        ExpectNear(mesh.vertices[i].Position, ToEngine(world, QuadPositions[i]));
        // The file's normal (0, 0, 1) has its Z negated like the positions. It must have unit
        // length again in spite of the child's scale of 2.
        ExpectNear(mesh.vertices[i].Normal, glm::vec3(0, 0, -1));
        EXPECT_EQ(mesh.vertices[i].TexCoord, QuadTexCoords[i]);
    }
    for (size_t i = 0; i < 3; ++i)
    {
        // These three vertices follow the quad's four. The file gives them no normals: the edges
        // (2, 0, 0) and (0, 2, 0) before the flip have the cross product (0, 0, 4), which
        // normalises to (0, 0, 1) and flips to (0, 0, -1).
        ExpectNear(mesh.vertices[4 + i].Position, ToEngine(world, TrianglePositions[i]));
        ExpectNear(mesh.vertices[4 + i].Normal, glm::vec3(0, 0, -1)); // computed
        EXPECT_EQ(mesh.vertices[4 + i].TexCoord, glm::vec2(0.0f));
    }
    // Negating Z mirrors the model, so the last two corners of each triangle swap to keep its
    // front in front: 0, 1, 2 becomes 0, 2, 1 and 0, 2, 3 becomes 0, 3, 2. The triangle has no
    // indices in the file, so it counts 0, 1, 2, moved up by the quad's 4 vertices and swapped to
    // 4, 6, 5.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5}));
    ExpectFrontFacesAgreeWithNormals(mesh);

    const MaterialData& material = mesh.materials[0];
    EXPECT_EQ(material.baseColor, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    if (embeddedImage)
    {
        EXPECT_TRUE(material.baseColorTexture.empty());
        EXPECT_EQ(material.baseColorImageMimeType, "image/png");
        ImageData decoded;
        // The material keeps the encoded picture, not pixels, so it has to pass through
        // DecodeImage like a file's contents.
        ASSERT_TRUE(Assets::DecodeImage(material.baseColorImage.data(), material.baseColorImage.size(),
                                        "embedded", decoded, error))
            << error;
        EXPECT_EQ(decoded.width, 2u);
    }
    else
    {
        EXPECT_TRUE(material.baseColorImage.empty());
        // A relative uri is resolved against the folder of the model, not the working directory.
        EXPECT_EQ(material.baseColorTexture, path.substr(0, path.find_last_of('/')) + "/tex ture.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, GoodModelTest,
                         ::testing::Values(Container::GltfAndBin, Container::GltfDataUri, Container::Glb));

// Says one transform twice, as JSON for the root node and as the matrix it must amount to; the two
// have to agree or the test fails with a correct loader.
struct TransformCase
{
    const char* name;
    const char* rootNode;
    glm::mat4 root;
};

class NodeTransformTest : public ::testing::TestWithParam<TransformCase>
{
};

TEST_P(NodeTransformTest, MatrixOrTrsGivesTheSameVertices)
{
    const TransformCase& c = GetParam();
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(Assets::LoadMesh(WriteModel(Container::Glb, std::string("transform-") + c.name, c.rootNode),
                                 mesh, error))
        << error;
    // glm::scale multiplies on the right, so the child's scale of 2 acts on a point first and the
    // root's transform after it, as the node hierarchy demands.
    const glm::mat4 world = glm::scale(c.root, glm::vec3(2.0f));
    ASSERT_EQ(mesh.vertices.size(), 7u);
    for (size_t i = 0; i < 4; ++i)
        ExpectNear(mesh.vertices[i].Position, ToEngine(world, QuadPositions[i]));
    // The mirror row matters most here. Its negative scale reverses the triangles once and the Z
    // flip reverses them again, so the file's own index order is then the right one, and a loader
    // that swapped corners regardless would fail.
    ExpectFrontFacesAgreeWithNormals(mesh);
}

// A glTF matrix is listed column by column, so the translation sits in elements 12 to 14. A
// rotation is a quaternion in the order x, y, z, w: 0.70710678 is the sine and cosine of 45
// degrees, half of the 90 degree turn about Y. Rotation applies before translation, hence
// glm::rotate on the translated matrix.
const TransformCase TransformCases[] = {
    {"translation", R"("translation": [10, 0, 0])", glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0))},
    {"matrix", R"("matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1])",
     glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0))},
    {"rotation", R"("rotation": [0, 0.70710678, 0, 0.70710678], "translation": [0, 3, 0])",
     glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 3, 0)), glm::radians(90.0f),
                 glm::vec3(0, 1, 0))},
    {"mirror", R"("scale": [-1, 1, 1])", glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1))},
};

INSTANTIATE_TEST_SUITE_P(Table, NodeTransformTest, ::testing::ValuesIn(TransformCases),
                         [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

// Harm done to the files themselves, apart from the edits that a case makes to the JSON text.
enum class Damage
{
    None,
    NoFile,
    NoBin,
    ShortBin,
    TruncatedGlb,
};

struct BrokenCase
{
    const char* name;
    Container container;
    Damage damage;
    const char* from; // replaced once in the good JSON
    const char* to;
    const char* reason;
};

// Each edit is meant to break one rule and leave the rest valid. Raising the index count to 60
// needs 120 bytes of a view of 12. A view of 40 bytes from offset 140 ends at 180, past the
// buffer's 176. Cutting the positions to 2 makes index 2 the first one out of range. Giving node 1
// the child 0 leads back to the root.
const BrokenCase BrokenCases[] = {
    {"missing_file", Container::GltfAndBin, Damage::NoFile, "", "", "cannot open the file"},
    {"missing_bin", Container::GltfAndBin, Damage::NoBin, "", "", "File not found"},
    {"short_bin", Container::GltfAndBin, Damage::ShortBin, "", "", "File size mismatch"},
    {"truncated_glb", Container::Glb, Damage::TruncatedGlb, "", "", "truncated binary glTF"},
    {"bad_json", Container::GltfAndBin, Damage::None, "\"scene\": 0,", "\"scene\": 0,,", "parse error"},
    {"accessor_past_view_end", Container::Glb, Damage::None, "\"count\": 6", "\"count\": 60",
     "index accessor 3 runs past the end of buffer view 1"},
    {"view_past_buffer_end", Container::Glb, Damage::None, "\"byteLength\": 36", "\"byteLength\": 40",
     "buffer view 2 runs past the end of buffer 0"},
    {"wrong_component_type", Container::Glb, Damage::None,
     "\"componentType\": 5126, \"count\": 4, \"type\": \"VEC3\"",
     "\"componentType\": 5123, \"count\": 4, \"type\": \"VEC3\"",
     "POSITION accessor 0 has component type 5123"},
    {"wrong_type", Container::Glb, Damage::None,
     "\"byteOffset\": 48, \"componentType\": 5126, \"count\": 4, \"type\": \"VEC3\"",
     "\"byteOffset\": 48, \"componentType\": 5126, \"count\": 4, \"type\": \"VEC2\"",
     "NORMAL accessor 1 is VEC2"},
    {"index_out_of_range", Container::Glb, Damage::None,
     "\"byteOffset\": 0, \"componentType\": 5126, \"count\": 4",
     "\"byteOffset\": 0, \"componentType\": 5126, \"count\": 2", "index 2 is out of range (2 vertices)"},
    {"required_extension", Container::Glb, Damage::None, "\"asset\": {\"version\": \"2.0\"}",
     "\"asset\": {\"version\": \"2.0\"}, \"extensionsUsed\": [\"EXT_zelk_unknown\"], "
     "\"extensionsRequired\": [\"EXT_zelk_unknown\"]",
     "requires the extension EXT_zelk_unknown"},
    {"sparse_accessor", Container::Glb, Damage::None, "{\"bufferView\": 2,",
     "{\"sparse\": {\"count\": 1, \"indices\": {\"bufferView\": 1, \"componentType\": 5123}, "
     "\"values\": {\"bufferView\": 2}}, \"bufferView\": 2,",
     "sparse (not supported)"},
    {"line_mode", Container::Glb, Damage::None, "\"mode\": 4", "\"mode\": 1",
     "mode 1 is not a triangle list"},
    {"node_cycle", Container::Glb, Damage::None, "\"mesh\": 0}", "\"mesh\": 0, \"children\": [0]}",
     "node 0 is reached twice"},
    {"missing_texture", Container::Glb, Damage::None, "{\"index\": 0}", "{\"index\": 5}",
     "texture 5 does not exist"},
    {"missing_mesh", Container::Glb, Damage::None, "\"mesh\": 0", "\"mesh\": 3", "mesh 3 does not exist"},
};

class BrokenModelTest : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenModelTest, GivesOneLineNamingFileAndReason)
{
    const BrokenCase& c = GetParam();
    const std::string name = std::string("broken-") + c.name;
    const std::string base = TempPath(name);
    std::string json = ModelJson(
        RootTranslation, c.container == Container::Glb ? "" : "\"uri\": \"zelk-assets-" + name + ".bin\", ",
        ExternalImage);
    if (*c.from != '\0')
    {
        const size_t at = json.find(c.from);
        // If the layout of ModelJson changes and the text is no longer found, the case stops here
        // and names the piece it looked for.
        ASSERT_NE(at, std::string::npos) << c.from;
        json.replace(at, std::strlen(c.from), c.to);
    }
    std::vector<uint8_t> bin = ModelBuffer();
    std::string path = base + ".gltf";
    // Files from an earlier run would hide the missing-file and missing-bin cases.
    std::remove(path.c_str());
    std::remove((base + ".bin").c_str());
    if (c.container == Container::Glb)
    {
        path = base + ".glb";
        // The JSON is edited before packing, so the chunk lengths fit the new text and the loader
        // gets as far as the fault under test.
        std::vector<uint8_t> glb = Glb(json, bin);
        // The header keeps the full length while the last 30 bytes, all from the triangle's 36,
        // are gone.
        if (c.damage == Damage::TruncatedGlb)
            glb.resize(glb.size() - 30);
        Write(path, glb);
    }
    else if (c.damage != Damage::NoFile)
    {
        Write(path, Bytes(json));
        if (c.damage == Damage::ShortBin)
            bin.resize(100);
        if (c.damage != Damage::NoBin)
            Write(base + ".bin", bin);
    }
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(Assets::LoadMesh(path, mesh, error));
    ExpectOneLine(error, path, c.reason);
    EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty() && mesh.parts.empty() &&
                mesh.materials.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenModelTest, ::testing::ValuesIn(BrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// Seeded mutations of a good .glb (bytes anywhere, digits of the JSON, truncation): each loads or
// gives its one line, never a crash or a hang (ASan/UBSan).
TEST(MeshLoaderTests, MutatedGlbFilesNeverCrash)
{
    const std::string json = ModelJson(RootTranslation, "", ExternalImage);
    const std::vector<uint8_t> good = Glb(json, ModelBuffer());
    std::vector<size_t> digits;
    // Collects where the digits lie in the whole .glb: the JSON starts at byte 20, after the
    // 12-byte file header and the 8-byte chunk header. Padding goes at the end of the text and so
    // shifts none of them.
    for (size_t i = 0; i < json.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(json[i])))
            digits.push_back(20 + i);
    std::mt19937 random(20240611);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 3000 && std::chrono::steady_clock::now() < deadline; ++round)
    {
        std::vector<uint8_t> bytes = good;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e)
        {
            // A quarter of the edits set a byte anywhere, a quarter truncate, and the remaining
            // half change a digit.
            switch (random() % 4)
            {
            case 0:
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
                break;
            case 1:
                // The new size runs from 1 to the present size, so the buffer is never empty and a
                // later modulo by its size never divides by zero.
                bytes.resize(random() % bytes.size() + 1);
                break;
            default:
            {
                // Numbers drive the sizes and indices: the likeliest way to reach past a buffer.
                const size_t at = digits[random() % digits.size()];
                // An earlier truncation in the same round may have cut this digit off.
                if (at < bytes.size())
                    bytes[at] = static_cast<uint8_t>('0' + random() % 10);
                break;
            }
            }
        }
        MeshData mesh;
        std::string error;
        // A mutated file may still load, and then each index must name an existing vertex, since
        // code that draws the mesh would otherwise read past the array.
        if (!Assets::LoadMeshFromMemory(bytes.data(), bytes.size(), "fuzz.glb", "", mesh, error))
            ExpectOneLine(error, "fuzz.glb", "");
        else
            for (uint32_t index : mesh.indices)
                ASSERT_LT(index, mesh.vertices.size());
    }
}
} // namespace
