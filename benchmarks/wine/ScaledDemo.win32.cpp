// The demo with extra boxes in view, for frame-rate runs only: ENGINE_BENCH_BOXES=N adds N boxes
// (ExtraBoxes.h), each an entity with its own render item and constant buffer, as the demo's own.
#include "App/ApplicationMain.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "ExtraBoxes.h"
#include "MainScene.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "SceneScriptTest.h"

#include <cstdlib>

#include <windows.h>

namespace
{
class ScaledScene : public MainScene
{
public:
    void Init(GameManager* gameManager) override
    {
        MainScene::Init(gameManager);
        const char* count = std::getenv("ENGINE_BENCH_BOXES");
        const size_t boxes = count != nullptr ? std::strtoul(count, nullptr, 10) : 0;
        GeometryType box = GeometryType::Box;
        for (size_t i = 0; i < boxes; ++i)
        {
            const Placement p = ExtraBox(i);
            Entity* entity = new Entity();
            gameManager->AddEntity(entity);
            entity->transform->SetPosition(p.position[0], p.position[1], p.position[2]);
            entity->transform->SetScale(p.scale[0], p.scale[1], p.scale[2]);
            DirectXWindowManager::GetInstance()->BuildRenderItems(box, entity);
        }
    }
};

void StartScaledGame(ApplicationManager*)
{
    GameManager* game = GameManager::GetInstance();
    game->Init();
    game->CreateScene<ScaledScene, SceneScriptTest>();
    game->Run();
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartScaledGame);
}
