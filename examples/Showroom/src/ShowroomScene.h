#pragma once

#include "Core/Script.h"
#include "MeshRendering/MeshRenderTypes.h"
#include "Scenes/Scene.h"
#include "World/EntityHandle.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

struct Entity;

// What the renderer can draw, on one floor: a textured glTF crate, the three built-in meshes in
// plain colours, and a field of a thousand small boxes that share one mesh and one material (so
// they go in one instanced draw), under one light that turns while L is held.
class ShowroomScene : public Scene
{
public:
    // The field's rows and columns.
    static constexpr int FieldColumns = 40;
    static constexpr int FieldRows = 25;

    void UserHookA() override {}
    void UserHookB() override {}
    void Init(GameManager* gameManager) override;

    EntityHandle GetCrate() const { return m_Crate; }
    MeshId GetCrateMesh() const { return m_CrateMesh; }

private:
    // A new entity drawn with `mesh` and tinted `color`, queued with the game manager.
    Entity* Place(MeshId mesh, MaterialId material, const glm::vec3& position, const glm::vec3& scale,
                  const glm::vec4& color);

    EntityHandle m_Crate;
    MeshId m_CrateMesh;
};

// Turns the light about the vertical while L is held, a quarter turn a second.
class ShowroomScript : public SceneScript<ShowroomScene>
{
public:
    static constexpr float DegreesPerSecond = 90.0f;
    // The light comes down at this angle from the horizon, at first from the front left: the
    // crate's left face is lit, its right face is not, and what faces the camera gets some.
    static constexpr float Elevation = 45.0f;
    static constexpr float StartYaw = 30.0f;

    void Start() override;
    void Update() override {}
    void OnDestroy() override;

    float GetLightYaw() const { return m_LightYaw; }

private:
    void TurnLight(float degrees);

    float m_LightYaw = StartYaw;
};
