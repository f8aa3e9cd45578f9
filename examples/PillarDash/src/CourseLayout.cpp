/*
 * Holds the fixed placement data of the two levels: pillar positions are generated from a length,
 * while pickups, hazards and goals are written out by hand.
 */
#include "CourseLayout.h"

namespace
{
// Two rows of pillars along the course, one every four units.
std::vector<glm::vec3> PillarRows(float length)
{
    std::vector<glm::vec3> pillars;
    // The bound is inclusive: length 24 gives rows at z = 2, 6, 10, 14, 18 and 22, so twelve
    // pillars.
    for (float z = 2.0f; z <= length; z += 4.0f)
    {
        pillars.emplace_back(-3.5f, 1.0f, z);
        pillars.emplace_back(3.5f, 1.0f, z);
    }
    return pillars;
}
} // namespace

const CourseLayout kLevelOne{1,
                             PillarRows(24.0f),
                             {{0.0f, 1.0f, 6.0f}, {0.0f, 1.0f, 14.0f}},
                             {{0.0f, 1.0f, 10.0f}},
                             {0.0f, 1.0f, 22.0f}};

const CourseLayout kLevelTwo{2,
                             PillarRows(28.0f),
                             {{0.0f, 1.0f, 9.0f}, {-2.0f, 1.0f, 18.0f}},
                             {{0.0f, 1.0f, 6.0f}, {0.0f, 1.0f, 12.0f}, {2.0f, 1.0f, 18.0f}},
                             {0.0f, 1.0f, 26.0f}};
