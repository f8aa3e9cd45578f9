/*
 * Keeps a position, an orientation quaternion and a scale, and derives matrices and direction
 * vectors from them. A setter stores its value, refreshes the matrix for that part and raises
 * m_IsDirty; UpdateTransformMatrix later folds everything into the world matrix once, however many
 * setters ran. The rotation setters all end in the quaternion, which is the orientation that
 * counts, while the angle records only serve accumulation and the dump. Code that writes a public
 * field directly, such as m_RotationOrigin, has to raise m_IsDirty itself.
 */
#include "Core/Transform.h"

#include "Core/Console.h"
#include "Core/Log.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>

namespace
{
constexpr float kFullTurn = 360.0f;
// Below this magnitude the subtraction loop runs at most 64 times and every step is exact.
constexpr float kLoopLimit = kFullTurn * 64.0f;

constexpr float EPSILON = 0.00001f;
constexpr float ONE_EPSILON = 0.99999f;
constexpr float MINUS_ONE_EPSILON = -0.99999f;

const glm::vec3 kUnitX(1.0f, 0.0f, 0.0f);
const glm::vec3 kUnitY(0.0f, 1.0f, 0.0f);
const glm::vec3 kUnitZ(0.0f, 0.0f, 1.0f);

// Brings an angle into [-360, 360] without normalising it further: 360 stays 360, 720 gives 360.
float WrapAngle(float angle)
{
    if (std::fabs(angle) > kLoopLimit)
    {
        // The loop would crawl (or stall, or never end for an infinity) here. fmod is exact, so
        // it gives what an exact loop would; an infinite angle has no orientation and gives NaN.
        if (std::isinf(angle))
            return std::numeric_limits<float>::quiet_NaN();
        const float rest = std::fmod(angle, kFullTurn);
        // A whole number of turns leaves 0 here, but the loops below would stop at a full turn, so
        // 36000 gives 360 and -36000 gives -360.
        if (rest == 0.0f)
            return angle > 0.0f ? kFullTurn : -kFullTurn;
        return rest;
    }
    // The strict comparisons let exactly 360 stay: 725 goes to 365 and then to 5. NaN fails both
    // tests and comes back unchanged.
    while (angle > kFullTurn)
        angle -= kFullTurn;
    while (angle < -kFullTurn)
        angle += kFullTurn;
    return angle;
}

glm::vec3 WrapAngles(const glm::vec3& angles)
{
    return glm::vec3(WrapAngle(angles.x), WrapAngle(angles.y), WrapAngle(angles.z));
}

// Snaps the rounding noise of rotated unit axes to exact 0, 1 and -1.
void cleanValue(float& value)
{
    // A value of 0.000004 becomes 0 and 0.999995 becomes 1, while 0.5 stays as it is. NaN fails
    // all three tests and is kept.
    if (std::fabs(value) < EPSILON)
        value = 0.0f;
    else if (value > ONE_EPSILON)
        value = 1.0f;
    else if (value < MINUS_ONE_EPSILON)
        value = -1.0f;
}

// The axis is normalised first: rotated unit axes drift slightly off unit length.
glm::quat RotationAboutAxis(const glm::vec3& axis, float radians)
{
    return glm::angleAxis(radians, glm::normalize(axis));
}

void CopyDirectionRows(const glm::mat4& rotation, glm::vec3& right, glm::vec3& up, glm::vec3& forward)
{
    // glm's first index picks a column, and column 0 of a rotation is the turned X axis. The same
    // three values are row 0 in this class's row-vector reading.
    right = glm::vec3(rotation[0]);
    up = glm::vec3(rotation[1]);
    forward = glm::vec3(rotation[2]);
}

void WriteTriple(std::ostream& oss, const char* label, const glm::vec3& v)
{
    oss << label << '(' << v.x << ", " << v.y << ", " << v.z << ")\n";
}

void WriteRows(std::ostream& oss, const glm::mat4& m)
{
    // Each glm column is printed as one line, so the world matrix shows its translation in the
    // last line.
    for (int row = 0; row < 4; ++row)
        oss << m[row][0] << ' ' << m[row][1] << ' ' << m[row][2] << ' ' << m[row][3] << '\n';
}
} // namespace

void Transform::SetPosition(const glm::vec3& position)
{
    m_Position = position;
    UpdatePositionMatrix();
}

void Transform::SetPosition(float x, float y, float z)
{
    SetPosition(glm::vec3(x, y, z));
}

void Transform::SetScale(const glm::vec4& scale)
{
    SetScale(glm::vec3(scale));
}

void Transform::SetScale(const glm::vec3& scale)
{
    m_Scale = scale;
    UpdateScaleMatrix();
}

void Transform::SetScale(float x, float y, float z)
{
    SetScale(glm::vec3(x, y, z));
}

void Transform::SetLocalRotation(float x, float y, float z)
{
    x = WrapAngle(x);
    y = WrapAngle(y);
    z = WrapAngle(z);
    // The record keeps the roll with the caller's sign; only the value used below is negated.
    // LocalRotate adds to the record and passes it back in, so storing the negated roll would flip
    // it on each call.
    m_LocalRotation = glm::vec3(x, y, z);
    z = NegateRoll(z);

    // Yaw about Y, then pitch about the yawed X axis, then roll about the twice-turned Z axis.
    glm::quat q = glm::angleAxis(glm::radians(y), kUnitY);
    // Turning about the already yawed X axis from the left equals yaw * pitch, and the roll step
    // extends this to yaw * pitch * roll, the product SetWorldRotation writes directly. As an
    // example, angles (0, 90, 0) turn forward from +Z to +X.
    q = RotationAboutAxis(q * kUnitX, glm::radians(x)) * q;
    q = RotationAboutAxis(q * kUnitZ, glm::radians(z)) * q;
    m_RotationQuaternion = q;

    // The matrix has to be rebuilt first because the direction vectors are copied out of it.
    // Snapping then changes only the vectors; the matrix keeps its rounding noise.
    UpdateRotationMatrix();
    CopyDirectionRows(m_RotationMatrix, m_Right, m_Up, m_Forward);
    CleanDirectionVectors();
}

void Transform::SetWorldRotation(float x, float y, float z)
{
    m_WorldRotation = WrapAngles(glm::vec3(x, y, z));
    const float pitch = glm::radians(m_WorldRotation.x);
    const float yaw = glm::radians(m_WorldRotation.y);
    const float roll = glm::radians(NegateRoll(m_WorldRotation.z));

    const glm::quat q =
        glm::angleAxis(yaw, kUnitY) * glm::angleAxis(pitch, kUnitX) * glm::angleAxis(roll, kUnitZ);
    m_RotationQuaternion = q;
    // The vectors come straight from the quaternion here, so they do not depend on the matrix,
    // which is rebuilt last.
    m_Forward = q * kUnitZ;
    m_Right = q * kUnitX;
    m_Up = q * kUnitY;

    CleanDirectionVectors();
    UpdateRotationMatrix();
}

void Transform::LocalRotate(float dx, float dy, float dz)
{
    // Both the step and the sum are wrapped: a record of 350 plus a step of 20 gives 370, stored
    // as 10.
    m_LocalRotation = WrapAngles(m_LocalRotation + WrapAngles(glm::vec3(dx, dy, dz)));
    SetLocalRotation(m_LocalRotation.x, m_LocalRotation.y, m_LocalRotation.z);
}

void Transform::WorldRotate(float dx, float dy, float dz)
{
    // The level is tested first so that no text is built on each rotation when debug output is
    // off.
    if (Log::IsEnabled(LogLevel::Debug))
    {
        std::ostringstream line;
        line << "WorldRotate: " << dx << ", " << dy << ", " << dz << '\n';
        Console::Out(line.str());
    }

    const glm::vec3 delta = WrapAngles(glm::vec3(dx, dy, dz));
    // This is a plain sum of the angles asked for. The orientation is not rebuilt from it, since
    // turns about different axes do not add up that way.
    m_WorldRotation = WrapAngles(m_WorldRotation + delta);

    // Fixed world axes, applied Y, then X, then Z, after the current orientation.
    const glm::quat aboutY = glm::angleAxis(glm::radians(delta.y), kUnitY);
    const glm::quat aboutX = glm::angleAxis(glm::radians(delta.x), kUnitX);
    const glm::quat aboutZ = glm::angleAxis(glm::radians(NegateRoll(delta.z)), kUnitZ);
    // In a quaternion product the right factor acts first, which gives the order Y, X, Z.
    const glm::quat d = aboutZ * (aboutX * aboutY);

    const glm::quat vCachedRotationOld = m_RotationQuaternion;
    // The step stands on the left so that it turns about the world axes; on the right it would
    // turn about the object's own axes.
    m_RotationQuaternion = d * vCachedRotationOld;

    UpdateRotationMatrix();
    CopyDirectionRows(m_RotationMatrix, m_Right, m_Up, m_Forward);
    CleanDirectionVectors();
}

void Transform::CopyRotation(const Transform& other)
{
    // The derived matrix and vectors are copied along with the quaternion, so nothing needs
    // recomputing except the world matrix, which the flag requests.
    m_RotationMatrix = other.m_RotationMatrix;
    m_RotationQuaternion = other.m_RotationQuaternion;
    m_LocalRotation = other.m_LocalRotation;
    m_WorldRotation = other.m_WorldRotation;
    m_Forward = other.m_Forward;
    m_Right = other.m_Right;
    m_Up = other.m_Up;
    m_IsDirty = true;
}

void Transform::SetRotation(const glm::quat& rotation)
{
    // The quaternion is taken as given and must have unit length, because the cast to a matrix
    // yields a pure rotation only then.
    m_RotationQuaternion = rotation;
    UpdateRotationMatrix();
    CopyDirectionRows(m_RotationMatrix, m_Right, m_Up, m_Forward);
    CleanDirectionVectors();
}

glm::mat4 Transform::LocalMatrix() const
{
    // The formula has to stay the same as in UpdateTransformMatrix. This one reads the current
    // values whatever the flag says and leaves the flag alone.
    const glm::mat3 r = glm::mat3_cast(m_RotationQuaternion);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(r[0] * m_Scale.x, 0.0f);
    m[1] = glm::vec4(r[1] * m_Scale.y, 0.0f);
    m[2] = glm::vec4(r[2] * m_Scale.z, 0.0f);
    // The translation keeps the pivot in place: with position 0, origin (1, 0, 0) and a yaw of 90
    // degrees, r * origin is (0, 0, -1), so the translation is (1, 0, 1) and the point (1, 0, 0)
    // maps to itself.
    m[3] = glm::vec4((m_Position + m_RotationOrigin) - r * m_RotationOrigin, 1.0f);
    return m;
}

void Transform::UpdateTransformMatrix()
{
    if (!m_IsDirty)
        return;

    // translate(T + O) * mat4_cast(q) * translate(-O) * scale(S), written out column by column:
    // same values, without four temporary matrices and three full products per entity and frame.
    const glm::mat3 r = glm::mat3_cast(m_RotationQuaternion);
    const glm::vec3& origin = m_RotationOrigin;
    // Scaling each rotation column by its own factor means scale acts before rotation, along the
    // object's own axes. The pivot is therefore measured in already scaled units.
    m_TransformMatrix[0] = glm::vec4(r[0] * m_Scale.x, 0.0f);
    m_TransformMatrix[1] = glm::vec4(r[1] * m_Scale.y, 0.0f);
    m_TransformMatrix[2] = glm::vec4(r[2] * m_Scale.z, 0.0f);
    m_TransformMatrix[3] = glm::vec4((m_Position + origin) - r * origin, 1.0f);
    // Lowering the flag does not lower the owning entity's mark; DirtyFlag only ever raises that.
    m_IsDirty = false;
}

void Transform::UpdatePositionMatrix()
{
    // Only these three cells change; the others keep the identity they were initialised with.
    m_PositionMatrix[0][3] = m_Position.x;
    m_PositionMatrix[1][3] = m_Position.y;
    m_PositionMatrix[2][3] = m_Position.z;
    m_IsDirty = true;
}

void Transform::UpdateRotationMatrix()
{
    const glm::mat4 rotMat = glm::mat4_cast(m_RotationQuaternion);
    m_RotationMatrix = rotMat;
    m_IsDirty = true;
}

void Transform::UpdateScaleMatrix()
{
    m_ScaleMatrix = glm::mat4(1.0f);
    m_ScaleMatrix[0][0] = m_Scale.x;
    m_ScaleMatrix[1][1] = m_Scale.y;
    m_ScaleMatrix[2][2] = m_Scale.z;
    m_IsDirty = true;
}

void Transform::CleanDirectionVectors()
{
    for (glm::vec3* vector : {&m_Forward, &m_Right, &m_Up})
        for (int i = 0; i < 3; ++i)
            cleanValue((*vector)[i]);
}

std::string Transform::ToString(bool position, bool rotation, bool scale, bool worldMatrix, bool matrices,
                                bool quaternion) const
{
    std::ostringstream oss;
    oss << std::fixed << std::setprecision(2);
    oss << "\n\n==============> TRANSFORM <==============\n\n";

    if (position)
    {
        oss << "(=== World Space Position ===)\n";
        WriteTriple(oss, "Position: ", m_Position);
        if (matrices)
        {
            oss << "Position Matrix: \n";
            WriteRows(oss, m_PositionMatrix);
        }
        oss << '\n';
    }

    if (rotation)
    {
        oss << "(=== Local Space Rotation ===)\n";
        // Angles and unit vectors get five decimals; the section sets the precision back to two at
        // its end for those that follow.
        oss << std::setprecision(5);
        oss << "# Left Hand System and YXZ order. #\n";
        WriteTriple(oss, "World Rotation in degrees: ", m_WorldRotation);
        WriteTriple(oss, "Local Rotation in degrees: ", m_LocalRotation);
        WriteTriple(oss, "Forward Vector: ", m_Forward);
        WriteTriple(oss, "Right Vector: ", m_Right);
        WriteTriple(oss, "Up Vector: ", m_Up);
        if (quaternion)
        {
            const glm::quat& q = m_RotationQuaternion;
            oss << "Rotation Quaternion: (" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")\n";
        }
        if (matrices)
        {
            oss << "Rotation Matrix: \n";
            WriteRows(oss, m_RotationMatrix);
        }
        oss << std::setprecision(2) << '\n';
    }

    if (scale)
    {
        oss << "(=== Scale ===)\n";
        WriteTriple(oss, "Scale: ", m_Scale);
        if (matrices)
        {
            oss << "Scale Matrix: \n";
            WriteRows(oss, m_ScaleMatrix);
        }
        oss << '\n';
    }

    if (worldMatrix)
    {
        oss << "(=== Transform ===)\n";
        oss << "Transform Matrix: \n";
        // The matrix is printed as last rebuilt, so after a setter it shows the old values until
        // UpdateTransformMatrix has run.
        WriteRows(oss, m_TransformMatrix);
    }

    oss << "=========================================\n";
    return oss.str();
}

std::ostream& operator<<(std::ostream& stream, const Transform& transform)
{
    return stream << transform.ToString(true, true, true, true, true, true);
}

glm::vec3 EulerAnglesFromMatrix(const glm::mat4& matrix)
{
    const glm::mat4 mat = matrix;
    glm::vec3 angles(0.0f);

    // Row 2 is the forward vector, whose y is minus the sine of the pitch: a pitch of 30 degrees
    // stores -0.5, so s is 0.5. This needs a matrix without scale.
    const float s = -mat[2][1];
    // Rounding can push s just past +-1, where asin has no value.
    if (s <= -1.0f)
        angles.x = -90.0f;
    else if (s >= 1.0f)
        angles.x = 90.0f;
    else
        angles.x = glm::degrees(std::asin(s));

    // The limit corresponds to about 89.2 degrees. Pitch keeps the value found above; only the
    // split between yaw and roll changes.
    if (std::fabs(s) > 0.9999f)
    {
        // Pitch near +-90 degrees: yaw and roll turn about the same axis, so all of it goes to yaw.
        angles.y = glm::degrees(std::atan2(-mat[0][2], mat[0][0]));
        angles.z = 0.0f;
    }
    else
    {
        // Both arguments of each atan2 carry the cosine of the pitch as a factor. It is positive
        // in this branch, so it cancels and the quadrant stays right.
        angles.y = glm::degrees(std::atan2(mat[2][0], mat[2][2]));
        angles.z = glm::degrees(std::atan2(mat[0][1], mat[1][1]));
    }
    return WrapAngles(angles);
}
