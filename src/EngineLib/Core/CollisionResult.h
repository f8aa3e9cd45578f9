#pragma once

#include <glm/vec3.hpp>

struct Entity;

// One contact as seen by the first body: move it by normal * depth to leave the other.
struct CollisionResult
{
    bool isColliding = false;
    glm::vec3 normal{0.0f, 0.0f, 0.0f};
    Entity* other = nullptr;
    float depth = 0.0f;
};
