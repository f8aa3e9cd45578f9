#pragma once

#include "App/LaunchOptions.h"

#include <cstdint>
#include <memory>
#include <string>

class InputSource;

// Records a play session (--record=FILE) or plays one back (--replay=FILE). Both put an input
// source behind the platform's reads: the recorder keeps, per frame, the frame clock, the keys,
// the cursor and the window's state; the replayer hands them back in the same frames, ignores the
// live ones and ends the run after the last recorded frame. Each run ends with the world's digest.
class SessionManager
{
public:
    static SessionManager* GetInstance();

    ~SessionManager();

    // Starts what the launch options ask for, before the window opens: creates the recording, or
    // reads and checks the whole replay. `scene` names the game (its window title); a replay must
    // come from the same game. False with one line in `error`.
    bool Open(const LaunchOptions& options, const std::string& scene, std::string& error);
    bool IsRecording() const;
    bool IsReplaying() const;

    // The main loop's steps (GameManager::Run). Right before the frame timer starts:
    void StartRun();
    // After each frame's window messages: false when a replay has no frame left, and the world
    // stays as it was at the last recorded frame.
    bool BeginFrame();
    // Once the loop ends: writes "World digest: <16 hex digits> after <N> frames" on standard
    // output and completes the recording.
    void EndRun();
    // Completes and closes the recording, and gives the platform's reads back to the live
    // platform; also used on fatal errors. Nothing happens when no session is open.
    void Close();

    uint64_t FrameCount() const { return m_Frames; }

private:
    SessionManager() = default;

    void ApplyRecordedWindowState();
    void WritePending();

    struct Recorder;
    struct Replayer;
    std::unique_ptr<Recorder> m_Recorder;
    std::unique_ptr<Replayer> m_Replayer;
    uint64_t m_Frames = 0;
    bool m_Running = false;
};
