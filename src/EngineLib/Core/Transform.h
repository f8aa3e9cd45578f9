#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iosfwd>
#include <string>

// Whether a transform's world matrix needs rebuilding; reads and assigns as a bool. The transform
// an entity owns also raises a mark in the entity whenever it becomes dirty, so the per-frame pass
// over every entity skips the unmarked ones without reading their transforms: in a large world,
// reading one flag in each of them was most of that pass's time. The pass lowers the mark, so a
// mark may outlive the flag (the pass then reads a clean transform), but the flag is never set
// while the mark is down. A copy of the flag takes its value, never the mark.
class DirtyFlag
{
public:
    DirtyFlag() = default;
    DirtyFlag(const DirtyFlag& other) : m_Value(other.m_Value) {}
    DirtyFlag& operator=(const DirtyFlag& other) { return *this = other.m_Value; }
    DirtyFlag& operator=(bool dirty)
    {
        m_Value = dirty;
        if (dirty && m_Mark != nullptr)
            *m_Mark = true;
        return *this;
    }
    operator bool() const { return m_Value; }

private:
    friend struct Entity;

    // The mark to raise from now on (null for none); raised at once if the flag is set.
    void MarkInto(bool* mark)
    {
        m_Mark = mark;
        *this = m_Value;
    }

    bool* m_Mark = nullptr;
    bool m_Value = false;
};

// Position, orientation and scale of an object, plus the matrices and direction vectors derived
// from them. Left-handed (+X right, +Y up, +Z forward); Euler angles are in degrees and applied
// yaw about Y, then pitch about X, then roll about Z. Matrices hold the bytes of row-vector
// matrices: m[r][c] is row r, column c, and the world matrix keeps its translation in m[3].
//
// Fields are public because the renderer keeps the address of m_TransformMatrix and the
// collision and camera code read the vectors directly. Render items point into the object, so a
// Transform must not move while its entity is drawn.
class Transform
{
public:
    const glm::vec3& GetPosition() const { return m_Position; }
    glm::vec3 GetForwardVector() const { return m_Forward; }
    glm::vec3 GetBackwardVector() const { return -m_Forward; }
    glm::vec3 GetRightVector() const { return m_Right; }
    glm::vec3 GetLeftVector() const { return -m_Right; }
    glm::vec3 GetUpVector() const { return m_Up; }
    // False only while the quaternion's w is exactly 1; a NaN orientation counts as rotated.
    bool IsRotated() const { return !(m_RotationQuaternion.w == 1.0f); }

    void SetPosition(const glm::vec3& position);
    void SetPosition(float x, float y, float z);
    // Uses x, y and z only.
    void SetScale(const glm::vec4& scale);
    void SetScale(const glm::vec3& scale);
    void SetScale(float x, float y, float z);

    // Both replace the orientation with the same result for the same angles; they differ only in
    // which record (m_LocalRotation or m_WorldRotation) keeps the angles.
    void SetLocalRotation(float x, float y, float z);
    void SetWorldRotation(float x, float y, float z);

    // Accumulates into m_LocalRotation and rebuilds the orientation from that record alone, so
    // any earlier world rotation is dropped.
    void LocalRotate(float dx, float dy, float dz);
    void LocalRotateX(float angle) { LocalRotate(angle, 0.0f, 0.0f); }
    void LocalRotateY(float angle) { LocalRotate(0.0f, angle, 0.0f); }
    void LocalRotateZ(float angle) { LocalRotate(0.0f, 0.0f, angle); }

    // Turns the current orientation further about the fixed world axes (Y, then X, then Z).
    void WorldRotate(float dx, float dy, float dz);
    void WorldRotateX(float angle) { WorldRotate(angle, 0.0f, 0.0f); }
    void WorldRotateY(float angle) { WorldRotate(0.0f, angle, 0.0f); }
    void WorldRotateZ(float angle) { WorldRotate(0.0f, 0.0f, angle); }

    // Takes the orientation, its angle records and direction vectors; position and scale stay.
    void CopyRotation(const Transform& other);
    // Replaces the orientation (the angle records stay as they are).
    void SetRotation(const glm::quat& rotation);

    // The matrix UpdateTransformMatrix builds from the current values, without keeping it.
    glm::mat4 LocalMatrix() const;

    // Rebuilds m_TransformMatrix only if something changed since the last rebuild.
    void UpdateTransformMatrix();

    // Multi-line console dump; the switches select sections, the matrices of those sections and
    // the quaternion line.
    std::string ToString(bool position, bool rotation, bool scale, bool worldMatrix, bool matrices,
                         bool quaternion) const;

    glm::vec3 m_Position{0.0f, 0.0f, 0.0f};
    // Identity with the position in the fourth column (m[0..2][3]); only the dump reads it.
    glm::mat4 m_PositionMatrix{1.0f};
    glm::vec3 m_Forward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_Right{1.0f, 0.0f, 0.0f};
    glm::vec3 m_Up{0.0f, 1.0f, 0.0f};
    glm::vec3 m_RotationOrigin{0.0f, 0.0f, 0.0f};
    glm::quat m_RotationQuaternion{1.0f, 0.0f, 0.0f, 0.0f};
    // Angle records in degrees, kept in [-360, 360]; not kept consistent with the quaternion.
    glm::vec3 m_LocalRotation{0.0f, 0.0f, 0.0f};
    glm::vec3 m_WorldRotation{0.0f, 0.0f, 0.0f};
    // Rows 0, 1, 2 are the right, up and forward vectors.
    glm::mat4 m_RotationMatrix{1.0f};
    glm::vec3 m_Scale{1.0f, 1.0f, 1.0f};
    glm::mat4 m_ScaleMatrix{1.0f};
    glm::mat4 m_TransformMatrix{1.0f};
    DirtyFlag m_IsDirty;

private:
    void UpdatePositionMatrix();
    void UpdateRotationMatrix();
    void UpdateScaleMatrix();
    void CleanDirectionVectors();
    // Roll is applied with the opposite sign of the angle the caller gives.
    static float NegateRoll(float angle) { return 0.0f - angle; }
};

std::ostream& operator<<(std::ostream& stream, const Transform& transform);

// Euler angles in degrees (x pitch, y yaw, z roll) of a rotation matrix. The roll comes back as
// stored in the matrix, i.e. with the sign opposite to the one given to the rotation setters.
glm::vec3 EulerAnglesFromMatrix(const glm::mat4& matrix);
