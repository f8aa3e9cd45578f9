#pragma once

#include <cstdint>
#include <string_view>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// What games name meshes and materials by: small ids handed out by the MeshRenderer. The default
// value names nothing.
struct MeshId
{
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const MeshId& other) const { return value == other.value; }
    bool operator!=(const MeshId& other) const { return value != other.value; }
};

struct MaterialId
{
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const MaterialId& other) const { return value == other.value; }
    bool operator!=(const MaterialId& other) const { return value != other.value; }
};

// A surface: its base colour (RGBA), multiplied by its base-colour texture when it has one (a PNG or
// JPEG file; empty: none).
struct MaterialDesc
{
    glm::vec4 baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::string_view baseColorTexture;
};

// One directional light (the sun) and an ambient term, Lambert-lit: a surface facing the light gets
// color * intensity + ambient, one facing away the ambient only.
struct DirectionalLight
{
    glm::vec3 direction{0.3f, -1.0f, 0.5f}; // where the light travels; need not be unit length
    glm::vec3 color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    glm::vec3 ambient{0.2f, 0.2f, 0.2f};
};

// Per drawn object, in the per-frame instance buffer: the world matrix as three rows of a 3 x 4
// matrix (GLM's rows: world position = row . (position, 1)), its last row being (0, 0, 0, 1) for
// any world transform, and the colour. A fifth less to write and for the GPU to fetch per vertex.
struct InstanceData
{
    glm::vec4 worldRows[3]{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};

    InstanceData() = default;
    InstanceData(const glm::mat4& world, const glm::vec4& instanceColor)
        : worldRows{{world[0][0], world[1][0], world[2][0], world[3][0]},
                    {world[0][1], world[1][1], world[2][1], world[3][1]},
                    {world[0][2], world[1][2], world[2][2], world[3][2]}},
          color(instanceColor)
    {
    }
    glm::mat4 World() const
    {
        glm::mat4 world(1.0f);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 4; ++column)
                world[column][row] = worldRows[row][column];
        }
        return world;
    }
};
static_assert(sizeof(InstanceData) == 64, "the input layout expects 64-byte instances");

// The lit shader's per-frame constants (lit.hlsl, cbuffer FrameConstants).
struct FrameConstants
{
    glm::mat4 viewProjection{1.0f}; // transposed, as the shader reads it
    glm::vec4 lightDirection{0.0f, -1.0f, 0.0f, 0.0f}; // unit, where the light travels
    glm::vec4 lightColor{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec4 ambient{0.2f, 0.2f, 0.2f, 0.0f};
};

// One instanced draw: a range of one uploaded mesh, with or without a texture, over a run of the
// frame's instances.
struct DrawBatch
{
    uint32_t gpuMesh = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t gpuTexture = 0; // 0: untextured
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
};
