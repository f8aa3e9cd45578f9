#pragma once

#include "Assets/MeshData.h"
#include "DXEncaps/GeometryType.h"

// The engine's three start-up meshes (box, square pyramid, triangular pyramid) for the lit path:
// the same corners, each face with corners of its own carrying its face normal, so light shows edges.
// One part, material 0.
MeshData BuiltInMeshData(GeometryType type);
