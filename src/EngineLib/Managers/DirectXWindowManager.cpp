#include "Managers/DirectXWindowManager.h"

#include "Components/CameraComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Report.h"
#include "Core/Transform.h"
#include "DirectXFiles/d3dUtil.h"
#include "DirectXFiles/UploadBuffer.h"
#include "DXEncaps/DXGeometry.h"
#include "DXEncaps/DXRenderer.h"
#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"
#include "Launch/WindowInformation.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/GameManager.h"
#include "Managers/InputsManager.h"
#include "Platform/Platform.h"
#include "Renderer/DeviceObjects.h"
#include "Systems/CameraSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <new>
#include <stdexcept>

namespace
{
// Diagnostic texts; accented letters are single Windows-1252 bytes.
constexpr char FlushLine[] = "[DEBUG] D\xE9"
                             "but de FlushCommandQueue()\n";
constexpr char ObjectCBCreated[] = "[DEBUG] ObjectCB bien cr\xE9\xE9 pour ObjCBIndex = ";
constexpr char ObjectCBNotCreated[] = "[ERREUR] ObjectCB non initialis\xE9 dans BuildRenderItems() !\n";
constexpr char NoCbvHeap[] = "[ERREUR] m_CbvHeap2 est nullptr avant la cr\xE9"
                             "ation du buffer !\n";
constexpr char DrawWithoutObjectCB[] = "[ERREUR] ObjectCB est nullptr pour ObjCBIndex = ";
constexpr char DrawWithoutResource[] = "[ERREUR] ObjectCB->Resource() est nullptr pour ObjCBIndex = ";
constexpr char UpdateWithoutObjectCB[] = "Erreur : ObjectCB est nullptr dans Update() pour ObjCBIndex = ";
constexpr char UpdateWithoutObjectCBError[] = "Erreur : ObjectCB est nullptr dans Update() !";

// Numbers as a default-formatted stream writes them (floats with 6 significant digits).
void AppendNumber(std::string& line, uint64_t value)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
    line.append(digits, end.ptr);
}

void AppendNumber(std::string& line, float value)
{
    char digits[32];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 6);
    line.append(digits, end.ptr);
}

glm::vec3 NormalizeOrZero(const glm::vec3& v)
{
    const float lengthSquared = glm::dot(v, v);
    return lengthSquared > 0.0f ? v * glm::inversesqrt(lengthSquared) : glm::vec3(0.0f);
}

// glm::lookAtLH, except that a look direction parallel to up gives a degenerate but finite matrix
// (zero rows) instead of NaNs, as the DirectXMath original does.
glm::mat4 LookAtLH(const glm::vec3& eye, const glm::vec3& focus, const glm::vec3& up)
{
    const glm::vec3 f = NormalizeOrZero(focus - eye);
    const glm::vec3 s = NormalizeOrZero(glm::cross(up, f));
    const glm::vec3 u = glm::cross(f, s);

    glm::mat4 view(1.0f);
    view[0][0] = s.x;
    view[1][0] = s.y;
    view[2][0] = s.z;
    view[0][1] = u.x;
    view[1][1] = u.y;
    view[2][1] = u.z;
    view[0][2] = f.x;
    view[1][2] = f.y;
    view[2][2] = f.z;
    view[3][0] = -glm::dot(s, eye);
    view[3][1] = -glm::dot(u, eye);
    view[3][2] = -glm::dot(f, eye);
    return view;
}

// Without an active camera: a point on a sphere of radius 1 at the angles phi = 0, theta = 0,
// that is straight above the origin.
glm::vec3 DefaultEye()
{
    const float radius = 1.0f;
    const float phi = 0.0f;
    const float theta = 0.0f;
    return glm::vec3(radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
                     radius * std::sin(phi) * std::sin(theta));
}
} // namespace

DirectXWindowManager* DirectXWindowManager::s_Instance = nullptr;

DirectXWindowManager* DirectXWindowManager::GetInstance()
{
    static DirectXWindowManager instance;
    return &instance;
}

DirectXWindowManager::DirectXWindowManager()
{
    // The destructor still writes a line (the final flush): make sure the console's buffers are
    // created first, so they are destroyed after this singleton.
    Console::Err(std::string_view());
    Uninit();
    s_Instance = this;
}

DirectXWindowManager::~DirectXWindowManager()
{
    s_Instance = nullptr;
    Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~DirectXWindowManager");
}

bool DirectXWindowManager::Init(uint16_t width, uint16_t height, const wchar_t* title)
{
    if (m_IsInitialized)
        return false;

    m_WindowInformationPtr = new (std::nothrow) WindowInformation();
    if (m_WindowInformationPtr == nullptr)
    {
        ENGINE_REPORT_ALLOCATION_FAILURE("WindowInformation()", "Init");
        return false;
    }
    m_Renderer = new (std::nothrow) DXRenderer();
    if (m_Renderer == nullptr)
    {
        ENGINE_REPORT_ALLOCATION_FAILURE("DXRenderer()", "Init");
        return false;
    }

    DirectXWindowEventsManager::GetInstance()->Init(&m_Device);
    CreateMainWindow(width, height, title);
    InitD3D12();

    m_IsInitialized = true;
    return true;
}

void DirectXWindowManager::Uninit()
{
    if (m_Device != nullptr)
    {
        // Also runs from the destructor, which must not throw: a lost device is released anyway.
        try
        {
            FlushCommandQueue();
        }
        catch (const DxException&)
        {
        }
    }
    // The GPU is idle: everything that holds device memory goes before the device itself.
    ReleaseRenderItems();
    m_MeshRenderer.ReleaseDevice();
    ReleaseStartupMeshes();
    DXGeometry::ReleaseCache();
    delete m_Gpu;
    m_Gpu = nullptr;
    m_IsFullscreen = false;
    m_ShaderChecks.Stop();

    DirectXWindowEventsManager::ForgetWindowRecord();
    delete m_WindowInformationPtr;
    m_WindowInformationPtr = nullptr;
    delete m_Renderer;
    m_Renderer = nullptr;
    m_IsInitialized = false;
}

intptr_t DirectXWindowManager::WindowProcedure(void* window, uint32_t message, uintptr_t wParam,
                                               intptr_t lParam)
{
    return DirectXWindowEventsManager::GetInstance()->ProcessWindowMessages(window, message, wParam, lParam);
}

float DirectXWindowManager::GetAspectRatio() const
{
    return m_WindowInformationPtr->aspectRatio;
}

void DirectXWindowManager::SetMouseLocked(bool locked)
{
    m_IsMouseLocked = locked;
    if (m_WindowInformationPtr != nullptr)
        m_WindowInformationPtr->UpdateCursorVisibility(locked);
    else
        Platform::ShowCursor(!locked);
}

bool DirectXWindowManager::CreateMainWindow(uint16_t width, uint16_t height, const wchar_t* title)
{
    WindowInformation& window = *m_WindowInformationPtr;
    window.width = width;
    window.height = height;
    window.title = title;
    if (!OpenMainWindow())
        return false;
    if (m_WindowSettings.fullscreen)
        SetFullscreen(true);
    // A window shown while another program keeps the foreground is not activated and gets no
    // activation message: its keys are that program's until the user picks the game.
    window.isActive = Platform::IsForegroundWindow(window.hwnd);
    return true;
}

void DirectXWindowManager::InitD3D12()
{
    if (m_Gpu == nullptr)
        m_Gpu = new DeviceObjects(m_CurrentFence, m_CurrentBackBuffer);
    m_Gpu->Create();

    OnResize();

    // The start-up uploads are recorded on the one list, then run and awaited together.
    m_Gpu->OpenCommandList();
    BuildCbvHeap();
    m_Gpu->BuildRootSig();
    // Stamped before compiling, so a save made during start-up is still picked up.
    StartWatchingShaderFile();
    m_Gpu->CompileShadersAndLayout();
    BuildStartupMeshes();
    BuildConstantBuffers();
    m_Gpu->BuildPipelineState();
    m_Gpu->CreateOverlay();
    DXGeometry::GetGeometry(GeometryType::Box);
    m_Gpu->SubmitCommandList();
    FlushCommandQueue();
}

void DirectXWindowManager::OnResize()
{
    ENGINE_ASSERT(m_Device != nullptr, "OnResize", "device");
    ENGINE_ASSERT(m_Gpu != nullptr && m_Gpu->HasSwapChain(), "OnResize", "swapChain");
    ENGINE_ASSERT(m_Gpu != nullptr && m_Gpu->HasCommandAllocator(), "OnResize", "DirectCmdListAlloc");

    const WindowInformation& window = *m_WindowInformationPtr;
    // No buffers of zero size and no projection without an aspect ratio: keep the old ones.
    if (window.width == 0 || window.height == 0)
        return;

    FlushCommandQueue();
    m_Gpu->OpenCommandList();
    m_Gpu->RecreateSizeDependentBuffers();
    m_CurrentBackBuffer = 0;
    // The new depth buffer's first transition must have run before a frame draws into it.
    m_Gpu->SubmitCommandList();
    FlushCommandQueue();

    m_Viewport = ViewportRect{0.0f, 0.0f, static_cast<float>(window.width), static_cast<float>(window.height),
                              0.0f, 1.0f};
    m_ScissorRect = ScissorRect{0, 0, window.width, window.height};
    UpdateProjection();
    m_WindowInformationPtr->UpdateFirstPixelPosition();
}

void DirectXWindowManager::SetFullscreen(bool fullscreen)
{
    if (m_WindowInformationPtr == nullptr || fullscreen == m_IsFullscreen)
        return;
    // The size message that follows resizes the buffers as any resize does.
    if (Platform::SetBorderlessFullscreen(m_WindowInformationPtr->hwnd, fullscreen))
        m_IsFullscreen = fullscreen;
}

void DirectXWindowManager::RequestClose()
{
    if (m_WindowInformationPtr != nullptr)
        Platform::PostCloseMessage(m_WindowInformationPtr->hwnd);
}

void DirectXWindowManager::FlushCommandQueue()
{
    ENGINE_LOG_ERR(LogLevel::Debug, FlushLine);
    ++m_CurrentFence;
    // Nothing to wait on before the device objects exist.
    if (m_Gpu != nullptr)
        m_Gpu->SignalAndWait();
}

void DirectXWindowManager::BuildCbvHeap()
{
    // No render item exists yet: one descriptor, bound every frame but never read.
    m_Gpu->CreateCbvHeap(static_cast<uint32_t>((m_RenderItems.size() + 1) * static_cast<size_t>(m_CbvHeapFactor)));
}

void DirectXWindowManager::BuildStartupMeshes()
{
    // The call texts are those of the checked blob copies each mesh reports.
    static const struct
    {
        MeshRecipe recipe;
        MeshBuffers* DirectXWindowManager::*destination;
    } meshes[] = {
        {{"boxGeo", MeshTables::Box, "box", L"D3DCreateBlob(vbByteSize, &m_pBoxGeo->VertexBufferCPU)",
          L"D3DCreateBlob(ibByteSize, &m_pBoxGeo->IndexBufferCPU)"},
         &DirectXWindowManager::m_pBoxGeo},
        {{"PrismeGeo", MeshTables::PyramidTriangle, "prisme_triangle",
          L"D3DCreateBlob(vbByteSize, &m_pPyramidTriangleGeo->VertexBufferCPU)",
          L"D3DCreateBlob(ibByteSize, &m_pPyramidTriangleGeo->IndexBufferCPU)"},
         &DirectXWindowManager::m_pPyramidTriangleGeo},
        {{"Prisme2Geo", MeshTables::PyramidSquare, "prisme_triangle_carre",
          L"D3DCreateBlob(vbByteSize, &m_pPyramidSquaredGeo->VertexBufferCPU)",
          L"D3DCreateBlob(ibByteSize, &m_pPyramidSquaredGeo->IndexBufferCPU)"},
         &DirectXWindowManager::m_pPyramidSquaredGeo},
    };
    for (const auto& mesh : meshes)
    {
        // Owned by its member from the start, so a failed build is still released.
        MeshBuffers*& destination = this->*mesh.destination;
        destination = new MeshBuffers();
        DXGeometry::BuildMesh(*destination, mesh.recipe);
        m_NamedGeos[mesh.recipe.drawArgumentName] = destination;
    }
}

void DirectXWindowManager::Draw()
{
    // Nothing to draw into until the window has had a non-empty client area.
    if (m_Gpu == nullptr || !m_Gpu->HasBackBuffers())
        return;

    m_Gpu->BeginFrame(m_Viewport, m_ScissorRect);
    size_t draws = 0;
    for (RenderItem* item : m_RenderItems)
    {
        m_Gpu->BindPipeline();
        if (item->ObjectCB == nullptr)
        {
            WriteIndexLine(LogLevel::Error, DrawWithoutObjectCB, item->ObjCBIndex);
            continue;
        }
        ID3D12Resource* constants = item->ObjectCB->Resource();
        if (constants == nullptr)
        {
            WriteIndexLine(LogLevel::Error, DrawWithoutResource, item->ObjCBIndex);
            continue;
        }
        const uint64_t address = d3dUtil::GpuVirtualAddress(constants);
        WriteAddressLine(*item, address);
        WriteDrawLine(*item);
        m_Gpu->DrawItem(*item, address);
        ++draws;
    }
    // Nothing at all unless a game gave an entity a mesh renderer.
    draws += m_MeshRenderer.Draw(m_Proj * m_View, m_CurrentBackBuffer);
    // Hidden, the overlay costs this one test.
    if (m_Overlay.IsVisible())
        DrawOverlay(draws);
    m_Gpu->EndFrame(m_WindowSettings.vsync ? 1u : 0u);

    m_CurrentBackBuffer = (m_CurrentBackBuffer + 1) % SwapChainBufferCount;
    FlushCommandQueue();
    WatchShaderFile();
    m_MeshRenderer.WatchFiles();
}

void DirectXWindowManager::DrawOverlay(size_t draws)
{
    Overlay::Counts counts;
    counts.entities = static_cast<size_t>(GameManager::lastEntityIndex + 1);
    counts.renderItems = m_RenderItems.size();
    counts.draws = draws;
    m_Overlay.Refresh(GameManager::GetInstance()->GetFrameStats(), counts, Log::GetLevel());
    m_Gpu->DrawOverlay(m_Overlay);
}

bool DirectXWindowManager::CreateObjectConstantBuffer(RenderItem& item)
{
    item.ObjectCB = new UploadBuffer<PerObjectConstants>(m_Device, 1, true);
    return item.ObjectCB != nullptr && item.ObjectCB->Resource() != nullptr;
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

void DirectXWindowManager::UpdateProjection()
{
    m_Proj = glm::perspectiveLH_ZO(0.25f * glm::pi<float>(), GetAspectRatio(), 1.0f, 1000.0f);
}

void DirectXWindowManager::BuildRenderItems(GeometryType& geometryType, Entity* entity)
{
    auto item = std::make_unique<RenderItem>();
    item->WorldMatrix = &entity->transform->m_TransformMatrix;
    item->Owner = entity;
    item->ObjCBIndex = static_cast<uint32_t>(m_RenderItems.size());
    item->Geometry = DXGeometry::GetGeometry(geometryType);
    item->PrimitiveTopology = 4; // D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST

    // A name the mesh does not define adds an empty range: the item draws nothing.
    const Submesh& range = item->Geometry->DrawArguments[DXGeometry::GetGeoDrawArgs(geometryType)];
    item->IndexCount = range.IndexCount;
    item->StartIndexLocation = range.StartIndexLocation;
    item->BaseVertexLocation = range.BaseVertexLocation;

    if (CreateObjectConstantBuffer(*item))
        WriteIndexLine(LogLevel::Debug, ObjectCBCreated, item->ObjCBIndex);
    else
        ENGINE_LOG_ERR(LogLevel::Error, ObjectCBNotCreated);

    m_RenderItems.push_back(item.release());
}

void DirectXWindowManager::BuildConstantBuffers()
{
    // Render items get their constant buffers from BuildRenderItems; this only checks the heap.
    if (m_Gpu == nullptr || !m_Gpu->HasCbvHeap())
        ENGINE_LOG_ERR(LogLevel::Error, NoCbvHeap);
}

void DirectXWindowManager::RemoveRenderItems(const std::vector<Entity*>& entities)
{
    if (entities.empty() || m_RenderItems.empty())
        return;
    m_RemovedOwners.assign(entities.begin(), entities.end());
    std::sort(m_RemovedOwners.begin(), m_RemovedOwners.end());
    size_t kept = 0;
    for (RenderItem* item : m_RenderItems)
    {
        if (std::binary_search(m_RemovedOwners.begin(), m_RemovedOwners.end(), item->Owner))
        {
            ReleaseObjectConstantBuffer(*item);
            delete item;
            continue;
        }
        // Indices stay positions in the list, so the next item built gets a fresh one.
        item->ObjCBIndex = static_cast<uint32_t>(kept);
        m_RenderItems[kept++] = item;
    }
    m_RenderItems.resize(kept);
}

void DirectXWindowManager::OnUnplacedEntityDeleted(Entity* entity)
{
    if (s_Instance == nullptr)
        return;
    const std::vector<RenderItem*>& items = s_Instance->m_RenderItems;
    if (std::any_of(items.begin(), items.end(), [entity](const RenderItem* item) { return item->Owner == entity; }))
        s_Instance->RemoveRenderItems(entity);
}

void DirectXWindowManager::ReleaseRenderItems()
{
    for (RenderItem* item : m_RenderItems)
    {
        ReleaseObjectConstantBuffer(*item);
        delete item;
    }
    m_RenderItems.clear();
}

void DirectXWindowManager::ReleaseStartupMeshes()
{
    m_NamedGeos.clear();
    delete m_pBoxGeo;
    m_pBoxGeo = nullptr;
    delete m_pPyramidTriangleGeo;
    m_pPyramidTriangleGeo = nullptr;
    delete m_pPyramidSquaredGeo;
    m_pPyramidSquaredGeo = nullptr;
}

void DirectXWindowManager::Update()
{
    if (InputsManager::GetInstance()->GetKeyState(Overlay::ToggleKey) == KeyState::Pressed)
        m_Overlay.Toggle();

    if (WindowInformation* window = m_WindowInformationPtr)
    {
        // While another program has the input, its pointer is neither held nor hidden.
        window->UpdateCursorVisibility(m_IsMouseLocked);
        if (m_IsMouseLocked && window->HasInput())
            Platform::SetCursorPos(window->firstPixelPosition.x + window->halfWidth,
                                   window->firstPixelPosition.y + window->halfHeight);
    }

    const CameraComponent* camera = CameraSystem::GetInstance()->GetActiveCamera();
    if (camera != nullptr)
    {
        const glm::vec3 eye = camera->transform.GetPosition();
        m_View = LookAtLH(eye, eye + camera->transform.GetForwardVector(), camera->transform.GetUpVector());
    }
    else
    {
        m_View = LookAtLH(DefaultEye(), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    }

    // World first, then view, then projection; the shader reads the transpose.
    const glm::mat4 viewProj = m_Proj * m_View;
    for (RenderItem* item : m_RenderItems)
    {
        PerObjectConstants constants;
        const glm::mat4& world = *item->WorldMatrix;
        constants.WorldViewProjection = glm::transpose(viewProj * world);
        if (item->ObjectCB == nullptr)
        {
            WriteIndexLine(LogLevel::Error, UpdateWithoutObjectCB, item->ObjCBIndex);
            throw std::runtime_error(UpdateWithoutObjectCBError);
        }
        item->ObjectCB->CopyData(0, constants);
    }
}

void DirectXWindowManager::WriteIndexLine(LogLevel level, const char* text, uint32_t objCBIndex)
{
    if (!Log::IsEnabled(level))
        return;
    m_Line.assign(text);
    AppendNumber(m_Line, uint64_t{objCBIndex});
    m_Line.push_back('\n');
    Console::Err(m_Line);
}

void DirectXWindowManager::WriteAddressLine(const RenderItem& item, uint64_t gpuVirtualAddress)
{
    if (!Log::IsEnabled(LogLevel::Debug))
        return;
    m_Line.assign("[DEBUG] ObjCBIndex = ");
    AppendNumber(m_Line, uint64_t{item.ObjCBIndex});
    m_Line.append(" - GPU Virtual Address: ");
    AppendNumber(m_Line, gpuVirtualAddress);
    m_Line.push_back('\n');
    Console::Err(m_Line);
}

void DirectXWindowManager::WriteDrawLine(const RenderItem& item)
{
    if (!Log::IsEnabled(LogLevel::Debug))
        return;
    // The translation row of the world matrix: the entity's position.
    const glm::mat4& world = *item.WorldMatrix;
    m_Line.assign("[DEBUG] Draw : ObjCBIndex = ");
    AppendNumber(m_Line, uint64_t{item.ObjCBIndex});
    m_Line.append(" - IndexCount = ");
    AppendNumber(m_Line, uint64_t{item.IndexCount});
    m_Line.append(" - Position X = ");
    AppendNumber(m_Line, world[3][0]);
    m_Line.append(" Y = ");
    AppendNumber(m_Line, world[3][1]);
    m_Line.append(" Z = ");
    AppendNumber(m_Line, world[3][2]);
    m_Line.push_back('\n');
    Console::Err(m_Line);
}
