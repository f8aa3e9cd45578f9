/*
 * Checks the arithmetic that turns a listener, a source position and a distance range into left
 * and right gains. SpatialGains is compared with worked values and then with DistanceGain, since
 * panning may move power between the sides but not change its sum. PanGains and DistanceGain are
 * also called directly with values outside their range.
 */
#include "Audio/Spatial.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Audio::Listener;

TEST(SpatialTests, GainsByDistanceAndDirection)
{
    const float side = std::sqrt(0.5f);
    // Listener at the origin facing +Z with +X on its right, unless turned.
    Listener turned;
    // Facing +X puts -Z on the right, so a source at +Z is heard on the left.
    turned.right = {0, 0, -1};
    turned.forward = {1, 0, 0};
    Listener moved;
    moved.position = {10, 0, 10};
    struct Case
    {
        const char* name;
        Listener listener;
        glm::vec3 source;
        float minDistance, maxDistance;
        float left, right;
    };
    // Gain is the near distance over the actual one, held between near and far: 1 / 4 = 0.25 at 4,
    // and 2 / 20 = 0.1 at 500. The 45 degree source is 1.41 away, inside its near distance of 2,
    // so only the pan shapes it: about 0.228 left and 0.974 right.
    const Case cases[] = {
        {"in front, inside the near distance", Listener(), {0, 0, 0.5f}, 1, 50, side, side},
        {"on the listener", Listener(), {0, 0, 0}, 1, 50, side, side},
        {"hard left at 1", Listener(), {-1, 0, 0}, 1, 50, 1, 0},
        {"hard right at 4: a quarter", Listener(), {4, 0, 0}, 1, 50, 0, 0.25f},
        {"in front at 2: half", Listener(), {0, 0, 2}, 1, 50, 0.5f * side, 0.5f * side},
        {"behind sounds in the middle", Listener(), {0, 0, -2}, 1, 50, 0.5f * side, 0.5f * side},
        {"beyond the far distance: held at its value there",
         Listener(),
         {0, 0, 500},
         2,
         20,
         0.1f * side,
         0.1f * side},
        {"straight above: the middle", Listener(), {0, 3, 0}, 3, 50, side, side},
        // 45 degrees to the right: pan sin(45) = 0.707, angle (1.707 / 4) pi.
        {"front right at 45 degrees",
         Listener(),
         {1, 0, 1},
         2,
         50,
         std::cos(0.4267767f * 3.14159265f),
         std::sin(0.4267767f * 3.14159265f)},
        {"the listener turned: +Z is now on its left", turned, {0, 0, 1}, 1, 50, 1, 0},
        {"the listener moved: the source is to its left", moved, {9, 0, 10}, 1, 50, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Audio::StereoGains gains =
            Audio::SpatialGains(c.listener, c.source, c.minDistance, c.maxDistance);
        EXPECT_NEAR(gains.left, c.left, 1e-5f);
        EXPECT_NEAR(gains.right, c.right, 1e-5f);
        // Equal power: the pan keeps the sum of squares, whatever the direction.
        const float gain =
            Audio::DistanceGain(glm::length(c.source - c.listener.position), c.minDistance, c.maxDistance);
        // For the source at 4 on the right this is 0 + 0.0625 = 0.25 squared.
        EXPECT_NEAR(gains.left * gains.left + gains.right * gains.right, gain * gain, 1e-5f);
    }
}

TEST(SpatialTests, PanIsClampedAndOddValuesAreTamed)
{
    const float nan = std::nanf("");
    struct Case
    {
        float pan;
        float left, right;
    };
    // A pan beyond either end counts as that end, and NaN as the centre.
    const Case cases[] = {
        {-1, 1, 0}, {-5, 1, 0}, {1, 0, 1}, {9, 0, 1}, {nan, std::sqrt(0.5f), std::sqrt(0.5f)}};
    for (const Case& c : cases)
    {
        const Audio::StereoGains gains = Audio::PanGains(c.pan);
        EXPECT_NEAR(gains.left, c.left, 1e-6f) << c.pan;
        EXPECT_NEAR(gains.right, c.right, 1e-6f) << c.pan;
    }
    // A NaN distance counts as the far one, 1 / 10. A near distance of 0 is raised to 0.001, which
    // avoids a gain of 0 everywhere. With far below near, the distance is held at the near one: 4
    // / 4 = 1.
    EXPECT_FLOAT_EQ(Audio::DistanceGain(nan, 1, 10), 0.1f);
    EXPECT_FLOAT_EQ(Audio::DistanceGain(5, 0, 10), 1e-3f / 5.0f);
    EXPECT_FLOAT_EQ(Audio::DistanceGain(5, 4, 2), 1.0f);
}
} // namespace
