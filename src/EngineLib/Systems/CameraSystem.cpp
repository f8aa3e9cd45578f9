/*
 * Places the active camera behind its target entity at each update, with the target's rotation.
 * Adding a camera component records it and makes its entity the target, but does not activate it;
 * that takes SetActiveCamera. The removal calls clear the pointers kept to components and
 * entities, so Update never follows a removed one.
 */
#include "Systems/CameraSystem.h"

#include "Components/CameraComponent.h"
#include "Components/ComponentStore.h"
#include "Core/Entity.h"
#include "Core/Report.h"
#include "World/Hierarchy.h"

#include <algorithm>
#include <optional>

CameraSystem* CameraSystem::GetInstance()
{
    static CameraSystem instance;
    return &instance;
}

CameraSystem::CameraSystem()
{
    CameraSystem::Uninit();
}

CameraSystem::~CameraSystem()
{
    CameraSystem::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~CameraSystem");
}

bool CameraSystem::Init()
{
    ECSystem::Init();
    if (m_IsInitialized)
        return false;
    m_ComponentType = CameraComponent::typeFlag;
    m_Order = 3;
    m_IsInitialized = true;
    return true;
}

void CameraSystem::Uninit()
{
    ECSystem::Uninit();
    // The component belongs to its entity's component list, which deletes it; only forget it.
    m_ActiveCamera = nullptr;
    m_Cameras.clear();
    m_IsInitialized = false;
}

void CameraSystem::OnComponentAdded(Entity* entity)
{
    ECSystem::OnComponentAdded(entity);
    if (CameraComponent* camera = FindComponent<CameraComponent>(entity))
    {
        camera->targetEntity = entity;
        m_Cameras.push_back(camera);
    }
}

void CameraSystem::OnComponentRemoved(Entity*, Component* component)
{
    if (component == m_ActiveCamera)
        m_ActiveCamera = nullptr;
    // Erased from the list too, since OnEntityRemoved writes through every pointer in it.
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), component), m_Cameras.end());
}

void CameraSystem::OnEntityRemoved(Entity* entity)
{
    for (CameraComponent* camera : m_Cameras)
    {
        if (camera->targetEntity == entity)
            camera->targetEntity = nullptr;
    }
}

void CameraSystem::Update()
{
    CameraComponent* camera = m_ActiveCamera;
    // A following camera without a target has nothing to follow: leave it where it is.
    if (camera == nullptr || !camera->isFollowing || camera->targetEntity == nullptr)
        return;
    // A child is followed at its place in the world.
    const Entity& followed = *camera->targetEntity;
    // Declared out here because target may refer to it until the end of the function.
    std::optional<Transform> world;
    if (followed.GetParent() != nullptr)
        world = Hierarchy::WorldTransform(followed);
    const Transform& target = world ? *world : *followed.transform;
    // Steps back along the target's forward vector: a target at (0, 0, 10) facing (0, 0, 1) with
    // distance 4 puts the camera at (0, 0, 6).
    glm::vec3 newCameraPos = target.GetPosition() - target.GetForwardVector() * camera->followDistance;
    camera->transform.CopyRotation(target);
    camera->transform.SetPosition(newCameraPos);
    camera->transform.UpdateTransformMatrix();
}
