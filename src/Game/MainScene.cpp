/*
 * Builds the demo world in three steps: the player with its script, health and camera, then one
 * entity for each entry of kWorld, then the boxes that draw them. The player is queued first,
 * which makes it entity 0, the index the layout and the replay's teardown count on.
 */
#include "MainScene.h"

#include "Components/CameraComponent.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Transform.h"
#include "MainSceneLayout.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "PlayerScript.h"
#include "Systems/CameraSystem.h"

#include <array>

void MainScene::Init(GameManager* gameManager)
{
    Scene::Init(gameManager);
    // The literal is split because a hex escape takes in every hex digit that follows: the "b"
    // would join \xA9.
    ENGINE_LOG_OUT(LogLevel::Debug, "[DEBUG] D\xC3\xA9"
                                    "but de MainScene::Init()\n");

    SystemsManager* systems = SystemsManager::GetInstance();
    Entity* player = new Entity();
    // The pointer is not kept here; the replay's TearDown finds the script through player->script
    // and deletes it.
    new PlayerScript(player);
    systems->AddComponent<HealthComponent>(player);
    m_GameManager->AddEntity(player);
    CameraComponent* camera = systems->AddComponent<CameraComponent>(player);
    camera->followDistance = 5.0f;
    camera->isFollowing = true;
    CameraSystem::GetInstance()->SetActiveCamera(camera);
    player->transform->SetPosition(kPlayer.position[0], kPlayer.position[1], kPlayer.position[2]);
    player->transform->SetScale(kPlayer.scale[0], kPlayer.scale[1], kPlayer.scale[2]);

    // Same indices as kWorld, so the second loop can match each entity to its placement.
    std::array<Entity*, kWorld.size()> entities{};
    for (size_t i = 0; i < kWorld.size(); ++i)
    {
        const Placement& p = kWorld[i];
        entities[i] = new Entity();
        m_GameManager->AddEntity(entities[i]);
        entities[i]->transform->SetPosition(p.position[0], p.position[1], p.position[2]);
        entities[i]->transform->SetScale(p.scale[0], p.scale[1], p.scale[2]);
    }

    DirectXWindowManager* windowManager = DirectXWindowManager::GetInstance();
    GeometryType box = GeometryType::Box;
    windowManager->BuildRenderItems(box, player);
    for (size_t i = 0; i < kWorld.size(); ++i)
    {
        // An invisible placement is still an entity in the world, but gets no render item:
        // kWorld[1] and kWorld[2] here.
        if (kWorld[i].visible)
            windowManager->BuildRenderItems(box, entities[i]);
    }
}
