#pragma once

#include "Systems/ECSystem.h"

#include <vector>

struct CameraComponent;
struct Entity;

// Keeps the active camera behind the entity that carries it. The camera component is owned by
// its entity's component list; the system only points at it.
class CameraSystem : public ECSystem
{
public:
    static CameraSystem* GetInstance();

    CameraSystem();
    ~CameraSystem() override;

    bool Init() override;
    void Uninit() override;
    void Update() override;
    void OnComponentAdded(Entity* entity) override;
    void OnComponentRemoved(Entity* entity, Component* component) override;
    // Cameras that follow the entity stop following: their target is gone.
    void OnEntityRemoved(Entity* entity) override;

    void SetActiveCamera(CameraComponent* camera) { m_ActiveCamera = camera; }
    CameraComponent* GetActiveCamera() const { return m_ActiveCamera; }

private:
    bool m_IsInitialized = false;
    CameraComponent* m_ActiveCamera = nullptr;
    // Every camera component alive, so that a removed entity is forgotten as a target.
    std::vector<CameraComponent*> m_Cameras;
};
