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
    m_ShaderCheckInterval =
        std::max<int64_t>(Platform::QueryPerformanceFrequency() / ShaderChecksPerSecond, 1);
    m_NextShaderCheck = Platform::QueryPerformanceCounter() + m_ShaderCheckInterval;
    m_ShaderStamp = Platform::GetFileStamp(ShaderFileName);
}

void DirectXWindowManager::WatchShaderFile()
{
    // Most frames stop here: one counter read, no file access, no allocation.
    if (m_ShaderCheckInterval == 0)
        return;
    const int64_t now = Platform::QueryPerformanceCounter();
    if (now < m_NextShaderCheck)
        return;
    m_NextShaderCheck = now + m_ShaderCheckInterval;

    const Platform::FileStamp stamp = Platform::GetFileStamp(ShaderFileName);
    if (stamp == m_ShaderStamp)
        return;
    // Taken once the file was read, whatever the outcome: a failed edit is reported once, and the
    // next save is a new stamp. A file another program held is looked at again at the next check,
    // or its last save could be missed until the one after.
    if (ReloadShaders(stamp.exists))
        m_ShaderStamp = stamp;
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
