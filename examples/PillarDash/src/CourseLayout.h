#pragma once

#include <glm/vec3.hpp>
#include <vector>

// Where one level's objects stand. The course runs along +z from the player's start at the
// origin; the ground is at y = 0.
struct CourseLayout
{
    int number;
    // Turned 45 degrees: oriented-box colliders. Their centres stand at the player's height (they
    // reach below the ground): the box-against-turned-box test pushes along the world axis
    // closest to the line between the centres.
    std::vector<glm::vec3> pillars;
    std::vector<glm::vec3> pickups; // sphere colliders
    std::vector<glm::vec3> hazards; // axis-aligned box colliders
    glm::vec3 goal;
};

// Straight ahead: a pickup, a hazard, a pickup, the goal.
extern const CourseLayout kLevelOne;
// Straight ahead: a hazard, a pickup, a hazard (that one is the end), the goal past them.
extern const CourseLayout kLevelTwo;
