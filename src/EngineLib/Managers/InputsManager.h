#pragma once

#include "Managers/Key.h"
#include "Platform/Platform.h"
#include "Systems/CallbackOwners.h"

#include <array>
#include <functional>
#include <vector>

using Zelk::Key;
using Zelk::KeyState;

// One key's edge state and the callbacks registered on its edges.
struct KeyEventStructure
{
    bool hasPressedEvent = false;
    bool hasHeldEvent = false;
    bool hasReleasedEvent = false;
    KeyState state = KeyState::None;
    std::function<void(Key)> pressedEvent;
    std::function<void(Key)> heldEvent;
    std::function<void(Key)> releasedEvent;
};

// Polls every key code and the cursor once per frame, runs the per-key edge state machine and
// calls the registered callbacks (ascending key order, cursor movement last).
class InputsManager
{
public:
    static constexpr int KeyCount = 256;

    static InputsManager* GetInstance();

    InputsManager();
    ~InputsManager();
    InputsManager(const InputsManager&) = delete;
    InputsManager& operator=(const InputsManager&) = delete;

    bool Init();
    void Uninit();
    void Update();

    void RegisterEventToKey(Key key, KeyState state, const std::function<void(Key)>& event);
    void UnregisterEventFromKey(Key key, KeyState state);
    void ClearKeyEvents(Key key);
    // Every callback of every key goes: the scripts that registered them are being deleted.
    void ClearAllKeyEvents();
    KeyEventStructure& GetKeyEventStructure(Key key);

    // Callbacks registered while an owner is set belong to it (the script whose Start, Update or
    // OnCollision is running registers them), and go with RemoveEventsOwnedBy when its entity goes:
    // they would call into a script whose entity no longer exists. Returns the previous owner.
    const void* SetRegistrationOwner(const void* owner) { return CallbackOwners::SetCurrent(owner); }
    void RemoveEventsOwnedBy(const void* owner);
    // An owner that ended while it may still run (a script replaced from its own callback): its
    // callbacks go, and what it registers until ForgetEndedOwners is refused with one line.
    void EndOwner(const void* owner) { CallbackOwners::End(owner); }
    void ForgetEndedOwners() { CallbackOwners::ForgetEnded(); }
    // Sets the owner for the scope of a script's call.
    using OwnerScope = CallbackOwners::Scope;
    KeyState GetKeyState(Key key) const { return m_KeyEvents[static_cast<uint8_t>(key)].state; }
    bool IsKeyDown(Key key) const;
    Point GetMousePosition(bool clampToWindow) const;
    // False after a poll that dispatched no cursor movement because the window had no input, or
    // had only just got it back: whoever measures moves from a position of its own must take a
    // new one, or the way the pointer went in another program would count as a move.
    bool IsTrackingPointer() const { return m_IsTrackingPointer; }

private:
    void PollKey(int keyCode);
    void UpdateMouse(bool hadInput);
    // The main window is active and not minimised (true without a window).
    static bool WindowHasInput();
    static void InvokeEvent(const std::function<void(Key)>& event, Key key);
    // Calls the callback with its registrant as the registration owner.
    void InvokeOwned(const std::function<void(Key)>& event, Key key, KeyState slot);
    // The callback slot a registration on (key, state) targets; null for an invalid state.
    std::function<void(Key)>* SelectSlot(KeyEventStructure& record, Key key, KeyState state, bool*& hasFlag);

    bool m_IsInitialized = false;
    std::array<KeyEventStructure, KeyCount> m_KeyEvents{};
    // Who registered each key's pressed, held and released callback (null: nobody in particular).
    std::array<std::array<const void*, 3>, KeyCount> m_Owners{};
    Point m_MousePosition{};
    // Whether the window had the input at the last poll.
    bool m_HasInput = true;
    bool m_IsTrackingPointer = true;
};
