/*
 * Starts the showroom's single scene and builds asset paths from a replaceable folder.
 */
#include "Showroom.h"

#include "Managers/GameManager.h"
#include "ShowroomScene.h"

void StartShowroom(ApplicationManager*)
{
    GameManager* game = GameManager::GetInstance();
    game->Init();
    game->CreateScene<ShowroomScene, ShowroomScript>();
    game->Run();
}

namespace
{
std::string g_AssetFolder = "assets/";
} // namespace

std::string AssetFile(const char* name)
{
    // No separator is added, so the folder must end with one.
    return g_AssetFolder + name;
}

void SetAssetFolder(const std::string& folder)
{
    g_AssetFolder = folder;
}
