/*
 * Starts the game, switches its levels and builds sound paths from a replaceable folder.
 */
#include "PillarDash.h"

#include "CourseScene.h"
#include "CourseScript.h"
#include "Managers/GameManager.h"

void StartPillarDash(ApplicationManager*)
{
    GameManager* game = GameManager::GetInstance();
    game->Init();
    game->CreateScene<LevelOne, CourseScript>();
    game->Run();
}

void LoadLevel(int number)
{
    GameManager* game = GameManager::GetInstance();
    // Any number but 2 gives level one, so the 3 asked for after level two wraps round.
    if (number == 2)
        game->ChangeScene<LevelTwo, CourseScript>();
    else
        game->ChangeScene<LevelOne, CourseScript>();
}

namespace
{
std::string g_SoundFolder = "sounds/";
} // namespace

std::string SoundFile(const char* name)
{
    // Joined as is, so the folder must end with its separator.
    return g_SoundFolder + name + ".wav";
}

void SetSoundFolder(const std::string& folder)
{
    g_SoundFolder = folder;
}
