#include "ShowroomScene.h"

#include "Components/CameraComponent.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/GameManager.h"
#include "Managers/InputsManager.h"
#include "Managers/SystemsManager.h"
#include "MeshRendering/MeshRenderer.h"
#include "MeshRendering/MeshRendererComponent.h"
#include "Showroom.h"
#include "Systems/CameraSystem.h"

#include <cmath>
#include <glm/trigonometric.hpp>

void ShowroomScene::Init(GameManager* gameManager)
{
    Scene::Init(gameManager);
    MeshRenderer& renderer = MeshRenderer::Get();
    const MeshId box = renderer.BuiltInMesh(GeometryType::Box);
    // One white material for every built-in shape: each object's own colour tints it, and objects
    // that share mesh and material are drawn together.
    const MaterialId plain = renderer.CreateMaterial(MaterialDesc{});

    // The built-in box spans -1 to 1: an entity of scale s is 2 s wide.
    Place(box, plain, {0.0f, -0.1f, 6.0f}, {16.0f, 0.1f, 14.0f}, {0.45f, 0.45f, 0.5f, 1.0f});

    // The crate's model carries its own material and texture (assets/crate.png).
    m_CrateMesh = renderer.LoadModel(AssetFile("crate.gltf"));
    Entity* crate = Place(m_CrateMesh, MaterialId{}, {-2.5f, 0.0f, 0.0f}, {1.2f, 1.2f, 1.2f}, glm::vec4(1.0f));
    // Turned so that one face takes the light and the other does not.
    crate->transform->SetLocalRotation(0.0f, 45.0f, 0.0f);
    m_Crate = crate->GetHandle();

    Entity* red = Place(box, plain, {1.5f, 0.8f, -1.0f}, {0.8f, 0.8f, 0.8f}, {0.9f, 0.1f, 0.1f, 1.0f});
    red->transform->SetLocalRotation(0.0f, 45.0f, 0.0f);
    Place(renderer.BuiltInMesh(GeometryType::PyramidSquare), plain, {4.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f},
          {0.1f, 0.8f, 0.2f, 1.0f});
    Place(renderer.BuiltInMesh(GeometryType::PyramidTriangle), plain, {6.5f, 1.0f, 2.0f}, {1.0f, 1.0f, 1.0f},
          {0.2f, 0.3f, 0.95f, 1.0f});

    // The field: a thousand boxes behind, coloured by their place.
    for (int row = 0; row < FieldRows; ++row)
    {
        for (int column = 0; column < FieldColumns; ++column)
        {
            const float u = static_cast<float>(column) / (FieldColumns - 1);
            const float v = static_cast<float>(row) / (FieldRows - 1);
            Place(box, plain, {-12.0f + 24.0f * u, 0.25f, 5.0f + 14.0f * v}, {0.2f, 0.25f, 0.2f},
                  {0.3f + 0.7f * u, 0.9f - 0.6f * v, 0.3f + 0.5f * v, 1.0f});
        }
    }

    // A still camera above and behind, looking down at the floor.
    Entity* viewpoint = new Entity();
    auto* camera = SystemsManager::GetInstance()->AddComponent<CameraComponent>(viewpoint);
    camera->transform.SetPosition(0.0f, 6.0f, -12.0f);
    camera->transform.SetLocalRotation(22.0f, 0.0f, 0.0f);
    camera->transform.UpdateTransformMatrix();
    m_GameManager->AddEntity(viewpoint);
    CameraSystem::GetInstance()->SetActiveCamera(camera);
}

Entity* ShowroomScene::Place(MeshId mesh, MaterialId material, const glm::vec3& position, const glm::vec3& scale,
                             const glm::vec4& color)
{
    Entity* entity = new Entity();
    entity->transform->SetPosition(position);
    entity->transform->SetScale(scale);
    auto* drawn = SystemsManager::GetInstance()->AddComponent<MeshRendererComponent>(entity);
    drawn->mesh = mesh;
    drawn->material = material;
    drawn->color = color;
    m_GameManager->AddEntity(entity);
    return entity;
}

void ShowroomScript::Start()
{
    TurnLight(0.0f);
    InputsManager::GetInstance()->RegisterEventToKey(Zelk::Key::L, KeyState::Held, [this](Zelk::Key) {
        TurnLight(DegreesPerSecond * GameManager::GetInstance()->GetDeltaTime());
    });
}

void ShowroomScript::OnDestroy()
{
    InputsManager::GetInstance()->UnregisterEventFromKey(Zelk::Key::L, KeyState::Held);
}

void ShowroomScript::TurnLight(float degrees)
{
    m_LightYaw = std::fmod(m_LightYaw + degrees, 360.0f);
    const float yaw = glm::radians(m_LightYaw);
    const float down = glm::radians(Elevation);
    DirectionalLight light = MeshRenderer::Get().GetLight();
    // Where the light travels: yaw 0 is towards +X, 90 towards +Z.
    light.direction = {std::cos(down) * std::cos(yaw), -std::sin(down), std::cos(down) * std::sin(yaw)};
    MeshRenderer::Get().SetLight(light);
}
