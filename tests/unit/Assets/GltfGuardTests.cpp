#include "Assets/MeshLoader.h"
#include "unit/Assets/AssetTestFiles.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace AssetTestFiles;

namespace
{
std::string Nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// A model with one image stored in a buffer view of a 4-byte data-URI buffer.
std::string ImageInView(const std::string& byteOffset, const std::string& byteLength)
{
    return R"({"asset": {"version": "2.0"},
 "buffers": [{"byteLength": 4, "uri": "data:application/octet-stream;base64,AAAAAA=="}],
 "bufferViews": [{"buffer": 0, "byteOffset": )" +
           byteOffset + R"(, "byteLength": )" + byteLength + R"(}],
 "images": [{"bufferView": 0, "mimeType": "image/png"}]})";
}

// A model whose triangle reads an accessor at this offset in a 36-byte view.
std::string AccessorAt(const std::string& byteOffset)
{
    return R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
 "nodes": [{"mesh": 0}],
 "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,)" +
           std::string(48, 'A') + R"("}],
 "bufferViews": [{"buffer": 0, "byteLength": 36}],
 "accessors": [{"bufferView": 0, "byteOffset": )" +
           byteOffset + R"(, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
}

std::vector<uint8_t> GlbOf(std::string json)
{
    while (json.size() % 4 != 0)
        json += ' ';
    std::vector<uint8_t> out;
    const auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    u32(0x46546C67);
    u32(2);
    u32(uint32_t(20 + json.size()));
    u32(uint32_t(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    return out;
}

struct HostileCase
{
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    const char* reason;
};

const std::string Asset = R"({"asset": {"version": "2.0"}, "extras": )";

const HostileCase HostileCases[] = {
    // tinygltf turns JSON into its values recursively: this deep, the stack runs out.
    {"nested_100000_deep", [] { return Bytes(Asset + Nested(100000) + "}"); }, "nested more than 64 deep"},
    {"nested_65_deep_in_objects",
     []
     {
         std::string json = Asset;
         for (int i = 0; i < 64; ++i)
             json += "{\"a\": ";
         json += "1" + std::string(64, '}') + "}";
         return Bytes(json);
     },
     "nested more than 64 deep"},
    {"nested_deep_in_a_binary_file", [] { return GlbOf(Asset + Nested(100000) + "}"); },
     "nested more than 64 deep"},
    // Brackets inside strings (escaped quotes too) are text: the file gets as far as its scene.
    {"brackets_in_strings", [] { return Bytes(Asset + "{\"a\": \"\\\"" + Nested(1000) + "[[[\"}}"); },
     "the scene has no triangle"},
    {"nested_64_deep_is_fine", [] { return Bytes(Asset + Nested(62) + "}"); }, "the scene has no triangle"},
    // tinygltf forms a pointer at the view's offset before the loader checks the view.
    {"image_view_offset_near_2_64", [] { return Bytes(ImageInView("18446744073709551000", "4")); },
     "buffer view 0 runs past the end of buffer 0"},
    {"image_view_length_near_2_64", [] { return Bytes(ImageInView("1", "18446744073709551615")); },
     "buffer view 0 runs past the end of buffer 0"},
    {"image_view_past_its_buffer", [] { return Bytes(ImageInView("2", "4")); },
     "buffer view 0 runs past the end of buffer 0"},
    {"image_view_negative_offset", [] { return Bytes(ImageInView("-8", "4")); }, "buffer view 0"},
    {"image_view_fractional_length", [] { return Bytes(ImageInView("0", "2.5")); }, "buffer view 0"},
    {"accessor_offset_near_2_64", [] { return Bytes(AccessorAt("18446744073709551000")); },
     "POSITION accessor 0 runs past the end of buffer view 0"},
    // Bytes of the file quoted in the line: control characters and invalid UTF-8 are replaced.
    {"escape_sequence_in_the_version",
     [] { return Bytes(R"({"asset": {"version": "3\u001b[31m\u0007"}})"); }, "glTF version 3?[31m? "},
    {"invalid_utf8_in_a_string", [] { return Bytes("{\"asset\": {\"version\": \"\xFF\xFE\x01\"}}"); },
     "parse error"},
    {"invalid_utf8_in_a_binary_file",
     []
     {
         std::vector<uint8_t> glb = GlbOf("{\"asset\": {\"version\": \"\xC3\x28\x1B\"}}");
         return glb;
     },
     "parse error"},
};

class GltfGuardTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(GltfGuardTest, RefusesInOnePrintableLine)
{
    const HostileCase& c = GetParam();
    const std::vector<uint8_t> bytes = c.bytes();
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(Assets::LoadMeshFromMemory(bytes.data(), bytes.size(), "hostile.gltf", "", mesh, error));
    ExpectOneLine(error, "hostile.gltf", c.reason);
    EXPECT_TRUE(mesh.vertices.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, GltfGuardTest, ::testing::ValuesIn(HostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });
// Buffers are read whole, each up to the model file's limit: a file naming the same external buffer
// hundreds of times would read it as often. Their declared lengths together are bounded first.
TEST(GltfGuardTests, BuffersTogetherAreBoundedBeforeAnyIsRead)
{
    const size_t megabyte = size_t(1) << 20;
    const std::string bin = TempPath("buffer-1mb.bin");
    Write(bin, std::vector<uint8_t>(megabyte, 0));
    std::string buffers = R"({"byteLength": 36, "uri": "data:application/octet-stream;base64,)" +
                          std::string(48, 'A') + "\"}";
    for (int i = 0; i < 256; ++i)
        buffers += R"(, {"byteLength": 1048576, "uri": "zelk-assets-buffer-1mb.bin"})";
    const std::string json =
        R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
 "nodes": [{"mesh": 0}], "buffers": [)" +
        buffers + R"(], "bufferViews": [{"buffer": 0, "byteLength": 36}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
    const std::string model = TempPath("buffers-257mb.gltf");
    Write(model, Bytes(json));
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(Assets::LoadMesh(model, mesh, error));
    ExpectOneLine(error, model, "buffers declare 268435492 bytes together (at most 268435456)");

    // Exactly the limit passes the guard: the file is read, and found shorter than declared.
    const std::string exact = R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,)" +
                              std::string(48, 'A') +
                              R"("}, {"byteLength": 268435420, "uri": "zelk-assets-buffer-1mb.bin"}]})";
    Write(model, Bytes(exact));
    EXPECT_FALSE(Assets::LoadMesh(model, mesh, error));
    ExpectOneLine(error, model, "File size mismatch");
}
} // namespace
