/*
 * Turns indexed, textured triangles into a flat list of coloured ones. Flatten walks the indices
 * three at a time and sorts triangles by their texture coordinates: one that lies wholly on the
 * white texel is copied, another goes to AddGlyph as corners of a texel rectangle. AddGlyph reads
 * the atlas's alpha row by row and adds a rectangle for each visible run. Nothing is kept between
 * calls, and `out` is only appended to.
 */
#include "Overlay/OverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace OverlayGeometry
{
namespace
{
// The comparison is exact, so the atlas must hold the very floats the shapes' vertices carry; a
// rounded copy would send shapes down the glyph path.
bool IsWhite(const Vertex& vertex, const Atlas& atlas)
{
    return vertex.u == atlas.whiteU && vertex.v == atlas.whiteV;
}

void AddRectangle(float left, float top, float right, float bottom, uint32_t colour, std::vector<Vertex>& out)
{
    const Vertex topLeft{left, top, 0.0f, 0.0f, colour};
    const Vertex topRight{right, top, 0.0f, 0.0f, colour};
    const Vertex bottomLeft{left, bottom, 0.0f, 0.0f, colour};
    const Vertex bottomRight{right, bottom, 0.0f, 0.0f, colour};
    out.insert(out.end(), {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
}

uint32_t ScaleAlpha(uint32_t colour, uint8_t alpha)
{
    // Adding 127 before the division rounds to nearest: alpha 204 under a texel of 128 gives 26239
    // / 255 = 102, and a texel of 255 leaves the alpha unchanged.
    const uint32_t scaled = ((colour >> 24) * alpha + 127) / 255;
    return (colour & 0x00FFFFFFu) | (scaled << 24);
}

// The glyph whose quad spans these vertices: position and texture rectangles from their extremes.
void AddGlyph(const Vertex* const* corners, size_t count, const Atlas& atlas, std::vector<Vertex>& out)
{
    float left = corners[0]->x, right = left, top = corners[0]->y, bottom = top;
    float u0 = corners[0]->u, u1 = u0, v0 = corners[0]->v, v1 = v0;
    for (size_t i = 1; i < count; ++i)
    {
        left = std::min(left, corners[i]->x);
        right = std::max(right, corners[i]->x);
        top = std::min(top, corners[i]->y);
        bottom = std::max(bottom, corners[i]->y);
        u0 = std::min(u0, corners[i]->u);
        u1 = std::max(u1, corners[i]->u);
        v0 = std::min(v0, corners[i]->v);
        v1 = std::max(v1, corners[i]->v);
    }
    // Glyphs start and end on texel edges.
    const int column0 = std::clamp(static_cast<int>(std::lround(u0 * atlas.width)), 0, atlas.width);
    const int column1 = std::clamp(static_cast<int>(std::lround(u1 * atlas.width)), 0, atlas.width);
    const int row0 = std::clamp(static_cast<int>(std::lround(v0 * atlas.height)), 0, atlas.height);
    const int row1 = std::clamp(static_cast<int>(std::lround(v1 * atlas.height)), 0, atlas.height);
    // An empty rectangle has nothing to draw, and its zero span would be a divisor below.
    if (column1 <= column0 || row1 <= row0)
        return;
    const float texelWidth = (right - left) / static_cast<float>(column1 - column0);
    const float texelHeight = (bottom - top) / static_cast<float>(row1 - row0);
    const uint32_t colour = corners[0]->colour;
    for (int row = row0; row < row1; ++row)
    {
        const uint8_t* texels = atlas.alpha + static_cast<size_t>(row) * static_cast<size_t>(atlas.width);
        const float y0 = top + static_cast<float>(row - row0) * texelHeight;
        for (int column = column0; column < column1;)
        {
            const uint8_t alpha = texels[column];
            int end = column + 1;
            // Equal neighbours merge: alphas 0, 128, 128, 255 give one rectangle two texels wide
            // and one a single texel wide, the zero being skipped.
            while (end < column1 && texels[end] == alpha)
                ++end;
            if (alpha != 0)
                AddRectangle(left + static_cast<float>(column - column0) * texelWidth, y0,
                             left + static_cast<float>(end - column0) * texelWidth, y0 + texelHeight,
                             ScaleAlpha(colour, alpha), out);
            column = end;
        }
    }
}
} // namespace

void Flatten(const Vertex* vertices, const uint16_t* indices, size_t indexCount, const Atlas& atlas,
             std::vector<Vertex>& out)
{
    for (size_t i = 0; i + 2 < indexCount; i += 3)
    {
        const Vertex& a = vertices[indices[i]];
        const Vertex& b = vertices[indices[i + 1]];
        const Vertex& c = vertices[indices[i + 2]];
        if (IsWhite(a, atlas) && IsWhite(b, atlas) && IsWhite(c, atlas))
        {
            out.insert(out.end(), {a, b, c});
            continue;
        }
        // A glyph: with the quad's second triangle when it follows, as one rectangle of texels.
        const Vertex* corners[4] = {&a, &b, &c, &c};
        size_t count = 3;
        // Indices 0 1 2 0 2 3 form a quad: the last one names the fourth corner, and i moves on by
        // three more so that the glyph is not drawn twice.
        if (i + 5 < indexCount && indices[i + 3] == indices[i])
        {
            corners[3] = &vertices[indices[i + 5]];
            count = 4;
            i += 3;
        }
        AddGlyph(corners, count, atlas, out);
    }
}
} // namespace OverlayGeometry
