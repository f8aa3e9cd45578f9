#include "CourseScene.h"

#include "Components/AudioSourceComponent.h"
#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "CourseItems.h"
#include "FallGuard.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "PillarDash.h"
#include "RunnerScript.h"
#include "Systems/CameraSystem.h"

void CourseScene::Init(GameManager* gameManager)
{
    Scene::Init(gameManager);
    SystemsManager* systems = SystemsManager::GetInstance();

    // Everything is drawn with the engine's box mesh, which spans -1 to 1: an entity of scale s
    // is 2 s wide.
    Entity* ground = Spawn(GeometryType::Box, {0.0f, -0.1f, m_Layout.goal.z / 2.0f},
                           {5.0f, 0.1f, m_Layout.goal.z / 2.0f + 4.0f});
    // The level's music: heard the same wherever the player is.
    auto* music = systems->AddComponent<AudioSourceComponent>(ground);
    music->clip = SoundFile("music");
    music->loop = true;
    music->spatial = false;
    music->volume = 0.5f;

    Entity* player = Spawn(GeometryType::Box, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    m_Player = player->GetHandle();
    player->AttachScript<RunnerScript>();
    systems->AddComponent<HealthComponent>(player);
    FallGuardSystem::AddOnce();
    systems->AddComponent<FallGuard>(player)->start = player->transform->GetPosition();
    auto* body = systems->AddComponent<AABBCollisionComponent>(player);
    body->bodyType = CollisionBodyType::Dynamic;
    body->size = {1.0f, 1.0f, 1.0f};
    // Looking down a little: the follow camera takes the player's rotation and sits above it.
    player->transform->SetLocalRotation(20.0f, 0.0f, 0.0f);
    auto* camera = systems->AddComponent<CameraComponent>(player);
    camera->followDistance = 8.0f;
    camera->isFollowing = true;
    CameraSystem::GetInstance()->SetActiveCamera(camera);

    for (const glm::vec3& position : m_Layout.pillars)
    {
        Entity* pillar = Spawn(GeometryType::Box, position, {0.5f, 3.0f, 0.5f});
        pillar->transform->SetLocalRotation(0.0f, 45.0f, 0.0f);
        auto* collider = systems->AddComponent<OBBCollisionComponent>(pillar);
        collider->bodyType = CollisionBodyType::Static;
        collider->size = {1.0f, 6.0f, 1.0f};
    }
    // The pickups hang from one carrier: moving it would move them all, and they go with it.
    Entity* carrier = new Entity();
    m_GameManager->AddEntity(carrier);
    for (const glm::vec3& position : m_Layout.pickups)
    {
        Entity* pickup = Spawn(GeometryType::Box, position, {0.3f, 0.3f, 0.3f});
        m_GameManager->SetParent(pickup, carrier);
        // Turned on two axes, a small box reads as a gem.
        pickup->transform->SetLocalRotation(45.0f, 45.0f, 0.0f);
        pickup->AttachScript<PickupScript>();
        auto* collider = systems->AddComponent<SphereCollisionComponent>(pickup);
        collider->bodyType = CollisionBodyType::Static;
        collider->radius = 0.5f;
    }
    for (const glm::vec3& position : m_Layout.hazards)
    {
        Entity* hazard = Spawn(GeometryType::Box, position, {0.6f, 0.3f, 0.6f});
        hazard->AttachScript<HazardScript>();
        // A hum heard from where the hazard is, louder as the player comes near.
        auto* hum = systems->AddComponent<AudioSourceComponent>(hazard);
        hum->clip = SoundFile("hum");
        hum->loop = true;
        hum->minDistance = 2.0f;
        hum->maxDistance = 30.0f;
        auto* collider = systems->AddComponent<AABBCollisionComponent>(hazard);
        collider->bodyType = CollisionBodyType::Static;
        collider->size = {1.2f, 0.6f, 1.2f};
    }
    Entity* goal = Spawn(GeometryType::Box, m_Layout.goal, {2.0f, 1.0f, 0.25f});
    goal->AttachScript<GoalScript>();
    auto* collider = systems->AddComponent<AABBCollisionComponent>(goal);
    collider->bodyType = CollisionBodyType::Static;
    collider->size = {4.0f, 2.0f, 0.5f};
}

Entity* CourseScene::GetPlayer() const
{
    return m_GameManager->Resolve(m_Player);
}

Entity* CourseScene::Spawn(GeometryType mesh, const glm::vec3& position, const glm::vec3& scale)
{
    Entity* entity = new Entity();
    m_GameManager->AddEntity(entity);
    entity->transform->SetPosition(position);
    entity->transform->SetScale(scale);
    DirectXWindowManager::GetInstance()->BuildRenderItems(mesh, entity);
    return entity;
}
