#include "Core/Console.h"
#include "Core/Log.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Platform/Platform.h"
#include "Renderer/DeviceObjects.h"

#include <algorithm>
#include <string>

// Live shader editing: color.hlsl is watched while the program runs and its pipeline replaced when
// a save compiles.

namespace
{
constexpr char ShaderReloaded[] = "[SHADER] color.hlsl reloaded.\n";
constexpr char ShaderNotReloaded[] =
    "[SHADER] color.hlsl not reloaded; still drawing with the last good shader:\n";
constexpr char ShaderFileMissing[] = "color.hlsl cannot be found in the working directory.\n";
} // namespace

void DirectXWindowManager::StartWatchingShaderFile()
{
    m_ShaderChecks.Start(Platform::QueryPerformanceCounter(), Platform::QueryPerformanceFrequency());
    m_ShaderFile.Start(Platform::GetFileStamp(ShaderFileName));
}

void DirectXWindowManager::WatchShaderFile()
{
    // Most frames stop here: one counter read, no file access, no allocation.
    if (!m_ShaderChecks.Due(Platform::QueryPerformanceCounter()))
        return;
    m_ShaderFile.Check(Platform::GetFileStamp(ShaderFileName), [this](bool exists) {
        return ReloadShaders(exists) ? FileWatch::Outcome::Handled : FileWatch::Outcome::Unreadable;
    });
}

bool DirectXWindowManager::ReloadShaders(bool fileExists)
{
    if (!fileExists)
    {
        ReportShaderReloadFailure(ShaderFileMissing);
        return true;
    }
    if (!Platform::IsFileReadable(ShaderFileName))
        return false;
    std::string reason;
    if (!m_Gpu->CompileReplacementShaders(reason))
    {
        // The compiler opens the file again, and may have met a holder that came after the check.
        if (!Platform::IsFileReadable(ShaderFileName))
            return false;
        ReportShaderReloadFailure(reason);
        return true;
    }
    // The old pipeline is released below: the GPU must be done with it.
    FlushCommandQueue();
    if (!m_Gpu->BuildReplacementPipeline(reason))
    {
        m_Gpu->DiscardReplacementPipeline();
        ReportShaderReloadFailure(reason);
        return true;
    }
    m_Gpu->SwapInReplacementPipeline();
    ENGINE_LOG_OUT(LogLevel::Info, ShaderReloaded);
    m_Overlay.ShaderReloaded(GameManager::GetInstance()->GetFrameStats().Frames());
    return true;
}

void DirectXWindowManager::ReportShaderReloadFailure(const std::string& reason)
{
    ENGINE_LOG_ERR(LogLevel::Error, std::string(ShaderNotReloaded) + reason);
    m_Overlay.ShaderNotReloaded(reason);
}
