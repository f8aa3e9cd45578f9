#include "CourseItems.h"

#include "Core/Entity.h"
#include "CourseScript.h"
#include "Managers/GameManager.h"
#include "Systems/HealthSystem.h"

void CourseItem::OnCollision(CollisionResult result)
{
    CourseScript* round = CourseScript::Current();
    // The contact lasts until the item is gone at the next frame: react to its first frame only.
    if (m_Reached || round == nullptr || result.other != round->GetPlayer())
        return;
    m_Reached = true;
    OnPlayerReached(*round);
}

void PickupScript::OnPlayerReached(CourseScript& round)
{
    round.OnPickupCollected();
    GameManager::GetInstance()->DestroyEntity(m_Entity);
}

void HazardScript::OnPlayerReached(CourseScript& round)
{
    HealthSystem::GetInstance()->ChangeHealth(round.GetPlayer(), -Damage);
    round.OnHazardHit();
    GameManager::GetInstance()->DestroyEntity(m_Entity);
}

void GoalScript::OnPlayerReached(CourseScript& round)
{
    round.OnGoalReached();
}
