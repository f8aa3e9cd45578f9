#include "DXEncaps/DXGeometry.h"

#include "DXEncaps/MeshBuffers.h"
#include "DirectXFiles/d3dUtil.h"
#include "DirectXFiles/d3dUtil.headless.h"

using d3dUtil::ReleaseAndClear;

// Without a GPU a mesh is its record and its CPU copies: no GPU buffer is made.

MeshBuffers::~MeshBuffers()
{
    ReleaseAndClear(IndexBufferCPU);
    ReleaseAndClear(VertexBufferCPU);
}

void DXGeometry::UploadMesh(MeshBuffers&, const MeshTable&) {}
