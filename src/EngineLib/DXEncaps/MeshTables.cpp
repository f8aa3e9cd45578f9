/*
 * Holds the vertex and index data of the built-in meshes and turns it into the sizes and draw
 * range of a mesh record. The arrays are private to this source; MakeTable wraps each pair as a
 * MeshTable of pointers and counts, and DescribeMesh derives the byte sizes from those counts. No
 * GPU or CPU buffer is created here.
 */
#include "DXEncaps/MeshTables.h"

namespace
{
// The values of the usual named colours (green is the web colour, 128/255).
const glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 Black{0.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 Red{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 Green{0.0f, 0.501960814f, 0.0f, 1.0f};
const glm::vec4 Blue{0.0f, 0.0f, 1.0f, 1.0f};
const glm::vec4 Yellow{1.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 Cyan{0.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 Magenta{1.0f, 0.0f, 1.0f, 1.0f};

const Vertex BoxVertices[] = {
    {{-1.0f, -1.0f, -1.0f}, White}, {{-1.0f, +1.0f, -1.0f}, Black},   {{+1.0f, +1.0f, -1.0f}, Red},
    {{+1.0f, -1.0f, -1.0f}, Green}, {{-1.0f, -1.0f, +1.0f}, Blue},    {{-1.0f, +1.0f, +1.0f}, Yellow},
    {{+1.0f, +1.0f, +1.0f}, Cyan},  {{+1.0f, -1.0f, +1.0f}, Magenta},
};

// Clockwise seen from outside: the pipeline culls counter-clockwise triangles.
const uint16_t BoxIndices[] = {
    0, 1, 2, 0, 2, 3, // z = -1
    4, 6, 5, 4, 7, 6, // z = +1
    4, 5, 1, 4, 1, 0, // x = -1
    3, 2, 6, 3, 6, 7, // x = +1
    1, 5, 6, 1, 6, 2, // y = +1
    4, 0, 3, 4, 3, 7, // y = -1
};

const Vertex PyramidSquareVertices[] = {
    {{-1.0f, -1.0f, -1.0f}, White}, {{-1.0f, +1.0f, -1.0f}, Red}, {{+1.0f, +1.0f, -1.0f}, Magenta},
    {{+1.0f, -1.0f, -1.0f}, Green}, {{0.0f, 0.0f, +1.0f}, Blue},
};

// The 18 indices reuse five vertices, so each value must stay below 5. Sides start at the apex (4)
// and keep the same outward clockwise winding as the box.
const uint16_t PyramidSquareIndices[] = {
    0, 1, 2, 2, 3, 0,                   // base
    4, 1, 0, 4, 2, 1, 4, 3, 2, 4, 0, 3, // sides
};

const Vertex PyramidTriangleVertices[] = {
    {{-1.0f, -1.0f, -1.0f}, White},
    {{+1.0f, -1.0f, -1.0f}, Red},
    {{0.0f, -1.0f, +1.0f}, Green},
    {{0.0f, +1.0f, 0.0f}, Blue},
};

const uint16_t PyramidTriangleIndices[] = {
    0, 1, 2,                   // base
    3, 1, 0, 3, 2, 1, 3, 0, 2, // sides
};

// Both counts are deduced from the array types, so adding a row to an array updates its table. The
// table keeps only pointers, which stay valid because the arrays have static storage.
template <typename V, size_t NV, typename I, size_t NI>
constexpr MeshTable MakeTable(const V (&vertices)[NV], const I (&indices)[NI])
{
    return MeshTable{vertices, static_cast<uint32_t>(NV), indices, static_cast<uint32_t>(NI)};
}
} // namespace

namespace MeshTables
{
const MeshTable Box = MakeTable(BoxVertices, BoxIndices);
const MeshTable PyramidSquare = MakeTable(PyramidSquareVertices, PyramidSquareIndices);
const MeshTable PyramidTriangle = MakeTable(PyramidTriangleVertices, PyramidTriangleIndices);

// For Box, 8 vertices of 28 bytes give a vertex size of 224, and 36 two-byte indices give 72.
void DescribeMesh(MeshBuffers& mesh, const MeshTable& table, const std::string& drawArgumentName)
{
    mesh.VertexStride = static_cast<uint32_t>(sizeof(Vertex));
    mesh.VertexBufferSize = table.VertexBytes();
    mesh.IndexFormat = MeshBuffers::IndexFormatR16Uint;
    mesh.IndexBufferSize = table.IndexBytes();

    Submesh submesh;
    submesh.IndexCount = table.indexCount;
    submesh.StartIndexLocation = 0;
    submesh.BaseVertexLocation = 0;
    // A range already stored under this name is replaced; ranges under other names stay.
    mesh.DrawArguments[drawArgumentName] = submesh;
}
} // namespace MeshTables
