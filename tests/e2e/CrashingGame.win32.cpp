// Test-only: the demo, where pressing K writes through a null pointer (an access violation), so
// that test_crash_recording can check what a crash leaves of a recording. Not installed.
#include "App/ApplicationMain.h"
#include "Core/Console.h"
#include "MainScene.h"
#include "Managers/GameManager.h"
#include "Managers/InputsManager.h"
#include "SceneScriptTest.h"
#include "Session/SessionManager.h"

#include <string>

#include <windows.h>

namespace
{
// Volatile: the compiler cannot see the null and turn the write into a trap instruction.
int* volatile g_Nowhere = nullptr;

void Crash(Zelk::Key)
{
    Console::Err("CrashingGame: K pressed in frame " +
                 std::to_string(SessionManager::GetInstance()->FrameCount()) +
                 "; writing through a null pointer.\n");
    Console::Flush();
    *g_Nowhere = 1;
}

void StartCrashingGame(ApplicationManager*)
{
    GameManager* game = GameManager::GetInstance();
    game->Init();
    game->CreateScene<MainScene, SceneScriptTest>();
    InputsManager::GetInstance()->RegisterEventToKey(Zelk::Key::K, Zelk::KeyState::Pressed, Crash);
    game->Run();
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartCrashingGame);
}
