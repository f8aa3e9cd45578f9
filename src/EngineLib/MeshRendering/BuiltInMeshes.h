#pragma once

#include "Assets/MeshData.h"
#include "DXEncaps/GeometryType.h"

// The engine's three start-up meshes (box, square pyramid, triangular pyramid) for the lit path:
// the same corners, each face with corners of its own carrying its face normal, so light shows edges.
// One part, material 0.
// Square pyramid: base at z = -1, tip at (0, 0, 1); a camera looking along +Z sees only its square.
// Triangular pyramid: base at y = -1, tip at (0, 1, 0): it points up.
MeshData BuiltInMeshData(GeometryType type);
