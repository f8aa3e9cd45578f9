#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

// One vertex of a loaded mesh, in the engine's left-handed space.
struct MeshVertex
{
    glm::vec3 Position{0.0f, 0.0f, 0.0f};
    glm::vec3 Normal{0.0f, 0.0f, 0.0f};
    // Origin at the image's top-left corner, as Direct3D samples it.
    glm::vec2 TexCoord{0.0f, 0.0f};
};

// A range of MeshData::indices drawn with one material.
struct MeshPart
{
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t material = 0; // index into MeshData::materials
};

// What the renderer needs of a material: a base colour, and the base-colour image, either as a file
// path (baseColorTexture) or as the encoded bytes embedded in the model (baseColorImage, PNG or
// JPEG, decoded with Assets::DecodeImage). Both empty: no texture.
struct MaterialData
{
    glm::vec4 baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::string baseColorTexture;
    std::vector<uint8_t> baseColorImage;
    std::string baseColorImageMimeType;
};

// A whole model flattened into one vertex and one index list (triangle list, clockwise front faces).
struct MeshData
{
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MeshPart> parts;
    std::vector<MaterialData> materials;
};
