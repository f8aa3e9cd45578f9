/*
 * Gives meshes their Direct3D 12 side: the upload into GPU buffers, the views used to bind them,
 * and their release. UploadMesh has to run before either view is asked for, because the views read
 * the addresses of the buffers it creates.
 */
#include "DXEncaps/DXGeometry.h"

#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"
#include "DirectXFiles/d3dUtil.win32.h"
#include "Renderer/RenderContext.h"

using Microsoft::WRL::ComPtr;
using d3dUtil::ReleaseAndClear;

MeshBuffers::~MeshBuffers()
{
    ReleaseAndClear(IndexUploadBuffer);
    ReleaseAndClear(VertexUploadBuffer);
    ReleaseAndClear(IndexBufferGPU);
    ReleaseAndClear(VertexBufferGPU);
    ReleaseAndClear(IndexBufferCPU);
    ReleaseAndClear(VertexBufferCPU);
}

D3D12_VERTEX_BUFFER_VIEW MeshBuffers::VertexBufferView() const
{
    D3D12_VERTEX_BUFFER_VIEW view;
    view.BufferLocation = VertexBufferGPU->GetGPUVirtualAddress();
    view.SizeInBytes = VertexBufferSize;
    view.StrideInBytes = VertexStride;
    return view;
}

D3D12_INDEX_BUFFER_VIEW MeshBuffers::IndexBufferView() const
{
    D3D12_INDEX_BUFFER_VIEW view;
    view.BufferLocation = IndexBufferGPU->GetGPUVirtualAddress();
    view.SizeInBytes = IndexBufferSize;
    view.Format = static_cast<DXGI_FORMAT>(IndexFormat);
    return view;
}

void DXGeometry::UploadMesh(MeshBuffers& geometry, const MeshTable& table)
{
    ID3D12Device* device = RenderContext::m_Device;
    ID3D12GraphicsCommandList* commandList = RenderContext::m_CommandList;

    // The copies run only when the command list executes, so the upload buffers must outlive this
    // call; the mesh keeps them for that reason.
    ComPtr<ID3D12Resource> upload;
    ComPtr<ID3D12Resource> buffer =
        d3dUtil::CreateDefaultHeapBuffer(device, commandList, table.vertices, table.VertexBytes(), upload);
    // Detach moves the reference into the mesh's raw pointer without releasing it, and the mesh's
    // destructor gives it back. It also leaves both ComPtrs empty for the index buffer.
    geometry.VertexBufferGPU = buffer.Detach();
    geometry.VertexUploadBuffer = upload.Detach();

    buffer = d3dUtil::CreateDefaultHeapBuffer(device, commandList, table.indices, table.IndexBytes(), upload);
    geometry.IndexBufferGPU = buffer.Detach();
    geometry.IndexUploadBuffer = upload.Detach();
}
