#pragma once

#include <cstdint>

class Transform;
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
};
