/*
 * Builds small glTF, GLB and PNG files in memory and runs a quiet game in which entities with mesh
 * components can be spawned and drawn. The file builders return text or bytes, which a test writes
 * to disk before it asks the renderer to load them. The fixture starts the game first and then
 * takes the renderer, so the tests can spawn, run frames and read what the recording device was
 * told to draw.
 */
#pragma once

// What the mesh renderer's tests share: a game on the headless backend, files they write, and
// the lines they read back.

#include "Core/Entity.h"
#include "Core/Script.h"
#include "Core/Transform.h"
#include "MeshRendering/MeshDevice.h"
#include "MeshRendering/MeshRenderer.h"
#include "MeshRendering/MeshRendererComponent.h"
#include "Renderer/DeviceObjects.h"
#include "common/GameFixture.h"
#include "common/QuietScene.h"
#include "unit/Assets/AssetTestFiles.h"

#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace MeshRendererTesting
{
using namespace AssetTestFiles;
// One triangle, its buffer as a data URI.
inline std::string TriangleGltf(float red)
{
    // The 36 bytes are three corners of three 4-byte floats, and without an index accessor they
    // are drawn in order. Only red varies, so a test can tell one saved version from the next by
    // its colour.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
"materials": [{"pbrMetallicRoughness": {"baseColorFactor": [)" +
           std::to_string(red) + R"(, 0.5, 0.25, 1]}}],
"buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
"bufferViews": [{"buffer": 0, "byteLength": 36}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}]})";
}

inline void AppendBytes(void* context, void* data, int size)
{
    // The encoder may hand over its output in several pieces, so each call appends to the vector
    // behind the context pointer.
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

inline std::vector<uint8_t> Png4x4()
{
    // Every byte is 200, alpha included. The stride of 16 passed below is one row: 4 pixels of 4
    // bytes.
    const std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    std::vector<uint8_t> out;
    stbi_write_png_to_func(&AppendBytes, &out, 4, 4, 4, rgba.data(), 16);
    return out;
}

// A 4 x 4 PNG of one grey.
inline std::vector<uint8_t> GreyPng(uint8_t shade)
{
    const std::vector<uint8_t> rgba(4 * 4 * 4, shade);
    std::vector<uint8_t> out;
    stbi_write_png_to_func(&AppendBytes, &out, 4, 4, 4, rgba.data(), 16);
    return out;
}

// A .glb of one triangle drawn once per material, every material textured by the same image
// embedded in the binary chunk.
inline std::vector<uint8_t> TexturedGlb(uint8_t shade, int materials)
{
    // The corners fill bytes 0 to 35 and the PNG starts at 36, which the second buffer view
    // repeats as its byteOffset. Change one and the other must follow.
    std::vector<uint8_t> bin(36, 0);
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(bin.data(), corners, sizeof(corners));
    const std::vector<uint8_t> png = GreyPng(shade);
    bin.insert(bin.end(), png.begin(), png.end());
    // GLB chunks must end on a 4-byte boundary. The buffer's byteLength counts this padding, while
    // the image's view uses png.size() and leaves it out.
    while (bin.size() % 4 != 0)
        bin.push_back(0);
    std::string primitives;
    std::string materialList;
    for (int i = 0; i < materials; ++i)
    {
        // With two materials the primitives name materials 0 and 1, and both materials point at
        // texture 0.
        primitives += std::string(i ? ", " : "") + R"({"attributes": {"POSITION": 0}, "material": )" + std::to_string(i) + "}";
        materialList += std::string(i ? ", " : "") + R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}})";
    }
    std::string json = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
"meshes": [{"primitives": [)" + primitives + R"(]}], "materials": [)" + materialList +
                       R"(], "textures": [{"source": 0}], "images": [{"bufferView": 1, "mimeType": "image/png"}],
"buffers": [{"byteLength": )" + std::to_string(bin.size()) +
                       R"(}], "bufferViews": [{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": )" +
                       std::to_string(png.size()) + R"(}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}]})";
    // Padded with spaces, because the JSON chunk must still parse as JSON.
    while (json.size() % 4 != 0)
        json += ' ';
    std::vector<uint8_t> out;
    // GLB integers are little-endian, so the lowest byte goes out first whatever the host's order.
    const auto u32 = [&out](uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    };
    u32(0x46546C67);
    u32(2);
    // The total covers the 12-byte file header and both chunks, each with its own 8-byte header of
    // length and type.
    u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<uint32_t>(bin.size()));
    u32(0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

// A save of every watched file, as the platform reports it: a new stamp.
inline void Save(int64_t time)
{
    HeadlessPlatform::Get().file = Platform::FileStamp{true, time, 100};
}

// The asset lines of a stream, without the renderer's debug traces.
inline std::string AssetLines(const std::string& text)
{
    std::string lines;
    // The + 1 keeps the newline: in "x\n[ASSET] a\n" the tag is at 2 and the newline at 11, so 10
    // characters are taken.
    for (size_t at = text.find("[ASSET]"); at != std::string::npos; at = text.find("[ASSET]", at + 1))
        lines += text.substr(at, text.find('\n', at) + 1 - at);
    return lines;
}

class MeshRendererTest : public Zelk::GameTest
{
public:
    void SetUp() override
    {
        GameTest::SetUp();
        Start<QuietScene, QuietScript>();
        // Taken after the game has started; the fixture borrows this pointer and does not delete
        // it.
        renderer = &MeshRenderer::Get();
    }

    // The entity is handed to the game, and the returned pointer is for the test to use, not to
    // delete. Leaving out the material draws the mesh with its own.
    Entity* Spawn(MeshId mesh, MaterialId material = {}, glm::vec3 position = glm::vec3(0.0f))
    {
        Entity* entity = new Entity();
        game->AddEntity(entity);
        entity->transform->SetPosition(position.x, position.y, position.z);
        auto* component = systems->AddComponent<MeshRendererComponent>(entity);
        component->mesh = mesh;
        component->material = material;
        return entity;
    }

    // The device is null until something has been drawn, so run a frame with a spawned mesh before
    // calling this.
    const MeshDeviceRecord& Device() const { return *renderer->GetDevice(); }

    // Moves the clock past the next file check and runs a frame.
    void NextCheck() { Frames(1, 0.3); }

    MeshRenderer* renderer = nullptr;
};

} // namespace MeshRendererTesting
