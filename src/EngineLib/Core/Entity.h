#pragma once

#include "Core/Transform.h"

#include <cstdint>

struct EntityScript;

// A game object: a slot in the game manager's dense entity array, the OR of its component
// flags, its own transform and an optional script.
struct Entity
{
    static int32_t nextEntityId;

    int32_t id;
    int32_t index = 0;
    uint32_t componentMask = 0;
    Transform* transform;
    EntityScript* script = nullptr;

    Entity();
    ~Entity();

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

private:
    // The storage `transform` points to: one allocation per entity, and the transform sits next to
    // the fields every per-frame pass reads. It never moves while the entity lives.
    Transform m_Transform;
};
