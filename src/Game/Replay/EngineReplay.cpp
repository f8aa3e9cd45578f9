#include "Launch/LaunchOptions.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Managers/ApplicationManager.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Scenes/Scene.h"
#include "Session/SessionManager.h"
#include "StartGame.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace
{
// Engine.exe just ends its process; here the headless renderer's bookkeeping must go before the
// static objects it refers to.
void TearDown(ApplicationManager* app)
{
    GameManager* game = GameManager::GetInstance();
    // The player's script was made by the demo with a plain new: it is the demo's to delete.
    Entity* player = GameManager::lastEntityIndex >= 0 ? game->GetEntities()[0] : nullptr;
    Script* playerScript = player != nullptr ? player->script : nullptr;
    game->Shutdown();
    delete playerScript;
    DirectXWindowManager::GetInstance()->Uninit();
    DirectXWindowEventsManager::GetInstance()->Uninit();
    app->Uninit();
}
} // namespace

// Replays a recording of the demo on the headless backend: the same world with no window and no
// GPU, so that a session recorded on Windows (or under Wine) can be checked on any machine. Ends
// with the same digest line as the program that recorded it.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("Usage: EngineReplay FILE (a recording made with Engine.exe --record=FILE)\n", stderr);
        return 1;
    }
    // The demo's per-frame lines would cost more than the replay itself: warnings and errors
    // only, unless ENGINE_LOG_LEVEL asks for more.
    const char* level = std::getenv("ENGINE_LOG_LEVEL");
    std::vector<std::string> problems;
    const LaunchOptions options =
        ParseLaunchOptions({std::string("--replay=") + argv[1]},
                           level != nullptr && *level != '\0' ? level : "warning", problems);
    for (const std::string& problem : problems)
        Console::Err("EngineReplay: " + problem + "\n");
    if (options.replayPath.empty())
    {
        Console::Flush();
        return 1;
    }
    ApplicationManager* app = ApplicationManager::GetInstance();
    app->SetLaunchOptions(options);
    std::string error;
    // The demo's window title, which Engine.exe writes into its recordings.
    if (!SessionManager::GetInstance()->Open(options, "Engine", error))
    {
        Console::Err("EngineReplay: " + error + "\n");
        Console::Flush();
        return 1;
    }
    try
    {
        app->Init();
        StartGame(app);
        TearDown(app);
    }
    catch (const std::exception& e)
    {
        SessionManager::GetInstance()->Close();
        Console::Err(std::string("EngineReplay: fatal error: ") + e.what() + "\n");
        Console::Flush();
        return 1;
    }
    Console::Flush();
    return 0;
}
