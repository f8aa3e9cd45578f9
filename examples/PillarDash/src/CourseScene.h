#pragma once

#include "CourseLayout.h"
#include "DXEncaps/GeometryType.h"
#include "Scenes/Scene.h"
#include "World/EntityHandle.h"

struct Entity;

// One level of the course: the ground, the player, the pillars, the pickups, the hazards and
// the goal, placed from a layout.
class CourseScene : public Scene
{
public:
    explicit CourseScene(const CourseLayout& layout) : m_Layout(layout) {}

    void UserHookA() override {}
    void UserHookB() override {}
    void Init(GameManager* gameManager) override;

    const CourseLayout& GetLayout() const { return m_Layout; }
    // Null once the player is gone.
    Entity* GetPlayer() const;

private:
    // A new entity drawn with one of the engine's meshes, queued with the game manager.
    Entity* Spawn(GeometryType mesh, const glm::vec3& position, const glm::vec3& scale);

    const CourseLayout& m_Layout;
    // A handle, not a pointer: it can never name another entity.
    EntityHandle m_Player;
};

class LevelOne : public CourseScene
{
public:
    LevelOne() : CourseScene(kLevelOne) {}
};

class LevelTwo : public CourseScene
{
public:
    LevelTwo() : CourseScene(kLevelTwo) {}
};
