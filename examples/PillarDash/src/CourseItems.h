#pragma once

#include "Core/Script.h"

class CourseScript;

// What lies on the course. Each reacts to the player touching it, through the collision system's
// notification; anything else that touches it (a pillar) is ignored.
struct CourseItem : EntityScript
{
    using EntityScript::EntityScript;

    void Start() override {}
    void Update() override {}
    void OnDestroy() override {}
    void OnCollision(CollisionResult result) override;

protected:
    // Called once, at the first contact with the player.
    virtual void OnPlayerReached(CourseScript& round) = 0;

private:
    bool m_Reached = false;
};

// Collected at the first touch: counted, then destroyed.
struct PickupScript : CourseItem
{
    using CourseItem::CourseItem;
    void OnPlayerReached(CourseScript& round) override;
};

// Costs the player health at the first touch, then is destroyed.
struct HazardScript : CourseItem
{
    static constexpr float Damage = 10.0f;

    using CourseItem::CourseItem;
    void OnPlayerReached(CourseScript& round) override;
};

// Ends the round with a win.
struct GoalScript : CourseItem
{
    using CourseItem::CourseItem;
    void OnPlayerReached(CourseScript& round) override;
};
