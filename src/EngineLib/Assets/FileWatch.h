#pragma once

#include "Platform/Platform.h"

#include <cstdint>

// The rules every file the engine watches while a game runs follows (the shaders, the models, the
// textures), written once.
//
// A watched file's stamp is read a few times a second (WatchSchedule). A changed stamp asks its
// owner to reload it; the owner answers whether the save was handled (reloaded, or reported as
// broken) or could not be read yet (another program still writing or holding it). A handled save
// takes the new stamp, so a broken one is reported once and the next save is a new stamp; an
// unreadable one keeps the old stamp and is looked at again at the next check, silently.
namespace FileWatch
{
enum class Outcome
{
    Handled,
    Unreadable,
};

// When to look again, in performance-counter units. Stopped, it is never due.
class Schedule
{
public:
    static constexpr int ChecksPerSecond = 4;

    void Start(int64_t now, int64_t frequency)
    {
        m_Interval = frequency / ChecksPerSecond > 1 ? frequency / ChecksPerSecond : 1;
        m_Next = now + m_Interval;
    }
    void Stop() { m_Interval = 0; }
    bool IsRunning() const { return m_Interval != 0; }
    // True at most once per interval; most frames stop at this one comparison.
    bool Due(int64_t now)
    {
        if (m_Interval == 0 || now < m_Next)
            return false;
        m_Next = now + m_Interval;
        return true;
    }

private:
    int64_t m_Interval = 0;
    int64_t m_Next = 0;
};

// One file as last handled.
class Watched
{
public:
    void Start(const Platform::FileStamp& stamp) { m_Stamp = stamp; }
    const Platform::FileStamp& Stamp() const { return m_Stamp; }

    // reload(exists) runs when `current` differs from the stamp last handled; returns whether it ran.
    template <typename Reload>
    bool Check(const Platform::FileStamp& current, Reload&& reload)
    {
        if (current == m_Stamp)
            return false;
        if (reload(current.exists) == Outcome::Handled)
            m_Stamp = current;
        return true;
    }

private:
    Platform::FileStamp m_Stamp;
};
} // namespace FileWatch
