/*
 * Turns polled key and cursor state into callback calls. Update notes whether the window has the
 * input, then PollKey moves each key's record through Pressed, Held, Released and None, and
 * UpdateMouse reports cursor movement through the held slot of Key::MouseMove. Both call through
 * InvokeOwned, which makes the registrant the current owner. An owner table lies parallel to the
 * callback records, so registering and unregistering have to change both.
 */
#include "Managers/InputsManager.h"

#include "Core/Console.h"
#include "Core/Log.h"
#include "Core/Report.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/WindowInformation.h"
#include "Systems/AudioSystem.h"

#include <algorithm>

InputsManager* InputsManager::GetInstance()
{
    static InputsManager instance;
    return &instance;
}

// Both lambdas go through GetInstance when called, so neither may run before this constructor
// returns: entering GetInstance again while its static is being built is undefined.
InputsManager::InputsManager()
{
    Uninit();
    // An ended script's callbacks are dropped here, wherever it ended.
    CallbackOwners::SetEndHandler([](const void* owner) { GetInstance()->RemoveEventsOwnedBy(owner); });
    AudioSystem::SetKeyStateReader([](Key key) { return GetInstance()->GetKeyState(key); });
}

InputsManager::~InputsManager()
{
    Uninit();
    CallbackOwners::SetEndHandler(nullptr);
    AudioSystem::SetKeyStateReader(nullptr);
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~InputsManager");
}

// Only the flag changes, so callbacks registered before Init stay. While uninitialised, Update
// polls no key but still follows the cursor.
bool InputsManager::Init()
{
    if (m_IsInitialized)
        return false;
    m_IsInitialized = true;
    return true;
}

void InputsManager::Uninit()
{
    for (KeyEventStructure& record : m_KeyEvents)
        record = KeyEventStructure{};
    m_HasInput = true;
    m_IsTrackingPointer = true;
    m_IsInitialized = false;
}

bool InputsManager::WindowHasInput()
{
    const WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr;
    return window == nullptr || window->HasInput();
}

void InputsManager::Update()
{
    const bool hadInput = m_HasInput;
    m_HasInput = WindowHasInput();
    if (m_IsInitialized)
    {
        for (int keyCode = 0; keyCode < KeyCount; ++keyCode)
            PollKey(keyCode);
    }
    UpdateMouse(hadInput);
}

// A key down for three polls and then up gives Pressed with the pressed and held callbacks, Held
// with the held callback twice, Released with the released callback, then None. The state is
// stored before a callback runs, so GetKeyState inside it already gives the new value.
void InputsManager::PollKey(int keyCode)
{
    KeyEventStructure& record = m_KeyEvents[static_cast<size_t>(keyCode)];
    const Key key = static_cast<Key>(keyCode);
    // Without the input every key reads as up: a held key gets its released edge once.
    const bool down = m_HasInput && (Platform::GetAsyncKeyState(keyCode) & 0x8000) != 0;
    if (down)
    {
        if (record.state == KeyState::Pressed || record.state == KeyState::Held)
        {
            record.state = KeyState::Held;
        }
        else
        {
            record.state = KeyState::Pressed;
            if (record.hasPressedEvent)
                InvokeOwned(record.pressedEvent, key, KeyState::Pressed);
        }
        // Read after the pressed callback has run, so a held callback it registers on this key is
        // called in the same poll.
        if (record.hasHeldEvent)
            InvokeOwned(record.heldEvent, key, KeyState::Held);
    }
    else if (record.state == KeyState::Pressed || record.state == KeyState::Held)
    {
        record.state = KeyState::Released;
        if (record.hasReleasedEvent)
            InvokeOwned(record.releasedEvent, key, KeyState::Released);
    }
    else
    {
        record.state = KeyState::None;
    }
}

void InputsManager::UpdateMouse(bool hadInput)
{
    const Point previousMousePos = m_MousePosition;
    Platform::GetCursorPos(m_MousePosition);
    // The first poll back only takes the position: the way from the last one was made elsewhere.
    m_IsTrackingPointer = m_HasInput && hadInput;
    if (!m_IsTrackingPointer)
        return;
    if (m_MousePosition.x != previousMousePos.x || m_MousePosition.y != previousMousePos.y)
        InvokeOwned(m_KeyEvents[static_cast<size_t>(Key::MouseMove)].heldEvent, Key::MouseMove, KeyState::Held);
}

void InputsManager::InvokeOwned(const std::function<void(Key)>& event, Key key, KeyState slot)
{
    // What the callback registers belongs to whoever registered the callback, so it goes with them.
    OwnerScope owner(m_Owners[static_cast<uint8_t>(key)][static_cast<size_t>(slot) - 1]);
    // A copy runs: the callback may unregister or replace itself (its script ending, say), which
    // destroys the stored one while it runs.
    const std::function<void(Key)> running = event;
    InvokeEvent(running, key);
}

void InputsManager::InvokeEvent(const std::function<void(Key)>& event, Key key)
{
    // PollKey checks its flags before calling but UpdateMouse does not, so movement without a
    // registered callback ends here. Calling an empty std::function would throw
    // std::bad_function_call.
    if (!event)
    {
        ENGINE_LOG_ERR(LogLevel::Debug, "InputsManager(): Event function is null, cannot call this event.\n");
        return;
    }
    event(key);
}

std::function<void(Key)>* InputsManager::SelectSlot(KeyEventStructure& record, Key key, KeyState state,
                                                    bool*& hasFlag)
{
    // Cursor movement has a single slot: whatever state is asked for, even None, becomes Held, the
    // one UpdateMouse calls.
    if (key == Key::MouseMove)
        state = KeyState::Held;
    switch (state)
    {
    case KeyState::Pressed:
        hasFlag = &record.hasPressedEvent;
        return &record.pressedEvent;
    case KeyState::Held:
        hasFlag = &record.hasHeldEvent;
        return &record.heldEvent;
    case KeyState::Released:
        hasFlag = &record.hasReleasedEvent;
        return &record.releasedEvent;
    default:
        ENGINE_LOG_ERR(LogLevel::Warning, "InputsManager::RegisterEventToKey(): Invalid KeyState.\n");
        return nullptr;
    }
}

// Each key and state holds one callback, so a new registration replaces the earlier one and its
// owner. A null owner is accepted; RemoveEventsOwnedBy then leaves the callback alone.
void InputsManager::RegisterEventToKey(Key key, KeyState state, const std::function<void(Key)>& event)
{
    if (!event)
    {
        ENGINE_LOG_ERR(LogLevel::Warning, "RegisterEventToKey: Event function is null!\n");
        return;
    }
    const void* owner = CallbackOwners::Current();
    if (owner != nullptr && CallbackOwners::IsEnded(owner))
    {
        ENGINE_LOG_ERR(LogLevel::Warning, "RegisterEventToKey(): the script registering it has ended; ignored.\n");
        return;
    }
    bool* hasFlag = nullptr;
    if (std::function<void(Key)>* slot = SelectSlot(GetKeyEventStructure(key), key, state, hasFlag))
    {
        *slot = event;
        *hasFlag = true;
        // SelectSlot changed only its own copy of state, so the mapping is repeated here to store
        // the owner at the index InvokeOwned reads, the state's value minus one.
        const KeyState slotState = key == Key::MouseMove ? KeyState::Held : state;
        m_Owners[static_cast<uint8_t>(key)][static_cast<size_t>(slotState) - 1] = owner;
    }
}

void InputsManager::RemoveEventsOwnedBy(const void* owner)
{
    // Null marks both free slots and callbacks without an owner, so going on would unregister the
    // latter.
    if (owner == nullptr)
        return;
    for (int code = 0; code < KeyCount; ++code)
    {
        for (size_t s = 0; s < 3; ++s)
        {
            if (m_Owners[static_cast<size_t>(code)][s] == owner)
                UnregisterEventFromKey(static_cast<Key>(code), static_cast<KeyState>(s + 1));
        }
    }
}


void InputsManager::UnregisterEventFromKey(Key key, KeyState state)
{
    bool* hasFlag = nullptr;
    if (std::function<void(Key)>* slot = SelectSlot(GetKeyEventStructure(key), key, state, hasFlag))
    {
        *slot = nullptr;
        *hasFlag = false;
        const KeyState slotState = key == Key::MouseMove ? KeyState::Held : state;
        m_Owners[static_cast<uint8_t>(key)][static_cast<size_t>(slotState) - 1] = nullptr;
    }
}

void InputsManager::ClearAllKeyEvents()
{
    for (int code = 0; code < KeyCount; ++code)
        ClearKeyEvents(static_cast<Key>(code));
}

// The edge state stays, so a key held down across the call goes on as Held and gives no new
// pressed edge to a callback registered afterwards.
void InputsManager::ClearKeyEvents(Key key)
{
    KeyEventStructure& record = GetKeyEventStructure(key);
    record.pressedEvent = nullptr;
    record.heldEvent = nullptr;
    record.releasedEvent = nullptr;
    record.hasPressedEvent = false;
    record.hasHeldEvent = false;
    record.hasReleasedEvent = false;
    m_Owners[static_cast<uint8_t>(key)].fill(nullptr);
}

KeyEventStructure& InputsManager::GetKeyEventStructure(Key key)
{
    ENGINE_ASSERT(static_cast<int>(key) < KeyCount, "GetKeyEventStructure",
                  "InputsManager::GetGeyEventStructure(): Key out of range.");
    return m_KeyEvents[static_cast<uint8_t>(key)];
}

// Answers from the last poll, not from the keyboard as it is now.
bool InputsManager::IsKeyDown(Key key) const
{
    KeyState state = GetKeyState(key);
    return state == KeyState::Pressed || state == KeyState::Held;
}

// With clamping the result is relative to the window's first pixel: for a first pixel at (100,
// 50), a width of 800 and the cursor at (950, 40), the difference (850, -10) becomes (800, 0). The
// upper limits are inclusive, so x can equal the width. Without a window the raw position comes
// back even if clamping was asked for.
Point InputsManager::GetMousePosition(bool clampToWindow) const
{
    if (!clampToWindow)
        return m_MousePosition;
    const WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr;
    if (window == nullptr)
        return m_MousePosition;
    Point clampedPos{m_MousePosition.x - window->firstPixelPosition.x,
                     m_MousePosition.y - window->firstPixelPosition.y};
    if (clampedPos.x < 0)
        clampedPos.x = 0;
    else if (clampedPos.x > window->width)
        clampedPos.x = window->width;
    if (clampedPos.y < 0)
        clampedPos.y = 0;
    else if (clampedPos.y > window->height)
        clampedPos.y = window->height;
    return clampedPos;
}
