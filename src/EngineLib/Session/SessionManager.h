#pragma once

#include "Launch/LaunchOptions.h"
#include "Managers/RunObserver.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class InputSource;

// Records a play session (--record=FILE) or plays one back (--replay=FILE). Both put an input
// source behind the platform's reads: the recorder keeps, per frame, the frame clock, the keys,
// the cursor and the window's state; the replayer hands them back in the same frames, ignores the
// live ones and ends the run after the last recorded frame. Each run ends with the world's digest.
// A recording is written to FILE.partial, a block at least once a second, and renamed to FILE
// once finished: at exit, on a fatal error, a crash or the console's closing.
class SessionManager final : public RunObserver
{
public:
    static SessionManager* GetInstance();

    ~SessionManager();

    // Starts what the launch options ask for, before the window opens: creates the recording, or
    // reads and checks the whole replay (one line on standard error for a recording cut short).
    // `scene` names the game (its window title); a replay must come from the same game. False
    // with one line in `error`.
    bool Open(const LaunchOptions& options, const std::string& scene, std::string& error);
    bool IsRecording() const;
    bool IsReplaying() const;

    // The main loop's steps (GameManager::Run). Right before the frame timer starts:
    void StartRun() override;
    // After each frame's window messages: false when a replay has no frame left, and the world
    // stays as it was at the last recorded frame.
    bool BeginFrame() override;
    // Once the loop ends: writes "World digest: <16 hex digits> after <N> frames" on standard
    // output and completes the recording.
    void EndRun() override;
    // Completes and closes the recording, and gives the platform's reads back to the live
    // platform; also used on fatal errors. Nothing happens when no session is open. A recording
    // closed before its first frame (start-up failed) is removed: FILE stays as it was.
    void Close();
    // From a crash filter or a console handler, on any thread: completes the recording with the
    // frames finished so far (not the one under way) and renames it; the main thread's later
    // writes do nothing. The input source stays until Close.
    void FinishAbruptly();

    uint64_t FrameCount() const { return m_Frames; }

private:
    SessionManager();

    void ApplyRecordedWindowState();
    void WritePending();
    // With m_WriterLock held: adds the end mark, closes the file and renames it to its own name
    // (removes it when the loop never started). Once.
    void FinishFile();

    struct Recorder;
    struct Replayer;
    std::unique_ptr<Recorder> m_Recorder;
    std::unique_ptr<Replayer> m_Replayer;
    uint64_t m_Frames = 0;
    bool m_Running = false;
    // Around the recorder's writer and file: the console handler finishes them from its thread.
    std::timed_mutex m_WriterLock;
};
