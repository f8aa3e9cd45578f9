// The demo with extra boxes in view, for frame-rate runs only: ENGINE_BENCH_BOXES=N adds N boxes
// (ExtraBoxes.h), each an entity with its own render item and constant buffer, as the demo's own;
// with ENGINE_BENCH_MESH_RENDERER=1 they are mesh renderers instead (one material, drawn instanced).
// ENGINE_MESH_SCENE=1 adds, in front of the camera, a red box turned 45 degrees with one visible face
// lit and the other not, a green square pyramid and a blue triangular pyramid, through the mesh
// renderer (tests/e2e/test_mesh_renderer.py).
#include "App/ApplicationMain.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "ExtraBoxes.h"
#include "MainScene.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "MeshRendering/MeshRenderer.h"
#include "MeshRendering/MeshRendererComponent.h"
#include "SceneScriptTest.h"

#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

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
        const bool meshRenderers = std::getenv("ENGINE_BENCH_MESH_RENDERER") != nullptr;
        MeshRenderer& renderer = MeshRenderer::Get();
        const MaterialId grey = renderer.CreateMaterial({{0.8f, 0.8f, 0.8f, 1.0f}, {}});
        GeometryType box = GeometryType::Box;
        for (size_t i = 0; i < boxes; ++i)
        {
            const Placement p = ExtraBox(i);
            Entity* entity = Add(gameManager, p.position[0], p.position[1], p.position[2], p.scale[0]);
            entity->transform->SetScale(p.scale[0], p.scale[1], p.scale[2]);
            if (meshRenderers)
                Draw(entity, renderer.BuiltInMesh(GeometryType::Box), grey);
            else
                DirectXWindowManager::GetInstance()->BuildRenderItems(box, entity);
        }
        if (std::getenv("ENGINE_MESH_SCENE") != nullptr)
            AddMeshScene(gameManager, renderer);
    }

private:
    static Entity* Add(GameManager* gameManager, float dx, float dy, float dz, float scale)
    {
        Entity* entity = new Entity();
        gameManager->AddEntity(entity);
        entity->transform->SetPosition(dx, dy, dz);
        entity->transform->SetScale(scale, scale, scale);
        return entity;
    }

    static void Draw(Entity* entity, MeshId mesh, MaterialId material)
    {
        auto* component = SystemsManager::GetInstance()->AddComponent<MeshRendererComponent>(entity);
        component->mesh = mesh;
        component->material = material;
    }

    static void AddMeshScene(GameManager* gameManager, MeshRenderer& renderer)
    {
        const float x = kPlayer.position[0];
        const float y = kPlayer.position[1];
        const float z = kPlayer.position[2] + 2.0f;
        // Travelling along (1, 0, 1): the box's left visible face looks straight at it.
        DirectionalLight light;
        light.direction = {1.0f, 0.0f, 1.0f};
        renderer.SetLight(light);
        Entity* box = Add(gameManager, x - 1.5f, y, z, 0.8f);
        box->transform->SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
        Draw(box, renderer.BuiltInMesh(GeometryType::Box), renderer.CreateMaterial({{1.0f, 0.0f, 0.0f, 1.0f}, {}}));
        Draw(Add(gameManager, x + 1.5f, y, z, 0.5f), renderer.BuiltInMesh(GeometryType::PyramidSquare),
             renderer.CreateMaterial({{0.0f, 1.0f, 0.0f, 1.0f}, {}}));
        Draw(Add(gameManager, x + 1.5f, y + 1.2f, z, 0.4f), renderer.BuiltInMesh(GeometryType::PyramidTriangle),
             renderer.CreateMaterial({{0.0f, 0.0f, 1.0f, 1.0f}, {}}));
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
