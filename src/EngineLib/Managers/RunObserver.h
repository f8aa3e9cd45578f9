#pragma once

// Follows the main loop on behalf of whoever records or replays it (the session, which sits above
// the managers and registers itself); with none the run is live.
class RunObserver
{
public:
    virtual void StartRun() = 0;
    // False once there is nothing more to play (a replay past its last frame).
    virtual bool BeginFrame() = 0;
    virtual void EndRun() = 0;

protected:
    ~RunObserver() = default;
};
