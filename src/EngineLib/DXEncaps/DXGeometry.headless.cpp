#include "DXEncaps/DXGeometry.h"

#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"

// Without a GPU a mesh is its record: name, sizes and draw ranges.

MeshBuffers::~MeshBuffers() = default;

void DXGeometry::UploadMesh(MeshBuffers&, const MeshTable&) {}

void DXGeometry::BuildBoxGeo(MeshBuffers& geometry)
{
    const MeshTable& table = MeshTables::Box;
    geometry.Name = "boxGeo";
    UploadMesh(geometry, table);
    MeshTables::DescribeMesh(geometry, table, "box");
}
