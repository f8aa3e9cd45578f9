/*
 * Holds an entity's health values under component type flag 4, starting full.
 */
#pragma once

#include "Components/Component.h"

struct HealthComponent : Component
{
    static constexpr uint32_t typeFlag = 4;

    float health = 20.0f;
    float maxHealth = 20.0f;
    bool isDead = false;

    uint32_t GetType() const override { return typeFlag; }
};
