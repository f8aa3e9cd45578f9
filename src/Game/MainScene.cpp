#include "MainScene.h"

#include "PlayerScript.h"

#include "Components/CameraComponent.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "Systems/CameraSystem.h"

#include <array>

namespace
{
struct Placement
{
    float position[3];
    float scale[3];
    bool visible;
};

// Entities 1 to 22: the platform, three markers (two of them invisible) and the pillars.
constexpr std::array<Placement, 22> kWorld{{
    {{850, 2730, 1300}, {20, 0.25f, 20}, true},
    {{850, 2731, 1303}, {0.35f, 0.35f, 0.35f}, false},
    {{848, 2731, 1303}, {0.35f, 0.35f, 0.35f}, false},
    {{852, 2731, 1303}, {0.35f, 0.35f, 0.35f}, true},
    {{852, 2750, 1350}, {3, 100, 3}, true},
    {{700, 2750, 1330}, {3, 100, 3}, true},
    {{948, 2750, 1330}, {3, 100, 3}, true},
    {{780, 2750, 1400}, {4, 80, 4}, true},
    {{920, 2750, 1420}, {3.5f, 90, 3.5f}, true},
    {{800, 2750, 1150}, {5, 120, 5}, true},
    {{900, 2750, 1200}, {4, 110, 4}, true},
    {{750, 2750, 1250}, {3, 85, 3}, true},
    {{650, 2750, 1200}, {4.5f, 95, 4.5f}, true},
    {{1000, 2750, 1250}, {3.8f, 105, 3.8f}, true},
    {{1050, 2750, 1350}, {4.2f, 115, 4.2f}, true},
    {{730, 2750, 1450}, {3.2f, 75, 3.2f}, true},
    {{850, 2750, 1500}, {5, 130, 5}, true},
    {{950, 2750, 1100}, {3.7f, 85, 3.7f}, true},
    {{600, 2750, 1300}, {4.8f, 125, 4.8f}, true},
    {{680, 2750, 1380}, {3.5f, 95, 3.5f}, true},
    {{980, 2750, 1380}, {4, 110, 4}, true},
    {{880, 2750, 1050}, {3.3f, 90, 3.3f}, true},
}};
} // namespace

void MainScene::Init(GameManager* gameManager)
{
    Scene::Init(gameManager);
    Console::Out("[DEBUG] D\xC3\xA9" "but de MainScene::Init()\n");

    SystemsManager* systems = SystemsManager::GetInstance();
    Entity* player = new Entity();
    new PlayerScript(player);
    systems->AddComponent<HealthComponent>(player);
    m_GameManager->AddEntity(player);
    CameraComponent* camera = systems->AddComponent<CameraComponent>(player);
    camera->followDistance = 5.0f;
    camera->isFollowing = true;
    CameraSystem::GetInstance()->SetActiveCamera(camera);
    player->transform->SetPosition(850, 2731, 1300);
    player->transform->SetScale(0.25f, 0.25f, 0.25f);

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
        if (kWorld[i].visible)
            windowManager->BuildRenderItems(box, entities[i]);
    }
}
