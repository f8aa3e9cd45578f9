#include "Managers/DirectXWindowManager.h"

#include "Core/Report.h"
#include "DXEncaps/DXGeometry.h"
#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"
#include "DirectXFiles/UploadBuffer.headless.h"
#include "Managers/WindowInformation.h"

#include <cstring>

// Headless backend: no window and no GPU. It keeps every piece of CPU-side state the Direct3D 12
// backend keeps (render items and their constants, meshes' records, viewport, scissor,
// projection, back-buffer index, fence count) and writes the same diagnostic lines.

struct DeviceObjects
{
    bool swapChainCreated = false;
    bool commandAllocatorCreated = false;
    bool cbvHeapCreated = false;
    bool rootSignatureCreated = false;
    bool shadersCompiled = false;
    bool pipelineStateCreated = false;
    DirectXWindowManager::ViewportRect viewport{};
    DirectXWindowManager::ScissorRect scissorRect{};
};

namespace
{
// Stand-ins for the handles and the device: non-null, unique, never dereferenced.
char FakeWindow;
char FakeDevice;
char FakeCommandList;

MeshBuffers* BuildStartupMesh(const char* name, const MeshTable& table, const char* drawArgumentName)
{
    auto* mesh = new MeshBuffers();
    mesh->Name = name;
    DXGeometry::UploadMesh(*mesh, table);
    MeshTables::DescribeMesh(*mesh, table, drawArgumentName);
    return mesh;
}
} // namespace

bool DirectXWindowManager::CreateMainWindow(uint16_t width, uint16_t height, const wchar_t* title)
{
    WindowInformation& window = *m_WindowInformationPtr;
    window.width = width;
    window.height = height;
    window.title = title;
    window.hwnd = &FakeWindow;
    // What the first size message of a shown window does.
    window.SetSize(width, height);
    return true;
}

void DirectXWindowManager::InitD3D12()
{
    if (m_Gpu == nullptr)
        m_Gpu = new DeviceObjects();
    m_Device = reinterpret_cast<ID3D12Device*>(&FakeDevice);
    m_CommandList = reinterpret_cast<ID3D12GraphicsCommandList*>(&FakeCommandList);
    m_Gpu->commandAllocatorCreated = true;
    m_Gpu->swapChainCreated = true;

    OnResize();

    BuildCbvHeap();
    BuildRootSig();
    CompileShadersAndLayout();
    BuildBoxGeo();
    BuildPyramidTriangleGeo();
    BuildPyramidSquaredGeo();
    BuildConstantBuffers();
    BuildPipelineState();
    DXGeometry::GetGeometry(GeometryType::Box);

    FlushCommandQueue();
}

void DirectXWindowManager::OnResize()
{
    ENGINE_ASSERT(m_Device != nullptr, "OnResize", "device");
    ENGINE_ASSERT(m_Gpu != nullptr && m_Gpu->swapChainCreated, "OnResize", "swapChain");
    ENGINE_ASSERT(m_Gpu->commandAllocatorCreated, "OnResize", "DirectCmdListAlloc");

    const WindowInformation& window = *m_WindowInformationPtr;
    // No buffers of zero size and no projection without an aspect ratio: keep the old ones.
    if (window.width == 0 || window.height == 0)
        return;

    FlushCommandQueue();
    m_CurrentBackBuffer = 0;
    // The real backend submits the new buffers' first transition here and waits for it.
    FlushCommandQueue();

    m_Gpu->viewport = ViewportRect{
        0.0f, 0.0f, static_cast<float>(window.width), static_cast<float>(window.height), 0.0f, 1.0f};
    m_Gpu->scissorRect = ScissorRect{0, 0, window.width, window.height};
    UpdateProjection();
    m_WindowInformationPtr->UpdateFirstPixelPosition();
}

void DirectXWindowManager::FlushCommandQueue()
{
    WriteFlushLine();
    ++m_CurrentFence;
}

DirectXWindowManager::ViewportRect DirectXWindowManager::GetViewport() const
{
    return m_Gpu != nullptr ? m_Gpu->viewport : ViewportRect{};
}

DirectXWindowManager::ScissorRect DirectXWindowManager::GetScissorRect() const
{
    return m_Gpu != nullptr ? m_Gpu->scissorRect : ScissorRect{};
}

void DirectXWindowManager::BuildCbvHeap()
{
    m_Gpu->cbvHeapCreated = true;
}

bool DirectXWindowManager::HasCbvHeap() const
{
    return m_Gpu != nullptr && m_Gpu->cbvHeapCreated;
}

void DirectXWindowManager::BuildRootSig()
{
    m_Gpu->rootSignatureCreated = true;
}

void DirectXWindowManager::CompileShadersAndLayout()
{
    m_Gpu->shadersCompiled = true;
}

void DirectXWindowManager::BuildPipelineState()
{
    m_Gpu->pipelineStateCreated = true;
}

void DirectXWindowManager::BuildBoxGeo()
{
    m_pBoxGeo = BuildStartupMesh("boxGeo", MeshTables::Box, "box");
    m_NamedGeos["box"] = m_pBoxGeo;
}

void DirectXWindowManager::BuildPyramidTriangleGeo()
{
    m_pPyramidTriangleGeo = BuildStartupMesh("PrismeGeo", MeshTables::PyramidTriangle, "prisme_triangle");
    m_NamedGeos["prisme_triangle"] = m_pPyramidTriangleGeo;
}

void DirectXWindowManager::BuildPyramidSquaredGeo()
{
    m_pPyramidSquaredGeo = BuildStartupMesh("Prisme2Geo", MeshTables::PyramidSquare, "prisme_triangle_carre");
    m_NamedGeos["prisme_triangle_carre"] = m_pPyramidSquaredGeo;
}

void DirectXWindowManager::Draw()
{
    for (RenderItem* item : m_RenderItems)
    {
        if (item->ObjectCB == nullptr)
        {
            WriteNoObjectCBLine(*item);
            continue;
        }
        const HeadlessResource* constants = item->ObjectCB->Resource();
        if (constants == nullptr)
        {
            WriteNoResourceLine(*item);
            continue;
        }
        WriteAddressLine(*item, constants->GetGPUVirtualAddress());
        WriteDrawLine(*item);
    }
    m_CurrentBackBuffer = (m_CurrentBackBuffer + 1) % SwapChainBufferCount;
    FlushCommandQueue();
}

bool DirectXWindowManager::CreateObjectConstantBuffer(RenderItem& item)
{
    item.ObjectCB = new UploadBuffer<PerObjectConstants>(m_Device, 1, true);
    return item.ObjectCB != nullptr && item.ObjectCB->Resource() != nullptr;
}

void DirectXWindowManager::WriteObjectConstants(RenderItem& item, const PerObjectConstants& constants)
{
    item.ObjectCB->CopyData(0, constants);
}

PerObjectConstants DirectXWindowManager::ReadObjectConstants(const RenderItem& item) const
{
    PerObjectConstants constants;
    if (item.ObjectCB != nullptr && item.ObjectCB->MappedData() != nullptr)
        std::memcpy(&constants, item.ObjectCB->MappedData(), sizeof(constants));
    return constants;
}

void DirectXWindowManager::ReleaseObjectConstantBuffer(RenderItem& item)
{
    delete item.ObjectCB;
    item.ObjectCB = nullptr;
}

void DirectXWindowManager::ReleaseDeviceObjects()
{
    delete m_Gpu;
    m_Gpu = nullptr;
    m_CommandList = nullptr;
    m_Device = nullptr;
}
