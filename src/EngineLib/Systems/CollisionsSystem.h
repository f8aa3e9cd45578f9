#pragma once

#include "Core/CollisionResult.h"
#include "Systems/ECSystem.h"

class SystemsManager;
struct CollisionComponent;
struct Entity;

// Tests every pair of active colliders each frame, pushes dynamic bodies out of contact and
// tells both entities' scripts.
class CollisionsSystem : public ECSystem
{
public:
    static CollisionsSystem* GetInstance();

    CollisionsSystem();
    ~CollisionsSystem() override;

    bool Init() override;
    void Uninit() override;
    void Update() override;

private:
    bool m_IsInitialized = false;
    SystemsManager* m_SystemsManager = nullptr;
    bool m_IsSwapped = false;
};
