#pragma once

#include "DXEncaps/GeometryType.h"
#include "Managers/RenderItem.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

// Direct3D types are only named here; their definitions stay in the Direct3D 12 backend.
struct ID3D12Device;
struct ID3D12GraphicsCommandList;

struct Entity;
struct MeshBuffers;
struct WindowInformation;
class DXRenderer;
struct DeviceObjects;

// Owns the window record, the window and everything the renderer needs from the GPU, and the
// render items. The Direct3D 12 backend (DirectXWindowManager.win32.cpp) and the headless
// backend of native builds (DirectXWindowManager.headless.cpp) implement the device-facing
// operations; the frame logic shared by both lives in DirectXWindowManager.cpp.
class DirectXWindowManager
{
public:
    static constexpr int SwapChainBufferCount = 2;

    static ID3D12Device* m_Device;
    static ID3D12GraphicsCommandList* m_CommandList;
    static WindowInformation* m_WindowInformationPtr;

    static DirectXWindowManager* GetInstance();

    DirectXWindowManager();
    ~DirectXWindowManager();
    DirectXWindowManager(const DirectXWindowManager&) = delete;
    DirectXWindowManager& operator=(const DirectXWindowManager&) = delete;

    bool Init(uint16_t width, uint16_t height, const wchar_t* title);
    void Uninit();

    bool CreateMainWindow(uint16_t width, uint16_t height, const wchar_t* title);
    void OnResize();
    void FlushCommandQueue();

    float GetAspectRatio() const;
    bool IsMouseLocked() const { return m_IsMouseLocked; }
    void SetMouseLocked(bool locked);

    void BuildRenderItems(GeometryType& geometryType, Entity* entity);
    void BuildConstantBuffers();
    void Update();
    void Draw();

    // Drops the render items that draw these entities; called before the entities are deleted.
    // One pass over the items whatever the number of entities.
    void RemoveRenderItems(const std::vector<Entity*>& entities);
    void RemoveRenderItems(Entity* entity) { RemoveRenderItems(std::vector<Entity*>{entity}); }

    const std::vector<RenderItem*>& GetRenderItems() const { return m_RenderItems; }
    const glm::mat4& GetView() const { return m_View; }
    const glm::mat4& GetProj() const { return m_Proj; }
    // The constants the item's constant buffer holds now.
    PerObjectConstants ReadObjectConstants(const RenderItem& item) const;
    int GetCurrentBackBufferIndex() const { return m_CurrentBackBuffer; }

    // What OnResize set, in the layout of D3D12_VIEWPORT and D3D12_RECT.
    struct ViewportRect
    {
        float TopLeftX, TopLeftY, Width, Height, MinDepth, MaxDepth;
    };
    struct ScissorRect
    {
        int32_t left, top, right, bottom;
    };
    ViewportRect GetViewport() const;
    ScissorRect GetScissorRect() const;
    // The start-up meshes by draw-argument name ("box", "prisme_triangle", "prisme_triangle_carre").
    const std::unordered_map<std::string, MeshBuffers*>& GetNamedGeometries() const { return m_NamedGeos; }

    // The main window's procedure: every message goes to the window events manager.
    static intptr_t WindowProcedure(void* window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam);

private:
    void InitD3D12();
    // Start-up pipeline and meshes (InitD3D12 runs them in this order).
    void BuildCbvHeap();
    void BuildRootSig();
    void CompileShadersAndLayout();
    void BuildBoxGeo();
    void BuildPyramidTriangleGeo();
    void BuildPyramidSquaredGeo();
    void BuildPipelineState();
    bool HasCbvHeap() const;
    // m_Proj from the window's aspect ratio.
    void UpdateProjection();
    void ReleaseRenderItems();
    void ReleaseStartupMeshes();

    // Diagnostic lines, shared by both backends so they write the same text.
    void WriteIndexLine(const char* text, uint32_t objCBIndex);
    void WriteNoObjectCBLine(const RenderItem& item);
    void WriteNoResourceLine(const RenderItem& item);
    void WriteAddressLine(const RenderItem& item, uint64_t gpuVirtualAddress);
    void WriteDrawLine(const RenderItem& item);
    static void WriteFlushLine();

    // Backend: creates the item's one-element constant buffer; false when it could not.
    bool CreateObjectConstantBuffer(RenderItem& item);
    void WriteObjectConstants(RenderItem& item, const PerObjectConstants& constants);
    void ReleaseObjectConstantBuffer(RenderItem& item);
    void ReleaseDeviceObjects();

    bool m_IsInitialized = false;
    bool m_IsMouseLocked = false;
    void* m_AppInstance = nullptr;
    DXRenderer* m_Renderer = nullptr;
    int32_t m_CbvHeapFactor = 1;
    uint64_t m_CurrentFence = 0;
    int32_t m_CurrentBackBuffer = 0;
    // The Direct3D objects of the backend (factory, queue, swap chain, heaps, pipeline...).
    DeviceObjects* m_Gpu = nullptr;
    std::unordered_map<std::string, MeshBuffers*> m_NamedGeos;
    glm::mat4 m_View{1.0f};
    glm::mat4 m_Proj{1.0f};
    MeshBuffers* m_pBoxGeo = nullptr;
    MeshBuffers* m_pPyramidTriangleGeo = nullptr;
    MeshBuffers* m_pPyramidSquaredGeo = nullptr;
    std::vector<RenderItem*> m_RenderItems;
    std::vector<Entity*> m_RemovedOwners; // sorted scratch of RemoveRenderItems, kept to reuse
    // Reused for every diagnostic line: no allocation per frame.
    std::string m_Line;
};
