/*
 * Moves the player while movement keys are held. Start registers one callback per key and
 * OnDestroy removes them using the same key list; in between, the input manager drives
 * OnMovementKey, so Update has nothing to do.
 */
#include "RunnerScript.h"

#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/GameManager.h"
#include "Managers/InputsManager.h"

namespace
{
constexpr Zelk::Key kMovementKeys[] = {Zelk::Key::Z, Zelk::Key::Q, Zelk::Key::S, Zelk::Key::D};
}

void RunnerScript::Start()
{
    InputsManager* inputs = InputsManager::GetInstance();
    for (Zelk::Key key : kMovementKeys)
        inputs->RegisterEventToKey(key, KeyState::Held, [this](Zelk::Key k) { OnMovementKey(k); });
}

void RunnerScript::OnDestroy()
{
    // The callbacks point at this script, which goes with its entity.
    InputsManager* inputs = InputsManager::GetInstance();
    for (Zelk::Key key : kMovementKeys)
        inputs->UnregisterEventFromKey(key, KeyState::Held);
}

void RunnerScript::OnMovementKey(Zelk::Key key)
{
    glm::vec3 direction(0.0f);
    switch (key)
    {
    case Zelk::Key::Z:
        // Directions are world axes, so the player's 20 degree tilt does not bend the run.
        direction = {0.0f, 0.0f, 1.0f};
        break;
    case Zelk::Key::S:
        direction = {0.0f, 0.0f, -1.0f};
        break;
    case Zelk::Key::Q:
        direction = {-1.0f, 0.0f, 0.0f};
        break;
    case Zelk::Key::D:
        direction = {1.0f, 0.0f, 0.0f};
        break;
    default:
        return;
    }
    Transform* transform = m_Entity->transform;
    // Scaled by frame time to keep the speed independent of frame rate: 8 units per second over
    // 1/64 s moves 0.125 units.
    transform->SetPosition(transform->GetPosition() +
                           direction * Speed * GameManager::GetInstance()->GetDeltaTime());
}
