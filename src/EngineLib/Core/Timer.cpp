/*
 * Turns raw counter readings into a frame time and a running total. Tick takes the reading that
 * both are based on, so while the timer runs the total stands still between two ticks.
 */
#include "Core/Timer.h"

#include "Platform/Platform.h"

Timer::Timer()
{
    int64_t frequency = Platform::QueryPerformanceFrequency();
    m_SecondsPerCount = 1.0 / static_cast<double>(frequency);
}

void Timer::Reset()
{
    int64_t now = Platform::QueryPerformanceCounter();
    m_BaseCount = now;
    m_PrevCount = now;
    m_StopCount = 0;
    m_IsStopped = false;
}

void Timer::Start()
{
    int64_t now = Platform::QueryPerformanceCounter();
    if (!m_IsStopped)
        return;
    // Stopped spans add up here and GetTotalTime subtracts them: base 100, stopped at 300, started
    // at 500 makes 200 paused, so a tick at 600 totals 300 counts.
    m_PausedCount += now - m_StopCount;
    // Without this the next Tick would count the whole stop as one frame.
    m_PrevCount = now;
    m_StopCount = 0;
    m_IsStopped = false;
}

void Timer::Stop()
{
    if (m_IsStopped)
        return;
    m_StopCount = Platform::QueryPerformanceCounter();
    m_IsStopped = true;
}

void Timer::Tick()
{
    if (m_IsStopped)
    {
        m_DeltaSeconds = 0.0;
        return;
    }
    m_CurrCount = Platform::QueryPerformanceCounter();
    m_DeltaSeconds = static_cast<double>(m_CurrCount - m_PrevCount) * m_SecondsPerCount;
    m_PrevCount = m_CurrCount;
    // The counter can step back (another processor core, a suspend): never report a negative frame.
    if (m_DeltaSeconds < 0.0)
        m_DeltaSeconds = 0.0;
}

float Timer::GetTotalTime() const
{
    int64_t end = m_IsStopped ? m_StopCount : m_CurrCount;
    return static_cast<float>(static_cast<double>((end - m_PausedCount) - m_BaseCount) * m_SecondsPerCount);
}
