/*
 * Checks the flattening of textured overlay triangles into plain coloured ones, as needed when
 * nothing samples the font atlas. Glyph quads are built over a tiny atlas and flattened, and the
 * output is folded back into rectangles to compare with a table. A last test mixes glyphs with
 * ordinary shapes in one index list and expects the shapes to come through with their order and
 * colours kept.
 */
#include "Overlay/OverlayGeometry.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <ostream>
#include <vector>

using OverlayGeometry::Vertex;

namespace
{
// A 4 x 2 atlas whose white texel is the last one.
const uint8_t AtlasTexels[] = {0, 255, 255, 0, //
                               128, 0, 0, 255};
OverlayGeometry::Atlas TestAtlas()
{
    OverlayGeometry::Atlas atlas;
    atlas.alpha = AtlasTexels;
    atlas.width = 4;
    atlas.height = 2;
    // The centre of the last texel, column 3 of 4 and row 1 of 2; the half keeps the point off the
    // texel's edge.
    atlas.whiteU = 3.5f / 4.0f;
    atlas.whiteV = 1.5f / 2.0f;
    return atlas;
}

struct Rect
{
    float left, top, right, bottom;
    uint32_t colour;
    // Exact float comparison works here because the expected edges are whole pixels.
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom && colour == o.colour;
    }
};

// Lets a failed comparison print the rectangles. The hex setting sticks to a stream, so it is set
// back to decimal.
std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ", 0x" << std::hex
              << r.colour << std::dec << "}";
}

// The rectangles of a flattened glyph: each six vertices, as two triangles, cover one.
std::vector<Rect> Rects(const std::vector<Vertex>& out)
{
    std::vector<Rect> rects;
    // Steps over six vertices at a time and ignores an incomplete group at the end, which is why
    // the glyph test also checks the vertex count.
    for (size_t i = 0; i + 5 < out.size(); i += 6)
    {
        // Starts as a point at the first vertex and grows to the bounds of all six. It does not
        // check how the two triangles split the rectangle.
        Rect r{out[i].x, out[i].y, out[i].x, out[i].y, out[i].colour};
        for (size_t k = i; k < i + 6; ++k)
        {
            r.left = std::min(r.left, out[k].x);
            r.right = std::max(r.right, out[k].x);
            r.top = std::min(r.top, out[k].y);
            r.bottom = std::max(r.bottom, out[k].y);
            EXPECT_EQ(out[k].colour, r.colour) << "one colour per rectangle";
        }
        rects.push_back(r);
    }
    return rects;
}

// A glyph's quad as Dear ImGui writes it: corners clockwise from the top left, two triangles.
void AddGlyph(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices, float x0, float y0, float x1, float y1,
              float u0, float v0, float u1, float v1, uint32_t colour)
{
    // Indices count from the vertices already present, so glyphs can be added after other shapes.
    const uint16_t first = static_cast<uint16_t>(vertices.size());
    vertices.insert(vertices.end(), {{x0, y0, u0, v0, colour}, {x1, y0, u1, v0, colour}, {x1, y1, u1, v1, colour},
                                     {x0, y1, u0, v1, colour}});
    indices.insert(indices.end(), {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), first,
                                   static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
}

struct GlyphCase
{
    const char* name;
    float x0, y0, x1, y1; // where the glyph is drawn
    float u0, v0, u1, v1; // the texels it shows
    uint32_t colour;
    std::vector<Rect> expected;
};

// GoogleTest picks this up to name the case in its messages.
void PrintTo(const GlyphCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphTest : public ::testing::TestWithParam<GlyphCase>
{
};

// Runs of equal alpha along a row merge into one rectangle, zero texels give none, and the texel's
// alpha scales that of the colour.
TEST_P(GlyphTest, BecomesOneRectanglePerRunOfEqualNonZeroTexels)
{
    const GlyphCase& c = GetParam();
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    AddGlyph(vertices, indices, c.x0, c.y0, c.x1, c.y1, c.u0, c.v0, c.u1, c.v1, c.colour);
    std::vector<Vertex> out;
    OverlayGeometry::Flatten(vertices.data(), indices.data(), indices.size(), TestAtlas(), out);
    EXPECT_EQ(Rects(out), c.expected);
    EXPECT_EQ(out.size(), c.expected.size() * 6);
}

// In the first case row 0 shows texels 0, 255, 255, giving one rectangle from x 11 to 13. Row 1
// shows 128, 0, 0, giving one from 10 to 11 with alpha 0x80. Scaled draws the same texels at 2
// pixels each. In TranslucentColour, 0x80 * 128 / 255 is about 64, or 0x40.
const GlyphCase GlyphCases[] = {
    {"TexelForPixel", 10, 20, 13, 22, 0.0f, 0.0f, 0.75f, 1.0f, 0xFF00FF00u,
     {{11, 20, 13, 21, 0xFF00FF00u}, {10, 21, 11, 22, 0x8000FF00u}}},
    {"Scaled", 0, 0, 6, 4, 0.0f, 0.0f, 0.75f, 1.0f, 0xFFFFFFFFu,
     {{2, 0, 6, 2, 0xFFFFFFFFu}, {0, 2, 2, 4, 0x80FFFFFFu}}},
    {"TranslucentColour", 0, 0, 2, 1, 0.0f, 0.5f, 0.5f, 1.0f, 0x80000000u, {{0, 0, 1, 1, 0x40000000u}}},
    {"OnlyEmptyTexels", 5, 5, 6, 6, 0.0f, 0.0f, 0.25f, 0.5f, 0xFFFFFFFFu, {}},
    {"EmptyTextureRectangle", 5, 5, 6, 6, 0.5f, 0.5f, 0.5f, 0.5f, 0xFFFFFFFFu, {}},
};

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Glyphs, GlyphTest, ::testing::ValuesIn(GlyphCases),
                         [](const ::testing::TestParamInfo<GlyphCase>& info) { return info.param.name; });

// Shapes keep their triangles, whatever comes before and after a glyph in the same list.
TEST(OverlayGeometry, ShapesKeepTheirTrianglesAroundGlyphs)
{
    const OverlayGeometry::Atlas atlas = TestAtlas();
    // All corners point at the white texel, as a shape's do, and each has its own alpha, so
    // colours must be kept per vertex.
    std::vector<Vertex> vertices = {{0, 0, atlas.whiteU, atlas.whiteV, 0xFF0000FFu},
                                    {8, 0, atlas.whiteU, atlas.whiteV, 0x800000FFu},
                                    {0, 8, atlas.whiteU, atlas.whiteV, 0x000000FFu}};
    std::vector<uint16_t> indices = {0, 1, 2};
    AddGlyph(vertices, indices, 10, 20, 13, 22, 0.0f, 0.0f, 0.75f, 1.0f, 0xFF00FF00u);
    // The last shape reuses the first one's vertices in reverse, so a change of vertex order would
    // be noticed.
    indices.insert(indices.end(), {2, 1, 0});

    std::vector<Vertex> out;
    OverlayGeometry::Flatten(vertices.data(), indices.data(), indices.size(), atlas, out);
    // The glyph's 6 indices become two rectangles of 6 vertices. The last shape therefore starts
    // at 9 in the input but at 15 in the output.
    ASSERT_EQ(out.size(), 3u + 12u + 3u);
    const auto same = [](const Vertex& a, const Vertex& b) {
        return a.x == b.x && a.y == b.y && a.colour == b.colour;
    };
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(same(out[k], vertices[indices[k]])) << "first shape, vertex " << k;
        EXPECT_TRUE(same(out[15 + k], vertices[indices[9 + k]])) << "last shape, vertex " << k;
    }
}
} // namespace
