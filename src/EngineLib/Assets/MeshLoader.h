#pragma once

#include "Assets/MeshData.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Assets
{
// Loads a glTF 2.0 model (.gltf with external or data-URI buffers, or .glb): every mesh the default
// scene's nodes reach, with the node transforms applied. glTF's right-handed data becomes the
// engine's left-handed space by negating Z of positions and normals and reversing each triangle's
// winding. Missing normals are computed smooth (area-weighted over the faces sharing an index, so a
// non-indexed primitive comes out flat); missing texture coordinates are zeros. On failure returns
// false and sets error to one line, "<path>: <reason>"; mesh is then left empty.
bool LoadMesh(const std::string& path, MeshData& mesh, std::string& error);

// The same from bytes already in memory; name heads the error line, and external files (buffers,
// image paths) are looked for in baseDir.
bool LoadMeshFromMemory(const uint8_t* bytes, size_t size, const std::string& name,
                        const std::string& baseDir, MeshData& mesh, std::string& error);
} // namespace Assets
