#include "App/ApplicationMain.h"

#include "App/LaunchOptions.h"
#include "Audio/AudioEngine.h"
#include "Core/Console.h"
#include "DirectXFiles/d3dUtil.h"
#include "Managers/ApplicationManager.h"
#include "Platform/Platform.h"
#include "Session/SessionManager.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace
{
std::string ToUtf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 1 ? static_cast<size_t>(size - 1) : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The process's own arguments, after the program name.
std::vector<std::string> CommandLineArguments()
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (argv == nullptr)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(ToUtf8(argv[i]));
    ::LocalFree(argv);
    return args;
}

void ApplyLaunchOptions(ApplicationManager* app)
{
    std::vector<std::string> problems;
    app->SetLaunchOptions(
        ParseLaunchOptions(CommandLineArguments(), std::getenv("ENGINE_LOG_LEVEL"), problems));
    for (const std::string& problem : problems)
        Console::Err(problem + "\n");
}

// A fatal error is one line on standard error, after everything written before it, then the
// lines that explain it when there are any (a shader compiler's messages); a message box only when
// someone is watching.
int ReportFatal(const std::string& text, const std::string& details = std::string())
{
    // The session so far stays a complete recording: replaying it leads to this error.
    SessionManager::GetInstance()->Close();
    Console::Err("Fatal error: " + text + "\n" + details);
    Console::Flush();
    if (Platform::IsInteractive())
        Platform::ShowErrorBox(details.empty() ? text : text + "\n\n" + details);
    return 1;
}
} // namespace

int RunApplication(StartGameFunction startGame, const wchar_t* windowTitle, const WindowSettings& window)
{
    try
    {
        ApplicationManager* app = ApplicationManager::GetInstance();
        app->SetWindowTitle(windowTitle);
        app->SetWindowSettings(window);
        ApplyLaunchOptions(app);
        std::string error;
        if (!SessionManager::GetInstance()->Open(app->GetLaunchOptions(), ToUtf8(windowTitle), error))
            return ReportFatal(error);
        app->Init();
        app->InitConsole();
        startGame(app);
        // The main loop is over: the sound stops with it, not later among the statics.
        AudioEngine::GetInstance()->Stop();
    }
    catch (const DxException& e)
    {
        return ReportFatal(d3dUtil::ToNarrowString(e.ToString()), e.Details);
    }
    catch (const std::exception& e)
    {
        return ReportFatal(e.what());
    }
    SessionManager::GetInstance()->Close();
    Console::Flush();
    return 0;
}
