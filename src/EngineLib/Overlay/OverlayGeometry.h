#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Dear ImGui's triangles as plain coloured ones, so the overlay draws without a texture: Wine's
// Direct3D 12 (vkd3d 1.6) drops descriptor tables on Vulkan drivers without
// VK_EXT_descriptor_indexing (Mesa 22.3's lavapipe), and a texture can only be bound through one.
// Shapes use the atlas's white texel and keep their triangles; a glyph's quad becomes one
// rectangle per run of equal, non-zero texels in its row of the atlas, its colour's alpha scaled
// by the texel's. Portable: no Dear ImGui type here.
namespace OverlayGeometry
{
// The layout of Dear ImGui's ImDrawVert.
struct Vertex
{
    float x, y;
    float u, v;
    uint32_t colour; // RGBA, red in the low byte
};

struct Atlas
{
    const uint8_t* alpha = nullptr; // width × height, row by row
    int width = 0;
    int height = 0;
    // Where shapes sample: the texture coordinates of the atlas's white texel.
    float whiteU = 0.0f;
    float whiteV = 0.0f;
};

// Appends to `out` the triangles (three vertices each, no index) that draw the indexed triangles
// of `indices` over `vertices`. A glyph's quad is two triangles that share their first vertex, as
// Dear ImGui writes them.
void Flatten(const Vertex* vertices, const uint16_t* indices, size_t indexCount, const Atlas& atlas,
             std::vector<Vertex>& out);
} // namespace OverlayGeometry
