#pragma once

#include "Components/Component.h"
#include "Systems/ECSystem.h"

#include <glm/vec3.hpp>

// A game's own component: where to put the entity back if it falls off the course.
struct FallGuard : Component
{
    glm::vec3 start{0.0f};
    float lowest = -10.0f;
};

// A game's own system, updated among the engine's after the collisions: whatever fell below its
// guard's lowest height goes back to its start.
class FallGuardSystem : public ECSystem
{
public:
    static constexpr int Order = 5;

    FallGuardSystem();
    ~FallGuardSystem() override;
    void Update() override;

    // Added once: the system lives until the game manager shuts down, across levels.
    static void AddOnce();

private:
    static FallGuardSystem* s_Instance;
};
