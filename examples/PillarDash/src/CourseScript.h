#pragma once

#include "Core/Script.h"
#include "CourseScene.h"

// Runs one round of a level: counts what the player collects and ends the round, with the next
// level when the player reaches the goal, or with the same level again when the player is down.
class CourseScript : public SceneScript<CourseScene>
{
public:
    // The running level's script; null when no course is loaded.
    static CourseScript* Current();

    void Start() override;
    void Update() override;
    void OnDestroy() override {}

    Entity* GetPlayer() const { return m_Scene->GetPlayer(); }

    void OnPickupCollected();
    void OnHazardHit();
    void OnGoalReached() { m_GoalReached = true; }

private:
    int m_Collected = 0;
    bool m_GoalReached = false;
    bool m_RoundOver = false;
};
