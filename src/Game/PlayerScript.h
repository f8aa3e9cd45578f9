#pragma once

#include "Core/Script.h"
#include "Managers/InputsManager.h"

struct WindowInformation;

// The player: flies with Z, Q, S, D, turns with left-button drags (or plain movement while the
// cursor is locked) and changes the camera's follow distance with right-button drags.
struct PlayerScript : EntityScript
{
    static constexpr float LookSensitivity = 0.025f; // degrees per pixel
    static constexpr float ZoomSensitivity = 0.1f;   // world units per pixel

    InputsManager* m_InputsManager = nullptr;
    float m_Speed = 10.0f;
    Point m_LastMousePosition{};

    explicit PlayerScript(Entity* entity) : EntityScript(entity) {}

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnCollision(CollisionResult result) override;

    void OnMovementKey(Key key);
    void OnMouseMove(Key key);

private:
    // The cursor in screen coordinates, clamped to the client area.
    Point ClampedMousePosition(const WindowInformation& window) const;
    // The position the next mouse callback measures from: the client centre while locked.
    void RememberMousePosition(const Point& mousePosition, bool locked);
};
