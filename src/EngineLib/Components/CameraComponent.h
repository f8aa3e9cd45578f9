#pragma once

#include "Components/Component.h"
#include "Core/Transform.h"

struct Entity;

// A viewpoint with a transform of its own; when following, it sits followDistance behind its
// target along the target's forward vector.
struct CameraComponent : Component
{
    static constexpr uint32_t typeFlag = 8;

    bool isFollowing = false;
    float followDistance = 5.0f;
    Entity* targetEntity = nullptr;
    Transform transform;

    uint32_t GetType() const override { return typeFlag; }
};
