// Test-only (test_asset_names): a game loading models by names beyond ASCII, from its working
// directory: "modèle.gltf" in UTF-8, watched for saves while it runs, and a name in the ANSI code
// page, which is not UTF-8. Built in the cross build, never installed.
#include "App/ApplicationMain.h"
#include "Core/Script.h"
#include "Managers/GameManager.h"
#include "MeshRendering/MeshRenderer.h"
#include "Scenes/Scene.h"

#include <windows.h>

namespace
{
class AssetNamesScene : public Scene
{
public:
    void UserHookA() override {}
    void UserHookB() override {}
    void Init(GameManager* gameManager) override
    {
        Scene::Init(gameManager);
        MeshRenderer& renderer = MeshRenderer::Get();
        renderer.LoadModel("mod\xc3\xa8le.gltf");
        renderer.LoadModel("ansi-\xe8.gltf"); // è in Windows-1252
    }
};

class AssetNamesScript : public SceneScript<AssetNamesScene>
{
public:
    void Start() override {}
    void Update() override {}
    void OnDestroy() override {}
};

void StartAssetNames(ApplicationManager*)
{
    GameManager* game = GameManager::GetInstance();
    game->Init();
    game->CreateScene<AssetNamesScene, AssetNamesScript>();
    game->Run();
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartAssetNames, L"AssetNames");
}
