#include "Renderer/DeviceObjects.h"

#include "DirectXFiles/d3dUtil.win32.h"

#include "Launch/WindowInformation.h"
#include "Overlay/FrameStats.h"
#include "Overlay/Overlay.h"
#include "Overlay/OverlayRenderer.win32.h"
#include "Renderer/DeviceFormats.win32.h"

#include <imgui.h>
#include <imgui_impl_win32.h>

#include <cfloat>
#include <stdexcept>
#include <string>

// The overlay's device steps: Dear ImGui's context and the renderer that draws its frames over
// the finished picture.

void DeviceObjects::CreateOverlay()
{
    // Owned from the start, so a failure below still releases what was made.
    m_OverlayContext = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_OverlayContext);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing written beside the game, and F1 stays the overlay's only input: Dear ImGui gets no
    // window message, ignores the mouse and leaves the cursor to the game.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
    // The atlas holds the default font only: no cursor shapes (none is drawn), and no lines baked
    // in it (the renderer draws texels as rectangles, unfiltered).
    io.Fonts->Flags |= ImFontAtlasFlags_NoMouseCursors | ImFontAtlasFlags_NoBakedLines;
    ImGui::StyleColorsDark();

    unsigned char* atlas = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&atlas, &width, &height);
    m_OverlayRenderer = new OverlayRenderer(m_Device, BackBufferFormat, atlas, width, height,
                                            io.Fonts->TexUvWhitePixel.x, io.Fonts->TexUvWhitePixel.y);
    io.Fonts->ClearTexData();
    if (!ImGui_ImplWin32_Init(m_WindowInformationPtr->hwnd))
        throw std::runtime_error("Dear ImGui's Win32 back-end could not start.");
}

void DeviceObjects::DrawOverlay(const Overlay& overlay)
{
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("Zelk overlay", nullptr, flags))
    {
        const std::string& stats = overlay.StatsText();
        ImGui::TextUnformatted(stats.data(), stats.data() + stats.size());
        if (const FrameStats* frames = overlay.GetFrameStats())
            ImGui::PlotLines("##frame times", frames->HistoryMs(), static_cast<int>(FrameStats::HistorySize),
                             static_cast<int>(frames->HistoryOffset()), "frame time (ms)", 0.0f, FLT_MAX,
                             ImVec2(320.0f, 60.0f));
        const std::string& shader = overlay.ShaderStatus();
        if (overlay.HasShaderError())
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 45.0f);
        ImGui::TextUnformatted(shader.data(), shader.data() + shader.size());
        ImGui::PopTextWrapPos();
        if (overlay.HasShaderError())
            ImGui::PopStyleColor();
    }
    ImGui::End();
    ImGui::Render();

    // Over the finished picture, without depth: the back buffer alone.
    const D3D12_CPU_DESCRIPTOR_HANDLE backBufferView = GetCurrentBackBufferView();
    m_CommandList->OMSetRenderTargets(1, &backBufferView, FALSE, nullptr);
    m_OverlayRenderer->Draw(m_CommandList, *ImGui::GetDrawData());
}

void DeviceRecord::ReleaseOverlay()
{
    delete m_OverlayRenderer;
    m_OverlayRenderer = nullptr;
    if (m_OverlayContext != nullptr)
    {
        ImGui::SetCurrentContext(m_OverlayContext);
        // Started only when the rest of the overlay was made.
        if (ImGui::GetIO().BackendPlatformUserData != nullptr)
            ImGui_ImplWin32_Shutdown();
        ImGui::DestroyContext(m_OverlayContext);
        m_OverlayContext = nullptr;
    }
}
