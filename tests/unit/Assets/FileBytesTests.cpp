/*
 * Checks that the engine's file readers refuse the non-regular files made by NonRegularFiles, with
 * a one-line reason and within a time limit. The first suite crosses those files with three ways
 * of reading a path directly. The second reaches the same files through a glTF model's URIs, where
 * a bad buffer refuses the model but a bad image is refused only when the texture is read. The
 * tests make the special file first, then run the read through RunBounded, so that a read that
 * blocks fails the test instead of hanging it.
 */
#include "Assets/FileBytes.h"
#include "Assets/ImageLoader.h"
#include "Assets/MeshLoader.h"
#include "unit/Assets/AssetTestFiles.h"
#include "unit/Assets/NonRegularFiles.h"

#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace AssetTestFiles;

namespace
{
// Gives the loaders one signature, so that a single test body can drive them all. The error must
// come back starting with the path, as ExpectOneLine checks.
struct Reader
{
    const char* name;
    std::function<bool(const std::string& path, std::string& error)> read;
};

const Reader Readers[] = {
    {"bytes",
     [](const std::string& path, std::string& error)
     {
         std::vector<uint8_t> bytes;
         std::string reason;
         // The reason comes back apart from the path, so the path is put in front here to match
         // the form of the other two readers' errors.
         const bool read = Assets::ReadFileBytes(path, size_t(1) << 20, bytes, reason);
         error = path + ": " + reason;
         return read;
     }},
    {"image",
     [](const std::string& path, std::string& error)
     {
         ImageData image;
         return Assets::LoadImageFile(path, image, error);
     }},
    {"model",
     [](const std::string& path, std::string& error)
     {
         MeshData mesh;
         return Assets::LoadMesh(path, mesh, error);
     }},
};

struct SpecialCase
{
    NonRegularFiles::Case file;
    // Points into Readers, which lives for the whole run, so the copies of a case stay valid.
    const Reader* reader;
};

// Pairs every file with every reader: two files and three readers would give six cases.
std::vector<SpecialCase> SpecialCases()
{
    std::vector<SpecialCase> cases;
    for (const NonRegularFiles::Case& file : NonRegularFiles::Cases())
        for (const Reader& reader : Readers)
            cases.push_back({file, &reader});
    return cases;
}

// GoogleTest finds this by the argument's type and prints the pair by name in its messages.
void PrintTo(const SpecialCase& c, std::ostream* out)
{
    *out << c.file.name << " read as " << c.reader->name;
}

class SpecialFileTest : public ::testing::TestWithParam<SpecialCase>
{
};

// Refused from what the file is, before it is opened: no wait for a FIFO's writer, no endless read.
TEST_P(SpecialFileTest, IsRefusedInOneLineBeforeReading)
{
    const SpecialCase& c = GetParam();
    // The reader's name is part of the path, so cases for the same kind of file do not share one.
    const std::string path = TempPath(std::string("special-") + c.file.name + "-" + c.reader->name);
    ASSERT_TRUE(NonRegularFiles::Make(c.file.name, path)) << path;
    // Starts as true, so the check for false below passes only if the reader's refusal was really
    // stored.
    bool loaded = true;
    std::string error;
    // The lambda takes the function and the path by value, so it depends on none of this test's
    // locals.
    const auto read = c.reader->read;
    ASSERT_TRUE(NonRegularFiles::RunBounded(
        path, [read, path](std::string& line) { return read(path, line); }, loaded, error))
        << c.reader->name << " of " << path << " did not return within ten seconds";
    EXPECT_FALSE(loaded);
    ExpectOneLine(error, path, c.file.reason);
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialFileTest, ::testing::ValuesIn(SpecialCases()),
                         [](const ::testing::TestParamInfo<SpecialCase>& info)
                         { return std::string(info.param.file.name) + "_" + info.param.reader->name; });

// A model of one triangle (a 36-byte data-URI buffer) whose buffers and images are given.
std::string ModelNaming(const std::string& buffers, const std::string& images)
{
    // Both arguments are pasted inside JSON arrays, so each may hold several objects parted by
    // commas. The only buffer view reads buffer 0, so the triangle's own buffer must come first.
    return R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
 "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
 "textures": [{"source": 0}], "images": [)" +
           images + R"(], "buffers": [)" + buffers + R"(],
 "bufferViews": [{"buffer": 0, "byteLength": 36}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
}

// Base64 turns 4 characters into 3 bytes, so 48 of them give the 36 bytes declared: 3 vertices of
// 3 four-byte floats, all zero.
const std::string TriangleBuffer =
    R"({"byteLength": 36, "uri": "data:application/octet-stream;base64,)" + std::string(48, 'A') + "\"}";

class SpecialUriTest : public ::testing::TestWithParam<NonRegularFiles::Case>
{
};

// An external buffer naming one refuses the model, in its line, naming the file and what it is.
TEST_P(SpecialUriTest, AsABufferRefusesTheModel)
{
    const NonRegularFiles::Case& c = GetParam();
    const std::string name = std::string("zelk-assets-special-buffer-") + c.name;
    const std::string special = ::testing::TempDir() + name;
    ASSERT_TRUE(NonRegularFiles::Make(c.name, special)) << special;
    const std::string model = TempPath(std::string("special-buffer-") + c.name + ".gltf");
    // The special file is the second buffer, which no view uses: naming it is enough to refuse the
    // model. Its URI is a bare name, found beside the model because both are in the temporary
    // folder.
    Write(model, Bytes(ModelNaming(TriangleBuffer + R"(, {"byteLength": 36, "uri": ")" + name + "\"}",
                                   R"({"uri": "texture.png"})")));
    bool loaded = true;
    std::string error;
    ASSERT_TRUE(NonRegularFiles::RunBounded(
        special,
        [model](std::string& line)
        {
            MeshData mesh;
            return Assets::LoadMesh(model, mesh, line);
        },
        loaded, error))
        << "loading " << model << " did not return within ten seconds";
    EXPECT_FALSE(loaded);
    // The line starts with the model's path, not the special file's, which appears only inside the
    // reason.
    ExpectOneLine(error, model, name + " : " + c.reason);
}

// An image naming one leaves the model whole; the image alone is refused when it is read.
TEST_P(SpecialUriTest, AsAnImageIsRefusedWhenTheTextureIsRead)
{
    const NonRegularFiles::Case& c = GetParam();
    const std::string name = std::string("zelk-assets-special-image-") + c.name;
    const std::string special = ::testing::TempDir() + name;
    ASSERT_TRUE(NonRegularFiles::Make(c.name, special)) << special;
    const std::string model = TempPath(std::string("special-image-") + c.name + ".gltf");
    Write(model, Bytes(ModelNaming(TriangleBuffer, R"({"uri": ")" + name + "\"}")));
    MeshData mesh;
    std::string error;
    // Runs without the time limit, since loading the model is expected to record the image's path
    // and not to read it.
    ASSERT_TRUE(Assets::LoadMesh(model, mesh, error)) << error;
    ASSERT_EQ(mesh.materials.size(), 1u);
    const std::string texture = mesh.materials[0].baseColorTexture;
    // Only the last part of the path is compared, so the test does not depend on how the loader
    // writes the folder.
    EXPECT_EQ(std::filesystem::path(texture).filename().string(), name);
    bool loaded = true;
    ASSERT_TRUE(NonRegularFiles::RunBounded(
        special,
        [texture](std::string& line)
        {
            ImageData image;
            return Assets::LoadImageFile(texture, image, line);
        },
        loaded, error))
        << "reading " << texture << " did not return within ten seconds";
    EXPECT_FALSE(loaded);
    // Here the line starts with the texture's path, since the image loader was called directly and
    // knows nothing of the model.
    ExpectOneLine(error, texture, c.reason);
}

// The case names serve as test names as they are, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SpecialUriTest, ::testing::ValuesIn(NonRegularFiles::Cases()),
                         [](const ::testing::TestParamInfo<NonRegularFiles::Case>& info) { return info.param.name; });
} // namespace
