#pragma once

#include <cstdint>

// Frame and total time on the platform's high-resolution counter; stopped periods are left out
// of the total. A small value type: owners re-initialise it by assigning a fresh Timer.
class Timer
{
public:
    Timer();

    void Reset();
    void Start();
    void Stop();
    void Tick();

    float GetDeltaTime() const { return static_cast<float>(m_DeltaSeconds); }
    float GetTotalTime() const;
    bool IsStopped() const { return m_IsStopped; }

private:
    double m_SecondsPerCount = 0.0;
    double m_DeltaSeconds = -1.0;
    int64_t m_BaseCount = 0;
    int64_t m_PausedCount = 0;
    int64_t m_StopCount = 0;
    int64_t m_PrevCount = 0;
    int64_t m_CurrCount = 0;
    bool m_IsStopped = false;
};
