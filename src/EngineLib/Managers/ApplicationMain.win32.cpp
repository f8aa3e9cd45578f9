#include "Managers/ApplicationMain.h"

#include "Core/Console.h"
#include "DirectXFiles/d3dUtil.h"
#include "Managers/ApplicationManager.h"
#include "Platform/Platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <exception>
#include <string>
#include <vector>

#include <windows.h>

namespace
{
std::string Narrow(const std::wstring& text)
{
    int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer.data(), size, nullptr, nullptr);
    return buffer.data();
}

// A fatal error is one line on standard error, after everything written before it, then the
// lines that explain it when there are any (a shader compiler's messages); a message box only when
// someone is watching.
int ReportFatal(const std::string& text, const std::string& details = std::string())
{
    Console::Err("Fatal error: " + text + "\n" + details);
    Console::Flush();
    if (Platform::IsInteractive())
        Platform::ShowErrorBox(details.empty() ? text : text + "\n\n" + details);
    return 1;
}
} // namespace

int RunApplication(StartGameFunction startGame, const wchar_t* windowTitle)
{
    try
    {
        ApplicationManager* app = ApplicationManager::GetInstance();
        app->SetWindowTitle(windowTitle);
        app->Init();
        app->InitConsole();
        startGame(app);
    }
    catch (const DxException& e)
    {
        return ReportFatal(Narrow(e.ToString()), e.Details);
    }
    catch (const std::exception& e)
    {
        return ReportFatal(e.what());
    }
    Console::Flush();
    return 0;
}
