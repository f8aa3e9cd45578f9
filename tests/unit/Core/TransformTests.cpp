/*
 * Checks how a transform turns angles, position and scale into direction vectors, matrices and
 * text. A rotation call records its angles, rebuilds the quaternion, rotation matrix and direction
 * vectors at once and marks the transform dirty; the world matrix follows only at the next
 * UpdateTransformMatrix. Tests read the members directly to see each stage, and often run one
 * check over a table of small functions so that related methods are held to the same rule.
 * Expected matrices are written as rows, with the translation of the world matrix in the last one.
 */
#include "Core/Console.h"
#include "Core/Transform.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace
{
// Compares unequal to everything, itself included, so results are tested with isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// WorldRotate writes a console line; keep it out of the real output.
class TransformTest : public ::testing::Test
{
protected:
    // Capture is global, so TearDown switches it off again for the tests that follow.
    void SetUp() override { Console::SetCapture(true); }
    void TearDown() override { Console::SetCapture(false); }
};

void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Compares the signs too: q and -q are the same rotation but count as different here, so a change
// of sign in the rotation code is noticed. Note that glm's constructor takes w first.
void ExpectQuatNear(const glm::quat& actual, const glm::quat& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Rows are given as in a row-vector matrix: expected[r][c] is row r, column c, i.e. m[r][c].
void ExpectMatrixNear(const glm::mat4& actual, const std::array<std::array<float, 4>, 4>& expected,
                      float tolerance)
{
    // The first index of a glm matrix picks a column, which these tests read as a row. Both sides
    // use the same indices, so nothing is transposed.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[r][c], expected[r][c], tolerance) << "row " << r << " column " << c;
}

// ---- Angle wrap -------------------------------------------------------------------------------

struct RotationEntry
{
    const char* name;
    void (*apply)(Transform&, float x, float y, float z);
    // Points to the member where this method records its angles, so that one loop can check local
    // and world methods alike.
    glm::vec3 Transform::*record;
    // True when the method adds to the recorded angles, false when it replaces them.
    bool accumulates;
};

// The four ways to rotate by three angles. A new rotation method added here is covered by each
// test that loops over the table.
const RotationEntry kRotationEntries[] = {
    {"LocalRotate", [](Transform& t, float x, float y, float z) { t.LocalRotate(x, y, z); },
     &Transform::m_LocalRotation, true},
    {"SetLocalRotation", [](Transform& t, float x, float y, float z) { t.SetLocalRotation(x, y, z); },
     &Transform::m_LocalRotation, false},
    {"WorldRotate", [](Transform& t, float x, float y, float z) { t.WorldRotate(x, y, z); },
     &Transform::m_WorldRotation, true},
    {"SetWorldRotation", [](Transform& t, float x, float y, float z) { t.SetWorldRotation(x, y, z); },
     &Transform::m_WorldRotation, false},
};

TEST_F(TransformTest, WrapsRecordedAnglesIntoPlusMinus360)
{
    struct Case
    {
        float angle;
        float wrapped;
    };
    // Whole turns are removed but the sign is kept: 370 gives 10 and -370 gives -10. Nonzero
    // multiples of 360 end at plus or minus 360, not at 0. For 1.0e6, 2777 turns are 999720, which
    // leaves 280. The angles and results are exact as floats, so they are compared with equality.
    static const Case cases[] = {
        {10.0f, 10.0f},     {370.0f, 10.0f},      {360.0f, 360.0f},   {720.0f, 360.0f},
        {-370.0f, -10.0f},  {-360.0f, -360.0f},   {-720.0f, -360.0f}, {359.5f, 359.5f},
        {23040.0f, 360.0f}, {23040.5f, 0.5f},     {23050.0f, 10.0f},  {-23050.0f, -10.0f},
        {36000.0f, 360.0f}, {-36000.0f, -360.0f}, {1.0e6f, 280.0f},   {-1.0e6f, -280.0f},
    };
    for (const RotationEntry& entry : kRotationEntries)
        for (const Case& c : cases)
        {
            // A new transform starts with zero angles, so the methods that add and those that
            // replace must record the same value.
            Transform t;
            entry.apply(t, c.angle, c.angle, c.angle);
            const glm::vec3& record = t.*entry.record;
            EXPECT_EQ(record, glm::vec3(c.wrapped)) << entry.name << " " << c.angle;
        }
}

TEST_F(TransformTest, TurnsAccumulateAndWrapTheSumWhileSettersReplace)
{
    for (const RotationEntry& entry : kRotationEntries)
    {
        Transform t;
        entry.apply(t, 200.0f, -200.0f, 350.0f);
        entry.apply(t, 200.0f, -200.0f, 20.0f);
        // The sums are 400, -400 and 370, which wrap to 40, -40 and 10. The setters keep only the
        // second call's angles.
        const glm::vec3 expected = entry.accumulates ? glm::vec3(40, -40, 10) : glm::vec3(200, -200, 20);
        EXPECT_EQ(t.*entry.record, expected) << entry.name;
    }
}

TEST_F(TransformTest, NonFiniteAndHugeAnglesTerminate)
{
    struct Case
    {
        float angle;
        bool finite;
    };
    // At 1.0e30 a float is far too coarse for subtracting 360 to change it, so a wrap that took
    // off one turn at a time would never finish.
    static const Case cases[] = {{kNaN, false},    {kInf, false},
                                 {-kInf, false},   {1.0e30f, true},
                                 {-1.0e30f, true}, {std::numeric_limits<float>::max(), true}};
    for (const RotationEntry& entry : kRotationEntries)
        for (const Case& c : cases)
        {
            Transform t;
            entry.apply(t, c.angle, 0.0f, 0.0f);
            const float recorded = (t.*entry.record).x;
            if (c.finite)
            {
                // Only the range is checked, as the exact remainder of so large a float means
                // little.
                EXPECT_GE(recorded, -360.0f) << entry.name << " " << c.angle;
                EXPECT_LE(recorded, 360.0f) << entry.name << " " << c.angle;
                EXPECT_TRUE(std::isfinite(t.m_RotationQuaternion.w)) << entry.name << " " << c.angle;
            }
            else
            {
                // No finite angle stands for it: the orientation shows the bad input.
                EXPECT_TRUE(std::isnan(recorded)) << entry.name << " " << c.angle;
                // NaN also reaches the quaternion, whose w then compares unequal to 1.
                EXPECT_TRUE(t.IsRotated()) << entry.name << " " << c.angle;
            }
        }
}

// ---- Orientation ------------------------------------------------------------------------------

TEST_F(TransformTest, QuarterYawGivesExactCleanedVectors)
{
    for (const RotationEntry& entry : kRotationEntries)
    {
        Transform t;
        entry.apply(t, 0.0f, 90.0f, 0.0f);
        // Compared exactly on purpose: the sine and cosine of 90 degrees leave tiny residues in
        // floats, and these must have been cleaned to 0 before the getters return.
        EXPECT_EQ(t.GetForwardVector(), glm::vec3(1, 0, 0)) << entry.name;
        EXPECT_EQ(t.GetRightVector(), glm::vec3(0, 0, -1)) << entry.name;
        EXPECT_EQ(t.GetUpVector(), glm::vec3(0, 1, 0)) << entry.name;
        EXPECT_EQ(t.GetBackwardVector(), glm::vec3(-1, 0, 0)) << entry.name;
        EXPECT_EQ(t.GetLeftVector(), glm::vec3(0, 0, 1)) << entry.name;
    }
}

TEST_F(TransformTest, LocalAndWorldSettersGiveTheSameOrientation)
{
    struct Case
    {
        glm::vec3 angles;
        // Written out in full so that the two setters are checked against known values and not
        // only against each other. A quaternion holds half angles: roll 30 gives w = cos(15) =
        // 0.9659258 and z = -sin(15) = -0.2588190.
        glm::quat expected; // (w, x, y, z)
    };
    static const Case cases[] = {
        // Roll is applied negated: +30 turns by -30 degrees about Z.
        {{0, 0, 30}, glm::quat(0.9659258f, 0.0f, 0.0f, -0.2588190f)},
        {{30, 90, -45}, glm::quat(0.7010574f, 0.4304593f, 0.5609855f, 0.0922960f)},
        {{-50, 200, -10}, glm::quat(-0.1930538f, 0.1508975f, 0.8827465f, 0.4008975f)},
        {{90, 0, 0}, glm::quat(0.7071068f, 0.7071068f, 0.0f, 0.0f)},
        {{0, 0, 0}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.angles.x << ", " << c.angles.y << ", " << c.angles.z);
        Transform local;
        local.SetLocalRotation(c.angles.x, c.angles.y, c.angles.z);
        Transform world;
        world.SetWorldRotation(c.angles.x, c.angles.y, c.angles.z);

        // The sign matters as well: yaw 200 has a half angle of 100 degrees, which makes w
        // negative, and it must not be flipped to the equivalent positive form.
        ExpectQuatNear(local.m_RotationQuaternion, c.expected, 2e-6f);
        ExpectQuatNear(world.m_RotationQuaternion, c.expected, 2e-6f);
        ExpectVecNear(local.m_Forward, world.m_Forward, 2e-6f);
        ExpectVecNear(local.m_Right, world.m_Right, 2e-6f);
        ExpectVecNear(local.m_Up, world.m_Up, 2e-6f);

        // Each setter writes only its own record, although both lead to the same orientation.
        EXPECT_EQ(local.m_LocalRotation, c.angles);
        EXPECT_EQ(local.m_WorldRotation, glm::vec3(0));
        EXPECT_EQ(world.m_WorldRotation, c.angles);
        EXPECT_EQ(world.m_LocalRotation, glm::vec3(0));

        // The direction vectors are the rows of the rotation matrix.
        for (const Transform* t : {&local, &world})
        {
            // Index 0 is right, 1 is up and 2 is forward, matching the X, Y and Z axes.
            ExpectVecNear(t->m_Right, glm::vec3(t->m_RotationMatrix[0]), 1e-5f);
            ExpectVecNear(t->m_Up, glm::vec3(t->m_RotationMatrix[1]), 1e-5f);
            ExpectVecNear(t->m_Forward, glm::vec3(t->m_RotationMatrix[2]), 1e-5f);
        }
    }
}

TEST_F(TransformTest, RotationMatrixHasTheKnownRows)
{
    Transform t;
    t.SetWorldRotation(30.0f, 90.0f, -45.0f);
    // The third row is forward: yaw 90 and pitch 30 give (cos 30, -sin 30, 0) = (0.866, -0.5, 0).
    // Roll turns about that row, so it changes only the first two.
    ExpectMatrixNear(t.m_RotationMatrix,
                     {{{0.3535534f, 0.6123724f, -0.7071068f, 0},
                       {0.3535534f, 0.6123724f, 0.7071068f, 0},
                       {0.8660254f, -0.5f, 0, 0},
                       {0, 0, 0, 1}}},
                     2e-6f);
}

TEST_F(TransformTest, WorldRotateTurnsAboutFixedWorldAxes)
{
    // After a quarter yaw the forward vector lies on world X, so a world pitch leaves it alone
    // and tilts up and right instead.
    const glm::vec3 forward(1, 0, 0);
    // Up starts as (0, 1, 0) and tilts by 30 degrees about world X to (0, cos 30, sin 30). Right
    // is (0, 0, -1) after the yaw and becomes (0, sin 30, -cos 30).
    const glm::vec3 up(0, 0.8660254f, 0.5f);
    const glm::vec3 right(0, 0.5f, -0.8660254f);

    Transform twoCalls;
    twoCalls.WorldRotate(0, 90, 0);
    twoCalls.WorldRotate(30, 0, 0);
    // A single call with both angles must equal the two calls above, which means it applies yaw
    // before pitch.
    Transform oneCall;
    oneCall.WorldRotate(30, 90, 0);

    for (const Transform* t : {&twoCalls, &oneCall})
    {
        EXPECT_EQ(t->m_Forward, forward);
        ExpectVecNear(t->m_Up, up, 1e-6f);
        ExpectVecNear(t->m_Right, right, 1e-6f);
        // The record is the sum per axis and says nothing of the order of the calls.
        EXPECT_EQ(t->m_WorldRotation, glm::vec3(30, 90, 0));
        EXPECT_EQ(t->m_LocalRotation, glm::vec3(0));
    }
}

TEST_F(TransformTest, WorldRotateNegatesRollLikeTheSetters)
{
    // On a new transform the world's Z and its own Z are the same axis, so the two methods can be
    // compared directly.
    Transform turned;
    turned.WorldRotateZ(30.0f);
    Transform set;
    set.SetLocalRotation(0.0f, 0.0f, 30.0f);
    ExpectQuatNear(turned.m_RotationQuaternion, set.m_RotationQuaternion, 1e-7f);
    ExpectVecNear(turned.m_Right, set.m_Right, 1e-7f);
}

TEST_F(TransformTest, LocalRotateDropsEarlierWorldRotation)
{
    Transform reference;
    reference.SetLocalRotation(20.0f, 0.0f, 0.0f);

    Transform t;
    t.SetLocalRotation(20.0f, 0.0f, 0.0f);
    t.WorldRotate(0.0f, 45.0f, 0.0f);
    // A turn by zero still rebuilds the orientation, and does so from the local record alone. That
    // brings back the plain pitch of 20 and drops the world yaw.
    t.LocalRotate(0.0f, 0.0f, 0.0f);

    EXPECT_EQ(t.m_RotationQuaternion, reference.m_RotationQuaternion);
    EXPECT_EQ(t.m_Forward, reference.m_Forward);
    // The world record keeps its 45 although the orientation no longer contains it, so after a
    // local turn the two can disagree.
    EXPECT_EQ(t.m_WorldRotation, glm::vec3(0, 45, 0));

    // With no local angles recorded, the same rebuild ends at the identity.
    Transform fresh;
    fresh.WorldRotate(0.0f, 45.0f, 0.0f);
    fresh.LocalRotate(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(fresh.IsRotated());
    EXPECT_EQ(fresh.m_Forward, glm::vec3(0, 0, 1));
}

TEST_F(TransformTest, IsRotatedOnlyChecksForAnExactIdentityW)
{
    struct Case
    {
        const char* name;
        void (*apply)(Transform&);
        bool rotated;
    };
    // Zero angles by any route give w = 1 exactly. The check is on w, not on the angles or the
    // direction vectors, so a full turn counts as rotated although it looks the same.
    static const Case cases[] = {
        {"new", [](Transform&) {}, false},
        {"zero local", [](Transform& t) { t.SetLocalRotation(0, 0, 0); }, false},
        {"zero world", [](Transform& t) { t.SetWorldRotation(0, 0, 0); }, false},
        {"zero world turn", [](Transform& t) { t.WorldRotate(0, 0, 0); }, false},
        {"yaw", [](Transform& t) { t.LocalRotateY(10); }, true},
        // A full turn is the same orientation, but its quaternion has w = -1.
        {"full turn", [](Transform& t) { t.LocalRotateX(360); }, true},
        {"NaN", [](Transform& t) { t.SetLocalRotation(kNaN, 0, 0); }, true},
    };
    for (const Case& c : cases)
    {
        Transform t;
        c.apply(t);
        EXPECT_EQ(t.IsRotated(), c.rotated) << c.name;
    }

    Transform fullTurn;
    fullTurn.LocalRotateX(360.0f);
    // Half of 360 is 180 degrees, and cos 180 = -1.
    EXPECT_FLOAT_EQ(fullTurn.m_RotationQuaternion.w, -1.0f);
}

// ---- Position, scale and the world matrix -----------------------------------------------------

TEST_F(TransformTest, SetterOverloadsStoreTheSameValues)
{
    // Three ways to pass the same scale. The fourth component of the vec4, 7 here, must be
    // ignored.
    static void (*const scaleSetters[])(Transform&) = {
        [](Transform& t) { t.SetScale(glm::vec4(2, 3, 4, 7)); },
        [](Transform& t) { t.SetScale(glm::vec3(2, 3, 4)); },
        [](Transform& t) { t.SetScale(2, 3, 4); },
    };
    for (auto set : scaleSetters)
    {
        Transform t;
        // A different scale beforehand, so that a value left over from it would show.
        t.SetScale(9, 9, 9);
        set(t);
        EXPECT_EQ(t.m_Scale, glm::vec3(2, 3, 4));
        // A tolerance of 0 demands exact values; the setter refreshes the scale matrix at once,
        // without UpdateTransformMatrix.
        ExpectMatrixNear(t.m_ScaleMatrix, {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}}, 0.0f);
    }

    static void (*const positionSetters[])(Transform&) = {
        [](Transform& t) { t.SetPosition(glm::vec3(3, 4, 5)); },
        [](Transform& t) { t.SetPosition(3, 4, 5); },
    };
    for (auto set : positionSetters)
    {
        Transform t;
        set(t);
        EXPECT_EQ(t.GetPosition(), glm::vec3(3, 4, 5));
        // The position matrix keeps the position in its fourth column, not its fourth row.
        ExpectMatrixNear(t.m_PositionMatrix, {{{1, 0, 0, 3}, {0, 1, 0, 4}, {0, 0, 1, 5}, {0, 0, 0, 1}}},
                         0.0f);
    }
}

TEST_F(TransformTest, WorldMatrixOfScaledAndMovedTransform)
{
    Transform t;
    t.SetScale(2, 1, 1);
    t.SetPosition(3, 4, 5);
    t.UpdateTransformMatrix();
    // Scale comes before translation, so the x position stays 3 and does not become 6. Here the
    // position sits in the fourth row, unlike in m_PositionMatrix.
    ExpectMatrixNear(t.m_TransformMatrix, {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}}}, 0.0f);
}

TEST_F(TransformTest, WorldMatrixOfRotatedTransformHasTheKnownRows)
{
    Transform t;
    t.SetScale(1, 2, 3);
    t.SetWorldRotation(30.0f, 90.0f, -45.0f);
    t.SetPosition(-4, 5, 6);
    t.UpdateTransformMatrix();
    // Each of the first three rows is the rotation row times that axis's scale: the second is
    // doubled, 0.35355 to 0.70711, and the third tripled, 0.86603 to 2.59808. The position row is
    // neither scaled nor rotated.
    ExpectMatrixNear(t.m_TransformMatrix,
                     {{{0.35355f, 0.61237f, -0.70711f, 0},
                       {0.70711f, 1.22474f, 1.41421f, 0},
                       {2.59808f, -1.5f, 0, 0},
                       {-4, 5, 6, 1}}},
                     1e-5f);
}

TEST_F(TransformTest, WorldMatrixMatchesScaleRotateAboutOriginTranslate)
{
    struct Case
    {
        glm::vec3 scale;
        glm::vec3 angles;
        glm::vec3 position;
        glm::vec3 origin;
    };
    // The cases add one difficulty at a time: identity, uneven scale with rotation, a negative
    // scale that mirrors Y, and last a rotation origin away from zero.
    static const Case cases[] = {
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 2, 3}, {30, 90, -45}, {-4, 5, 6}, {0, 0, 0}},
        {{0.5f, -1, 4}, {-50, 200, 10}, {100, -20, 0.25f}, {0, 0, 0}},
        {{2, 2, 2}, {10, 20, 30}, {1, 2, 3}, {-3, 0.5f, 7}},
    };
    for (const Case& c : cases)
    {
        Transform t;
        t.SetScale(c.scale);
        t.SetLocalRotation(c.angles.x, c.angles.y, c.angles.z);
        t.SetPosition(c.position);
        // Assigned directly, which marks nothing dirty; the setters above have already done so,
        // and without them the update would skip the rebuild.
        t.m_RotationOrigin = c.origin;
        t.UpdateTransformMatrix();

        // Read from right to left: scale, move the origin to zero, rotate, then move back and add
        // the position. Scale comes first, so the origin is a point in scaled coordinates.
        const glm::mat4 expected =
            glm::translate(glm::mat4(1.0f), c.position + c.origin) * glm::mat4_cast(t.m_RotationQuaternion) *
            glm::translate(glm::mat4(1.0f), -c.origin) * glm::scale(glm::mat4(1.0f), c.scale);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(t.m_TransformMatrix[r][col], expected[r][col], 1e-5f)
                    << "angles " << c.angles.x << ", " << c.angles.y << ", " << c.angles.z << " row " << r
                    << " column " << col;
    }
}

TEST_F(TransformTest, EveryMutatorMarksDirtyAndOnlyTheNextUpdateRebuilds)
{
    struct Case
    {
        const char* name;
        void (*apply)(Transform&);
    };
    // CopyRotation takes an identity onto an identity here, so a call must mark the transform
    // dirty even when the orientation stays the same.
    static const Case cases[] = {
        {"SetPosition", [](Transform& t) { t.SetPosition(1, 2, 3); }},
        {"SetScale", [](Transform& t) { t.SetScale(2, 2, 2); }},
        {"SetLocalRotation", [](Transform& t) { t.SetLocalRotation(0, 10, 0); }},
        {"SetWorldRotation", [](Transform& t) { t.SetWorldRotation(0, 10, 0); }},
        {"LocalRotate", [](Transform& t) { t.LocalRotate(0, 10, 0); }},
        {"WorldRotate", [](Transform& t) { t.WorldRotate(0, 10, 0); }},
        {"CopyRotation", [](Transform& t) { t.CopyRotation(Transform()); }},
    };
    for (const Case& c : cases)
    {
        Transform t;
        // A new transform starts clean with its matrix already valid, so the flag seen below comes
        // from the call under test.
        EXPECT_FALSE(t.m_IsDirty) << c.name;
        c.apply(t);
        EXPECT_TRUE(t.m_IsDirty) << c.name;
        t.UpdateTransformMatrix();
        EXPECT_FALSE(t.m_IsDirty) << c.name;

        // A marker in the matrix survives a second update: nothing was rebuilt.
        t.m_TransformMatrix[0][3] = 42.0f;
        t.UpdateTransformMatrix();
        // A rebuild would write 0 there, since the fourth entry of the first row is 0 in any world
        // matrix built from scale, rotation and position.
        EXPECT_EQ(t.m_TransformMatrix[0][3], 42.0f) << c.name;
    }
}

TEST_F(TransformTest, CopyRotationTakesOrientationOnly)
{
    Transform source;
    // A local and a world rotation together, so both angle records are nonzero and a forgotten one
    // would show.
    source.SetLocalRotation(10.0f, 20.0f, 30.0f);
    source.WorldRotate(0.0f, 45.0f, 0.0f);
    source.SetPosition(7, 8, 9);
    source.SetScale(5, 5, 5);

    Transform target;
    target.SetPosition(1, 2, 3);
    target.SetScale(2, 3, 4);
    // Clears the dirty flag, so that finding it set afterwards proves CopyRotation set it.
    target.UpdateTransformMatrix();
    const Transform before = target;

    target.CopyRotation(source);

    EXPECT_TRUE(target.m_IsDirty);
    EXPECT_EQ(target.m_Position, before.m_Position);
    EXPECT_EQ(target.m_PositionMatrix, before.m_PositionMatrix);
    EXPECT_EQ(target.m_Scale, before.m_Scale);
    EXPECT_EQ(target.m_ScaleMatrix, before.m_ScaleMatrix);
    // The world matrix is left stale: the copied rotation shows up in it only after the next
    // UpdateTransformMatrix.
    EXPECT_EQ(target.m_TransformMatrix, before.m_TransformMatrix);

    // Quaternion, matrix, both angle records and the direction vectors must move together, or a
    // later turn would start from angles that do not fit the orientation. They are compared
    // exactly because they are copied, not computed again.
    EXPECT_EQ(target.m_RotationQuaternion, source.m_RotationQuaternion);
    EXPECT_EQ(target.m_RotationMatrix, source.m_RotationMatrix);
    EXPECT_EQ(target.m_LocalRotation, source.m_LocalRotation);
    EXPECT_EQ(target.m_WorldRotation, source.m_WorldRotation);
    EXPECT_EQ(target.m_Forward, source.m_Forward);
    EXPECT_EQ(target.m_Right, source.m_Right);
    EXPECT_EQ(target.m_Up, source.m_Up);
}

// ---- WorldRotate console line -----------------------------------------------------------------

TEST_F(TransformTest, WorldRotateWritesTheDeltasAsPassed)
{
    struct Case
    {
        void (*apply)(Transform&);
        const char* line;
    };
    // The angles appear as the caller gave them: -370 is not wrapped, and roll is not negated.
    // Numbers use the default stream format of six significant digits, so 1.0e6 prints as 1e+06
    // and negative zero keeps its sign.
    static const Case cases[] = {
        {[](Transform& t) { t.WorldRotate(0, 45, 0); }, "WorldRotate: 0, 45, 0\n"},
        {[](Transform& t) { t.WorldRotate(1.5f, -370, 0.1f); }, "WorldRotate: 1.5, -370, 0.1\n"},
        {[](Transform& t) { t.WorldRotate(1.0e6f, 0.333333343f, -0.0f); },
         "WorldRotate: 1e+06, 0.333333, -0\n"},
        {[](Transform& t) { t.WorldRotateX(5); }, "WorldRotate: 5, 0, 0\n"},
        {[](Transform& t) { t.WorldRotateY(5); }, "WorldRotate: 0, 5, 0\n"},
        {[](Transform& t) { t.WorldRotateZ(5); }, "WorldRotate: 0, 0, 5\n"},
    };
    for (const Case& c : cases)
    {
        Transform t;
        c.apply(t);
        // Compares the whole captured text, so a second line from the one-axis methods, or text
        // left from an earlier case, would fail.
        EXPECT_EQ(Console::TakeOut(), c.line);
    }

    // Local turns and the setters write nothing; only the WorldRotate family does.
    Transform quiet;
    quiet.LocalRotate(10, 20, 30);
    quiet.SetWorldRotation(10, 20, 30);
    EXPECT_EQ(Console::TakeOut(), "");
}

// ---- Euler angles from a matrix ---------------------------------------------------------------

TEST(TransformEulerAnglesTest, RecoversSetterAnglesWithRollAsStored)
{
    struct Case
    {
        glm::vec3 angles;
        // Differs from the input in two ways: roll comes back with the opposite sign, and yaw lies
        // within plus or minus 180, so 200 returns as -160. To pass the result to a setter again,
        // negate the roll.
        glm::vec3 recovered;
    };
    static const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{10, 20, 30}, {10, 20, -30}},       {{-50, 200, 10}, {-50, -160, -10}},
        {{45, -90, 0}, {45, -90, 0}}, {{-80, 135, -120}, {-80, 135, 120}},
    };
    for (const Case& c : cases)
    {
        Transform t;
        t.SetLocalRotation(c.angles.x, c.angles.y, c.angles.z);
        SCOPED_TRACE(::testing::Message() << c.angles.x << ", " << c.angles.y << ", " << c.angles.z);
        // The tolerance is in degrees; it covers float rounding on the way through sine, cosine
        // and back.
        ExpectVecNear(EulerAnglesFromMatrix(t.m_RotationMatrix), c.recovered, 2e-3f);
    }
}

TEST(TransformEulerAnglesTest, PitchNearQuarterTurnPutsEverythingInYaw)
{
    // The cosine of 30 degrees; its sine is 0.5.
    const float c30 = 0.8660254f;
    struct Case
    {
        const char* name;
        glm::mat4 matrix;
        glm::vec3 expected;
        float tolerance;
    };
    // Builds a rotation matrix from its right, up and forward rows. Starting from the identity
    // leaves the fourth row and column as a pure rotation needs them.
    auto rows = [](glm::vec3 r0, glm::vec3 r1, glm::vec3 r2)
    {
        glm::mat4 m(1.0f);
        m[0] = glm::vec4(r0, 0);
        m[1] = glm::vec4(r1, 0);
        m[2] = glm::vec4(r2, 0);
        return m;
    };
    // Pitch comes from the y of the forward row, which is minus its sine: -1 gives 90, and
    // -0.99995 gives about 89.43. The yaw of 30 is then read from the other rows, as forward has
    // no usable horizontal part left.
    const Case cases[] = {
        {"pitch +90, yaw 30", rows({c30, 0, -0.5f}, {0.5f, 0, c30}, {0, -1, 0}), {90, 30, 0}, 1e-4f},
        // Rounding just past -1 must not reach asin.
        {"pitch beyond -90", rows({1, 0, 0}, {0, 0, -1}, {0, 1.0000001f, 0}), {-90, 0, 0}, 0.0f},
        {"pitch 89.43", rows({1, 0, 0}, {0, 0.01f, -1}, {0, -0.99995f, 0.01f}), {89.4270f, 0, 0}, 1e-3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const glm::vec3 angles = EulerAnglesFromMatrix(c.matrix);
        ExpectVecNear(angles, c.expected, c.tolerance);
        // Exactly 0, not merely near it: in this branch roll is set, not computed.
        EXPECT_EQ(angles.z, 0.0f);
    }

    // With the nose straight down, roll turns about the vertical like yaw: a roll of 20 (applied
    // as -20) adds 20 to the yaw of 30. Asin is steep near 1, hence the loose pitch tolerance.
    struct SetterCase
    {
        glm::vec3 angles;
        glm::vec3 expected;
        // One tolerance per angle; the 0 for roll demands an exact match.
        glm::vec3 tolerance;
    };
    // In the last case the pitch is half a degree short of vertical, yet yaw and roll are still
    // merged into 30 + 20 = 50. Roll's axis is then not quite vertical, so the yaw gets a wider
    // tolerance of 0.1.
    static const SetterCase setterCases[] = {
        {{90, 30, 0}, {90, 30, 0}, {0.05f, 1e-3f, 0}},
        {{90, 30, 20}, {90, 50, 0}, {0.05f, 1e-3f, 0}},
        {{89.5f, 30, 20}, {89.5f, 50, 0}, {1e-2f, 0.1f, 0}},
    };
    for (const SetterCase& c : setterCases)
    {
        Transform t;
        t.SetLocalRotation(c.angles.x, c.angles.y, c.angles.z);
        const glm::vec3 angles = EulerAnglesFromMatrix(t.m_RotationMatrix);
        SCOPED_TRACE(::testing::Message() << c.angles.x << ", " << c.angles.y << ", " << c.angles.z);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(angles[i], c.expected[i], c.tolerance[i]) << "component " << i;
    }
}

// ---- Text dump --------------------------------------------------------------------------------

#define TITLE "\n\n==============> TRANSFORM <==============\n\n"
// No blank line stands before it, so a section that is printed has to end with its own line break.
#define CLOSING "=========================================\n"
// An identity matrix at two decimals. Being a macro, it joins the neighbouring string literals at
// compile time.
#define IDENTITY_2 "1.00 0.00 0.00 0.00\n0.00 1.00 0.00 0.00\n0.00 0.00 1.00 0.00\n0.00 0.00 0.00 1.00\n"

TEST(TransformDumpTest, NewTransformFullDump)
{
    // Spelled out in full because the exact text is the contract: position, rotation, scale, then
    // world matrix, with five decimals in the rotation section and two elsewhere. The quaternion
    // is printed as x, y, z, w, so the identity ends in 1.
    const std::string expected = TITLE "(=== World Space Position ===)\n"
                                       "Position: (0.00, 0.00, 0.00)\n"
                                       "Position Matrix: \n" IDENTITY_2 "\n"
                                       "(=== Local Space Rotation ===)\n"
                                       "# Left Hand System and YXZ order. #\n"
                                       "World Rotation in degrees: (0.00000, 0.00000, 0.00000)\n"
                                       "Local Rotation in degrees: (0.00000, 0.00000, 0.00000)\n"
                                       "Forward Vector: (0.00000, 0.00000, 1.00000)\n"
                                       "Right Vector: (1.00000, 0.00000, 0.00000)\n"
                                       "Up Vector: (0.00000, 1.00000, 0.00000)\n"
                                       "Rotation Quaternion: (0.00000, 0.00000, 0.00000, 1.00000)\n"
                                       "Rotation Matrix: \n"
                                       "1.00000 0.00000 0.00000 0.00000\n"
                                       "0.00000 1.00000 0.00000 0.00000\n"
                                       "0.00000 0.00000 1.00000 0.00000\n"
                                       "0.00000 0.00000 0.00000 1.00000\n"
                                       "\n"
                                       "(=== Scale ===)\n"
                                       "Scale: (1.00, 1.00, 1.00)\n"
                                       "Scale Matrix: \n" IDENTITY_2 "\n"
                                       "(=== Transform ===)\n"
                                       "Transform Matrix: \n" IDENTITY_2 CLOSING;
    const Transform t;
    EXPECT_EQ(t.ToString(true, true, true, true, true, true), expected);

    // The stream operator must give the same text as ToString with all six switches on.
    std::ostringstream stream;
    stream << t;
    EXPECT_EQ(stream.str(), expected);
}

TEST(TransformDumpTest, SwitchesSelectSections)
{
    struct Case
    {
        const char* name;
        void (*setup)(Transform&);
        // In the order of ToString's parameters. The last two only add lines inside sections that
        // are switched on, so alone they print nothing.
        std::array<bool, 6> switches; // position, rotation, scale, world matrix, matrices, quaternion
        const char* expected;
    };
    // The sections are chosen independently, and the change to five decimals for rotation must not
    // leak into the scale section after it. A value of -0.001 rounds to -0.00 and keeps its sign.
    static const Case cases[] = {
        {"all off", [](Transform&) {}, {false, false, false, false, false, false}, TITLE CLOSING},
        {"matrices and quaternion alone add nothing",
         [](Transform&) {},
         {false, false, false, false, true, true},
         TITLE CLOSING},
        {"position only",
         [](Transform&) {},
         {true, false, false, false, false, false},
         TITLE "(=== World Space Position ===)\nPosition: (0.00, 0.00, 0.00)\n\n" CLOSING},
        {"position matrix holds the position in its fourth column",
         [](Transform& t) { t.SetPosition(1, 2, 3); },
         {true, false, false, false, true, false},
         TITLE
         "(=== World Space Position ===)\nPosition: (1.00, 2.00, 3.00)\nPosition Matrix: \n"
         "1.00 0.00 0.00 1.00\n0.00 1.00 0.00 2.00\n0.00 0.00 1.00 3.00\n0.00 0.00 0.00 1.00\n\n" CLOSING},
        {"negative zero keeps its sign",
         [](Transform& t) { t.SetPosition(-0.0f, -0.001f, 0.0f); },
         {true, false, false, false, false, false},
         TITLE "(=== World Space Position ===)\nPosition: (-0.00, -0.00, 0.00)\n\n" CLOSING},
        {"rotation at 5 digits, then scale back at 2",
         [](Transform& t) { t.SetWorldRotation(0, 0, 30); },
         {false, true, true, false, false, false},
         TITLE "(=== Local Space Rotation ===)\n"
               "# Left Hand System and YXZ order. #\n"
               "World Rotation in degrees: (0.00000, 0.00000, 30.00000)\n"
               "Local Rotation in degrees: (0.00000, 0.00000, 0.00000)\n"
               "Forward Vector: (0.00000, 0.00000, 1.00000)\n"
               "Right Vector: (0.86603, -0.50000, 0.00000)\n"
               "Up Vector: (0.50000, 0.86603, 0.00000)\n"
               "\n"
               "(=== Scale ===)\nScale: (1.00, 1.00, 1.00)\n\n" CLOSING},
        {"world matrix block ignores the matrices switch",
         [](Transform&) {},
         {false, false, false, true, false, false},
         TITLE "(=== Transform ===)\nTransform Matrix: \n" IDENTITY_2 CLOSING},
        {"stale world matrix beside the new position",
         [](Transform& t)
         {
             t.SetPosition(3, 4, 5);
             t.UpdateTransformMatrix();
             // Moves the transform again without an update. The dump does not rebuild anything, so
             // it shows the new position 7, 8, 9 beside a matrix that still holds 3, 4, 5.
             t.SetPosition(7, 8, 9);
         },
         {true, false, false, true, false, false},
         TITLE
         "(=== World Space Position ===)\nPosition: (7.00, 8.00, 9.00)\n\n"
         "(=== Transform ===)\nTransform Matrix: \n"
         "1.00 0.00 0.00 0.00\n0.00 1.00 0.00 0.00\n0.00 0.00 1.00 0.00\n3.00 4.00 5.00 1.00\n" CLOSING},
    };
    for (const Case& c : cases)
    {
        // A new transform for each case, so no setup carries over into the next.
        Transform t;
        c.setup(t);
        const auto& s = c.switches;
        EXPECT_EQ(t.ToString(s[0], s[1], s[2], s[3], s[4], s[5]), c.expected) << c.name;
    }
}
} // namespace
