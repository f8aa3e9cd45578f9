#pragma once

#include "Core/Script.h"
#include "Managers/Key.h"

// The player: Z, Q, S, D run forward, left, back and right along the course (AZERTY keys, the
// demo's), whatever way the player box is turned.
struct RunnerScript : EntityScript
{
    static constexpr float Speed = 8.0f; // units per second

    explicit RunnerScript(Entity* entity) : EntityScript(entity) {}

    void Start() override;
    void Update() override {}
    void OnDestroy() override;

    void OnMovementKey(Zelk::Key key);
};
