#pragma once

#include "DXEncaps/MeshBuffers.h"

#include <cstdint>

// The vertices and triangle-list indices of one built-in mesh.
struct MeshTable
{
    const Vertex* vertices;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;

    uint32_t VertexBytes() const { return vertexCount * static_cast<uint32_t>(sizeof(Vertex)); }
    uint32_t IndexBytes() const { return indexCount * static_cast<uint32_t>(sizeof(uint16_t)); }
};

namespace MeshTables
{
// Unit cube from (-1, -1, -1) to (1, 1, 1), a colour per corner.
extern const MeshTable Box;
// Square base in the plane z = -1, apex at (0, 0, 1).
extern const MeshTable PyramidSquare;
// Triangular base in the plane y = -1, apex at (0, 1, 0).
extern const MeshTable PyramidTriangle;

// Sets the record's sizes, formats and its one draw range, which covers the whole table, under
// drawArgumentName. Buffers and name are the builder's business.
void DescribeMesh(MeshBuffers& mesh, const MeshTable& table, const std::string& drawArgumentName);
} // namespace MeshTables
