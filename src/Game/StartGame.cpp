/*
 * Init comes before the scene is created, and Run holds control until the loop ends.
 */
#include "StartGame.h"

#include "MainScene.h"
#include "SceneScriptTest.h"

#include "Managers/GameManager.h"

void StartGame(ApplicationManager*)
{
    GameManager* game = GameManager::GetInstance();
    game->Init();
    game->CreateScene<MainScene, SceneScriptTest>();
    game->Run();
}
