/*
 * Turns input into movement of the player and its camera. Update registers callbacks with the
 * input manager, and these do the work: a held movement key shifts the entity's transform, and a
 * mouse move turns the camera's target or changes the follow distance. Mouse moves are measured as
 * the difference from m_LastMousePosition, so each one must end by storing the position the next
 * starts from. Start has to run before Update, since it fetches the input manager.
 */
#include "PlayerScript.h"

#include "Components/CameraComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Transform.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/WindowInformation.h"
#include "Systems/CameraSystem.h"

void PlayerScript::Start()
{
    m_InputsManager = InputsManager::GetInstance();
}

void PlayerScript::Update()
{
    // Registered again every frame: each registration replaces the previous frame's callback.
    const Key movementKeys[] = {Key::Z, Key::D, Key::S, Key::Q};
    for (Key key : movementKeys)
        m_InputsManager->RegisterEventToKey(key, KeyState::Held, [this](Key k) { OnMovementKey(k); });
    m_InputsManager->RegisterEventToKey(Key::MouseMove, KeyState::Held, [this](Key k) { OnMouseMove(k); });

    // The pointer moved for another program: the next turn starts from where it is now.
    WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr;
    if (!m_InputsManager->IsTrackingPointer() && window != nullptr)
        RememberMousePosition(ClampedMousePosition(*window),
                              DirectXWindowManager::GetInstance()->IsMouseLocked());
}

// Adds the client area's first pixel to the client position: (10, 20) in a window starting at
// (100, 50) gives (110, 70).
Point PlayerScript::ClampedMousePosition(const WindowInformation& window) const
{
    Point position = m_InputsManager->GetMousePosition(true);
    position.x += window.firstPixelPosition.x;
    position.y += window.firstPixelPosition.y;
    return position;
}

void PlayerScript::RememberMousePosition(const Point& mousePosition, bool locked)
{
    if (locked)
    {
        // Where the window manager holds the locked cursor.
        WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr;
        // Refreshed first, as the window may have moved and the centre is derived from it: first
        // pixel (100, 50) and half size 400 by 300 give (500, 350).
        window->UpdateFirstPixelPosition();
        m_LastMousePosition = Point{window->firstPixelPosition.x + window->halfWidth,
                                    window->firstPixelPosition.y + window->halfHeight};
    }
    else
    {
        m_LastMousePosition = mousePosition;
    }
}

void PlayerScript::OnDestroy()
{
    ENGINE_LOG_OUT(LogLevel::Info, "Player destroyed\n");
}

void PlayerScript::OnCollision(CollisionResult)
{
    ENGINE_LOG_OUT(LogLevel::Debug, "Colliding ...\n");
}

// Runs once per held key, so Z and D together add two separate steps.
void PlayerScript::OnMovementKey(Key key)
{
    Transform* transform = m_Entity->transform;
    glm::vec3 directionalVector(0.0f);
    switch (key)
    {
    case Key::Z:
        directionalVector = transform->GetForwardVector();
        break;
    case Key::D:
        directionalVector = transform->GetRightVector();
        break;
    case Key::Q:
        directionalVector = transform->GetLeftVector();
        break;
    case Key::S:
        directionalVector = transform->GetBackwardVector();
        break;
    default:
        break;
    }
    // Scaling by the frame time keeps the speed independent of the frame rate: at speed 10, a 0.02
    // s frame gives a factor of 0.2.
    directionalVector = directionalVector * m_Speed * GameManager::GetInstance()->GetDeltaTime();
    glm::vec3 newPosition = transform->GetPosition() + directionalVector;
    transform->SetPosition(newPosition);
}

void PlayerScript::OnMouseMove(Key)
{
    CameraComponent* camera = CameraSystem::GetInstance()->GetActiveCamera();
    if (camera == nullptr)
        return;
    DirectXWindowManager* windowManager = DirectXWindowManager::GetInstance();
    WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr;
    const bool locked = windowManager->IsMouseLocked();

    // Despite its name this is the current position; m_LastMousePosition holds the previous one.
    const Point lastMousePos = ClampedMousePosition(*window);

    // The lock is tested here first, so while locked the right button does not zoom.
    if (m_InputsManager->IsKeyDown(Key::LeftMouseButton) || locked)
    {
        // A move of 40 pixels to the right gives 40 * 0.025 = 1 degree.
        float yaw = LookSensitivity * static_cast<float>(lastMousePos.x - m_LastMousePosition.x);
        const float pitch = LookSensitivity * static_cast<float>(lastMousePos.y - m_LastMousePosition.y);
        // Keep the horizontal direction the same to the user when the view is upside down.
        const glm::vec3 up = camera->transform.GetUpVector();
        // The sign of the summed components decides: (0, -1, 0) gives -1 and flips the yaw, and a
        // sum of exactly 0 flips it too.
        if (!(up.x + up.y + up.z > 0.0f))
            yaw = -yaw;
        if (camera->targetEntity != nullptr)
            camera->targetEntity->transform->LocalRotate(pitch, yaw, 0.0f);
        ENGINE_LOG_OUT(LogLevel::Debug,
                       camera->transform.ToString(false, true, false, false, false, false) + "\n");
    }
    else if (m_InputsManager->IsKeyDown(Key::RightMouseButton))
    {
        // Dragging down by 20 pixels adds 2 units of distance.
        camera->followDistance +=
            ZoomSensitivity * static_cast<float>(lastMousePos.y - m_LastMousePosition.y);
        ENGINE_LOG_OUT(LogLevel::Debug,
                       camera->transform.ToString(true, false, false, false, false, false) + "\n");
    }

    // Done even with no button held, so a later drag starts from the pointer's place instead of
    // jumping.
    RememberMousePosition(lastMousePos, locked);
}
