#pragma once

#include "Launch/WindowSettings.h"
#include "Assets/FileWatch.h"
#include "Core/Log.h"
#include "DXEncaps/GeometryType.h"
#include "MeshRendering/MeshRenderer.h"
#include "Overlay/Overlay.h"
#include "Platform/Platform.h"
#include "Renderer/RenderContext.h"
#include "Renderer/RenderItem.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string>
#include <unordered_map>
#include <vector>

struct Entity;
struct MeshBuffers;
struct WindowInformation;
class DXRenderer;
class DeviceObjects;

// Owns the window record, the window and everything the renderer needs from the GPU, and the
// render items. The start-up, resize and frame sequences are written once, in
// DirectXWindowManager.cpp; each backend supplies only the steps they call, declared once in
// DeviceObjects.h: Direct3D 12 (DeviceObjects.win32.cpp) or the headless bookkeeping of native
// builds (DeviceObjects.headless.cpp).
class DirectXWindowManager
{
public:
    // The values live in RenderContext (Renderer/), which the layers below the manager read;
    // these names are the ones games and the manager's own code use.
    static constexpr int SwapChainBufferCount = RenderContext::SwapChainBufferCount;
    // The shader source, read from the working directory at start-up and watched while the
    // program runs: a change rebuilds the pipeline from the next frame on.
    static constexpr const wchar_t* ShaderFileName = RenderContext::ShaderFileName;
    static constexpr int ShaderChecksPerSecond = FileWatch::Schedule::ChecksPerSecond;

    static inline ID3D12Device*& m_Device = RenderContext::m_Device;
    static inline ID3D12GraphicsCommandList*& m_CommandList = RenderContext::m_CommandList;
    static inline WindowInformation*& m_WindowInformationPtr = RenderContext::m_WindowInformationPtr;

    static DirectXWindowManager* GetInstance();

    DirectXWindowManager();
    ~DirectXWindowManager();
    DirectXWindowManager(const DirectXWindowManager&) = delete;
    DirectXWindowManager& operator=(const DirectXWindowManager&) = delete;

    bool Init(uint16_t width, uint16_t height, const wchar_t* title);
    void Uninit();

    // How the next Init makes the window (resizable, fullscreen) and presents (vsync); the size is
    // Init's.
    void SetWindowSettings(const WindowSettings& settings) { m_WindowSettings = settings; }
    const WindowSettings& GetWindowSettings() const { return m_WindowSettings; }
    // Borderless over the whole monitor, or back to the window as it was (Alt+Enter).
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return m_IsFullscreen; }

    bool CreateMainWindow(uint16_t width, uint16_t height, const wchar_t* title);
    void OnResize();
    void FlushCommandQueue();
    // Closes the main window as its close button does.
    void RequestClose();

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
    // An entity deleted without ever being added takes its render items along (no-op once the
    // manager is gone).
    static void OnUnplacedEntityDeleted(Entity* entity);

    const std::vector<RenderItem*>& GetRenderItems() const { return m_RenderItems; }
    const glm::mat4& GetView() const { return m_View; }
    const glm::mat4& GetProj() const { return m_Proj; }
    // The constants the item's constant buffer holds now.
    PerObjectConstants ReadObjectConstants(const RenderItem& item) const;
    int GetCurrentBackBufferIndex() const { return m_CurrentBackBuffer; }

    // What OnResize set, in the layout of D3D12_VIEWPORT and D3D12_RECT.
    using ViewportRect = RenderContext::ViewportRect;
    using ScissorRect = RenderContext::ScissorRect;
    ViewportRect GetViewport() const { return m_Viewport; }
    ScissorRect GetScissorRect() const { return m_ScissorRect; }
    // The start-up meshes by draw-argument name ("box", "prisme_triangle", "prisme_triangle_carre").
    const std::unordered_map<std::string, MeshBuffers*>& GetNamedGeometries() const { return m_NamedGeos; }

    // What the overlay shows (F1 shows and hides it).
    const Overlay& GetOverlay() const { return m_Overlay; }

    // What games draw through mesh-renderer components (MeshRendering/).
    MeshRenderer& GetMeshRenderer() { return m_MeshRenderer; }
    const MeshRenderer& GetMeshRenderer() const { return m_MeshRenderer; }

    // The backend's steps and device objects (DeviceObjects.h).
    const DeviceObjects* GetDeviceObjects() const { return m_Gpu; }

    // The main window's procedure: every message goes to the window events manager.
    static intptr_t WindowProcedure(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    // The sequences, written once for both backends (DirectXWindowManager.cpp).
    void InitD3D12();
    void BuildCbvHeap();
    // The box, the triangular pyramid and the square pyramid, from one table.
    void BuildStartupMeshes();
    // m_Proj from the window's aspect ratio.
    void UpdateProjection();
    void ReleaseRenderItems();
    void ReleaseStartupMeshes();
    // False when the item's constant buffer could not be created.
    bool CreateObjectConstantBuffer(RenderItem& item);
    void ReleaseObjectConstantBuffer(RenderItem& item);

    // Live shader editing. The file's stamp is read at most ShaderChecksPerSecond times a second
    // (one counter read on the other frames); a changed stamp recompiles and swaps the pipeline,
    // a failure is reported and the last good pipeline stays.
    void StartWatchingShaderFile();
    void WatchShaderFile();
    // False, with nothing done or reported, when the file exists but could not be read.
    bool ReloadShaders(bool fileExists);
    void ReportShaderReloadFailure(const std::string& reason);

    // The overlay's figures for this frame (`draws`: the items drawn), then its drawing.
    void DrawOverlay(size_t draws);

    // Diagnostic lines.
    void WriteIndexLine(LogLevel level, const char* text, uint32_t objCBIndex);
    void WriteAddressLine(const RenderItem& item, uint64_t gpuVirtualAddress);
    void WriteDrawLine(const RenderItem& item);

    // The window at the record's size and title (DirectXWindowManager.win32.cpp or .headless.cpp).
    bool OpenMainWindow();

    static DirectXWindowManager* s_Instance;

    bool m_IsInitialized = false;
    bool m_IsMouseLocked = false;
    bool m_IsFullscreen = false;
    WindowSettings m_WindowSettings;
    void* m_AppInstance = nullptr;
    DXRenderer* m_Renderer = nullptr;
    int32_t m_CbvHeapFactor = 1;
    uint64_t m_CurrentFence = 0;
    int32_t m_CurrentBackBuffer = 0;
    ViewportRect m_Viewport{};
    ScissorRect m_ScissorRect{};
    // The backend's steps over its objects (factory, queue, swap chain, heaps, pipeline...).
    DeviceObjects* m_Gpu = nullptr;
    std::unordered_map<std::string, MeshBuffers*> m_NamedGeos;
    glm::mat4 m_View{1.0f};
    glm::mat4 m_Proj{1.0f};
    MeshBuffers* m_pBoxGeo = nullptr;
    MeshBuffers* m_pPyramidTriangleGeo = nullptr;
    MeshBuffers* m_pPyramidSquaredGeo = nullptr;
    std::vector<RenderItem*> m_RenderItems;
    Overlay m_Overlay;
    std::vector<Entity*> m_RemovedOwners; // sorted scratch of RemoveRenderItems, kept to reuse
    // Reused for every diagnostic line: no allocation per frame.
    std::string m_Line;
    // The shader file as last handled, and when to look again (stopped: nothing is watched).
    FileWatch::Watched m_ShaderFile;
    FileWatch::Schedule m_ShaderChecks;
    // Games' meshes, materials, textures and light, drawn after the render items. The process's
    // one, first asked for while this manager is made, so that it outlives it.
    MeshRenderer& m_MeshRenderer = MeshRenderer::Get();
};
