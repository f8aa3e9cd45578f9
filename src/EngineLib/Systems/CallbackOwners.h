#pragma once

// Who a callback registered now belongs to: the script whose Start, Update, OnCollision, OnDestroy
// or key callback is running. The input manager keeps the callbacks and reads the owner here; the
// systems, which run the scripts, set it. Callbacks go with their owner.
namespace CallbackOwners
{
const void* Current();
// Returns the previous owner.
const void* SetCurrent(const void* owner);

// Sets the owner for the scope of a script's call.
class Scope
{
public:
    explicit Scope(const void* owner) : m_Previous(SetCurrent(owner)) {}
    ~Scope() { SetCurrent(m_Previous); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const void* m_Previous;
};

// An owner that ended while it may still run (a script replaced from its own callback): its
// callbacks go (through the handler the keeper of callbacks set), and until ForgetEnded what it
// registers is refused.
void End(const void* owner);
bool IsEnded(const void* owner);
// At the frame boundary: ended owners can no longer run.
void ForgetEnded();
void SetEndHandler(void (*dropCallbacksOf)(const void* owner));
} // namespace CallbackOwners
