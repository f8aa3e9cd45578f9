#pragma once

#include "Systems/ECSystem.h"

struct Entity;

// The rules for changing health: capped at the maximum, pinned at zero and marked dead.
class HealthSystem : public ECSystem
{
public:
    static HealthSystem* GetInstance();

    HealthSystem();
    ~HealthSystem() override;

    bool Init() override;
    void Uninit() override;
    void Update() override {}

    float GetHealth(Entity* entity) const;
    void SetHealth(Entity* entity, float value);
    bool ChangeHealth(Entity* entity, float amount);

private:
    bool m_IsInitialized = false;
};
