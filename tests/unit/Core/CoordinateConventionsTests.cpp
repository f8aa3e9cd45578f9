#include "Core/Transform.h"
#include "DXEncaps/GeometryType.h"
#include "MeshRendering/BuiltInMeshes.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

// What the guide's "Cameras and coordinates" section tells game developers: +Z ahead, +Y up, +X
// right, angles in degrees, positive yaw turns right, positive pitch looks down, and the angles of
// SetLocalRotation(pitch, yaw, roll) taken yaw first, then pitch, then roll about the turned axes.
namespace
{
void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << ", component " << i;
}

TEST(CoordinateConventionsTest, AnglesTurnTheDirectionVectorsAndTheDrawnMesh)
{
    const float h = 0.70710678f; // sin 45
    struct Case
    {
        const char* name;
        glm::vec3 angles; // pitch, yaw, roll in degrees
        glm::vec3 forward, right, up;
    };
    const Case cases[] = {
        {"unrotated: +Z ahead, +X right, +Y up", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"positive yaw turns right, towards +X", {0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"negative yaw turns left", {0, -90, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"positive pitch looks down", {30, 0, 0}, {0, -0.5f, 0.8660254f}, {1, 0, 0}, {0, 0.8660254f, 0.5f}},
        {"negative pitch looks up", {-90, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"positive roll leans the top right", {0, 0, 90}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        // Pitch turns about the yawed right vector; about the world's X, forward would stay on +X.
        {"yaw, then pitch", {45, 90, 0}, {h, -h, 0}, {0, 0, -1}, {h, h, 0}},
        // Roll turns about the yawed forward vector; about the world's Z, up would go to +X.
        {"yaw, then roll", {0, 90, 90}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        // Roll turns about the pitched forward vector; about the world's Z, up would stay on +Z.
        {"pitch, then roll", {90, 0, 90}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform local;
        local.SetLocalRotation(c.angles.x, c.angles.y, c.angles.z);
        Transform world;
        world.SetWorldRotation(c.angles.x, c.angles.y, c.angles.z);
        for (const Transform* t : {&local, &world})
        {
            ExpectVecNear(t->GetForwardVector(), c.forward, "forward");
            ExpectVecNear(t->GetRightVector(), c.right, "right");
            ExpectVecNear(t->GetUpVector(), c.up, "up");
            // A mesh's own +Z, +X and +Y are drawn along forward, right and up.
            const glm::mat4 m = t->LocalMatrix();
            ExpectVecNear(glm::vec3(m * glm::vec4(0, 0, 1, 0)), c.forward, "mesh +Z");
            ExpectVecNear(glm::vec3(m * glm::vec4(1, 0, 0, 0)), c.right, "mesh +X");
            ExpectVecNear(glm::vec3(m * glm::vec4(0, 1, 0, 0)), c.up, "mesh +Y");
        }
    }
}

// The pyramids' tips, which the built-in meshes' comment states: every other corner lies on the
// base, at -1 along the tip's axis.
TEST(CoordinateConventionsTest, PyramidTipsPointAlongTheirAxes)
{
    struct Case
    {
        const char* name;
        GeometryType type;
        glm::vec3 tip;
    };
    const Case cases[] = {
        {"square pyramid: towards +Z", GeometryType::PyramidSquare, {0, 0, 1}},
        {"triangular pyramid: up, +Y", GeometryType::PyramidTriangle, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeshData mesh = BuiltInMeshData(c.type);
        int tips = 0;
        for (const MeshVertex& vertex : mesh.vertices)
        {
            if (vertex.Position == c.tip)
                ++tips;
            else
                EXPECT_EQ(glm::dot(vertex.Position, c.tip), -1.0f) << "a base corner";
        }
        EXPECT_GT(tips, 0);
    }
}
} // namespace
