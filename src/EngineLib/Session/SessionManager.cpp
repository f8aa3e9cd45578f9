#include "Session/SessionManager.h"

#include "Assets/PrintableText.h"
#include "Core/Console.h"
#include "Core/Report.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/GameManager.h"
#include "Managers/WindowInformation.h"
#include "Managers/WindowMessages.h"
#include "Platform/Platform.h"
#include "Platform/InputSource.h"
#include "Session/Recording.h"
#include "Session/WorldDigest.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#ifndef ZELK_ENGINE_VERSION
#define ZELK_ENGINE_VERSION "unknown"
#endif

namespace
{
// Far above any real session (a few bytes a frame), low enough to refuse a wrong file at once.
constexpr uint64_t MaxRecordingBytes = 512ull << 20;

Recording::WindowState CurrentWindowState()
{
    Recording::WindowState state;
    if (const WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr)
    {
        state.width = window->width;
        state.height = window->height;
        state.origin = window->firstPixelPosition;
        state.active = window->isActive;
        state.minimized = window->isMinimized;
        state.maximized = window->isMaximized;
    }
    return state;
}
} // namespace

// Live values, frozen for the rest of the frame at their first read, so that what is written is
// exactly what the world saw. The counter is read once as the frame begins; keys and the cursor
// only when the world asks (a key read costs a server round trip under Wine).
struct SessionManager::Recorder final : InputSource
{
    Platform::FileHandle file = nullptr;
    std::string path;
    std::string partialPath; // written there, renamed to `path` once finished
    Recording::Header header;
    Recording::Writer writer;
    Recording::FrameInputs frame;
    std::bitset<Recording::KeyCount> keysRead;
    bool cursorRead = false;
    bool inFrame = false;
    bool started = false;
    bool failed = false;
    bool finished = false;
    uint64_t framesOnFile = 0;

    void BeginFrame(int64_t counter)
    {
        frame.counter = counter;
        keysRead.reset();
        cursorRead = false;
        inFrame = true;
    }

    int64_t QueryPerformanceCounter() override
    {
        return inFrame ? frame.counter : Platform::Live::QueryPerformanceCounter();
    }
    int64_t QueryPerformanceFrequency() override { return header.frequency; }
    int16_t GetAsyncKeyState(int virtualKey) override
    {
        if (virtualKey < 0 || virtualKey >= static_cast<int>(Recording::KeyCount))
            return 0;
        const size_t key = static_cast<size_t>(virtualKey);
        if (!inFrame)
            return static_cast<int16_t>(Platform::Live::GetAsyncKeyState(virtualKey) & 0x8000);
        if (!keysRead[key])
        {
            frame.keysDown[key] = (Platform::Live::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
            keysRead[key] = true;
        }
        return frame.keysDown[key] ? static_cast<int16_t>(0x8000) : static_cast<int16_t>(0);
    }
    bool GetCursorPos(Point& position) override
    {
        if (!inFrame)
            return Platform::Live::GetCursorPos(position);
        if (!cursorRead)
        {
            Point read = position;
            frame.cursorAvailable = Platform::Live::GetCursorPos(read);
            frame.cursor = read;
            cursorRead = true;
        }
        position = frame.cursor;
        return frame.cursorAvailable;
    }
    bool SetCursorPos(int x, int y) override { return Platform::Live::SetCursorPos(x, y); }
    bool ClientToScreen(WindowHandle window, Point& point) override
    {
        return Platform::Live::ClientToScreen(window, point);
    }
};

// The recorded values, frame by frame. The pointer stays where the user left it.
struct SessionManager::Replayer final : InputSource
{
    std::vector<uint8_t> bytes;
    Recording::Reader reader;
    Recording::FrameInputs frame;
    bool exhausted = false;

    int64_t QueryPerformanceCounter() override { return frame.counter; }
    int64_t QueryPerformanceFrequency() override { return reader.GetHeader().frequency; }
    int16_t GetAsyncKeyState(int virtualKey) override
    {
        if (virtualKey < 0 || virtualKey >= static_cast<int>(Recording::KeyCount))
            return 0;
        return frame.keysDown[static_cast<size_t>(virtualKey)] ? static_cast<int16_t>(0x8000)
                                                               : static_cast<int16_t>(0);
    }
    bool GetCursorPos(Point& position) override
    {
        position = frame.cursor;
        return frame.cursorAvailable;
    }
    bool SetCursorPos(int, int) override { return true; }
    bool ClientToScreen(WindowHandle, Point& point) override
    {
        point.x += frame.window.origin.x;
        point.y += frame.window.origin.y;
        return true;
    }
};

SessionManager* SessionManager::GetInstance()
{
    // Never destroyed: a fatal error late in the process may still close the recording.
    static SessionManager* instance = new SessionManager();
    return instance;
}

SessionManager::SessionManager()
{
    GameManager::SetRunObserver(this);
}

SessionManager::~SessionManager() = default;

bool SessionManager::IsRecording() const
{
    return m_Recorder != nullptr;
}

bool SessionManager::IsReplaying() const
{
    return m_Replayer != nullptr;
}

bool SessionManager::Open(const LaunchOptions& options, const std::string& scene, std::string& error)
{
    Close();
    m_Frames = 0;
    // A failed engine check ends the process at once: the session so far still leads to it.
    Report::SetLastAction([] { SessionManager::GetInstance()->Close(); });
    if (!options.recordPath.empty())
    {
        auto recorder = std::make_unique<Recorder>();
        recorder->path = options.recordPath;
        // An existing FILE stays whole until this run's recording replaces it.
        recorder->partialPath = options.recordPath + ".partial";
        recorder->file = Platform::CreateFileForWriting(recorder->partialPath, error);
        if (recorder->file == nullptr)
            return false;
        recorder->header.engineVersion = ZELK_ENGINE_VERSION;
        recorder->header.scene = scene;
        recorder->header.frequency = Platform::Live::QueryPerformanceFrequency();
        {
            std::lock_guard<std::timed_mutex> lock(m_WriterLock);
            m_Recorder = std::move(recorder);
        }
        Platform::SetInputSource(m_Recorder.get());
        // A crash or the console's closing ends the process without the main thread's help.
        Platform::SetAbnormalEndAction([] { SessionManager::GetInstance()->FinishAbruptly(); });
    }
    else if (!options.replayPath.empty())
    {
        auto replayer = std::make_unique<Replayer>();
        std::string problem;
        if (!Platform::ReadWholeFile(options.replayPath, MaxRecordingBytes, replayer->bytes, error))
            return false;
        if (!replayer->reader.Open(replayer->bytes, problem))
        {
            error = options.replayPath + ": " + problem;
            return false;
        }
        if (!replayer->reader.CutShort().empty())
        {
            const std::string frames = std::to_string(replayer->reader.FrameCount());
            Console::Err(options.replayPath + ": the recording ends after frame " + frames + " " +
                         replayer->reader.CutShort() +
                         " (the program did not exit normally); replaying those " + frames + " frames.\n");
        }
        const Recording::Header& header = replayer->reader.GetHeader();
        if (header.scene != scene)
        {
            error = options.replayPath + ": recorded in \"" + Assets::PrintableText(header.scene) +
                    "\", this program is \"" + scene + "\"";
            return false;
        }
        if (header.engineVersion != ZELK_ENGINE_VERSION)
            Console::Err(options.replayPath + ": recorded with engine " + Assets::PrintableText(header.engineVersion) +
                         ", this is " + ZELK_ENGINE_VERSION + "; the replay may differ.\n");
        replayer->frame.counter = header.startCounter;
        m_Replayer = std::move(replayer);
        Platform::SetInputSource(m_Replayer.get());
    }
    return true;
}

void SessionManager::StartRun()
{
    m_Frames = 0;
    m_Running = true;
    if (m_Recorder != nullptr && !m_Recorder->started)
    {
        std::lock_guard<std::timed_mutex> lock(m_WriterLock);
        // The loop's first counter reading: the frame timer starts from it.
        m_Recorder->BeginFrame(Platform::Live::QueryPerformanceCounter());
        m_Recorder->header.startCounter = m_Recorder->frame.counter;
        if (!m_Recorder->finished)
        {
            m_Recorder->writer.Start(m_Recorder->header);
            m_Recorder->started = true;
            WritePending();
        }
    }
    if (m_Replayer != nullptr)
        DirectXWindowEventsManager::GetInstance()->SetLiveWindowStateIgnored(true);
}

bool SessionManager::BeginFrame()
{
    if (m_Recorder != nullptr && m_Running)
    {
        {
            std::lock_guard<std::timed_mutex> lock(m_WriterLock);
            // The frame before is complete: everything it read is known.
            if (m_Frames > 0 && !m_Recorder->finished)
                m_Recorder->writer.AddFrame(m_Recorder->frame);
            // A block sealed (a second of play, or its bytes): one write.
            if (!m_Recorder->writer.Pending().empty() && !m_Recorder->finished)
                WritePending();
        }
        m_Recorder->BeginFrame(Platform::Live::QueryPerformanceCounter());
        m_Recorder->frame.window = CurrentWindowState();
    }
    else if (m_Replayer != nullptr && m_Running)
    {
        if (m_Replayer->exhausted || !m_Replayer->reader.Next(m_Replayer->frame))
        {
            m_Replayer->exhausted = true;
            return false;
        }
        ApplyRecordedWindowState();
    }
    ++m_Frames;
    return true;
}

void SessionManager::ApplyRecordedWindowState()
{
    namespace WM = WindowMessage;
    const WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr;
    if (window == nullptr)
        return;
    DirectXWindowEventsManager* events = DirectXWindowEventsManager::GetInstance();
    const Recording::WindowState& recorded = m_Replayer->frame.window;
    // Through the message handler, as the live messages went: a new size resizes the buffers and
    // the projection, and the client position is read back from the recording.
    if (recorded.width != window->width || recorded.height != window->height ||
        recorded.minimized != window->isMinimized || recorded.maximized != window->isMaximized)
    {
        const uintptr_t kind = recorded.minimized   ? WM::SizeMinimized
                               : recorded.maximized ? WM::SizeMaximized
                                                    : WM::SizeRestored;
        events->ProcessRecordedMessage(WM::Size, kind,
                                       static_cast<intptr_t>(recorded.width) |
                                           (static_cast<intptr_t>(recorded.height) << 16));
    }
    if (recorded.origin.x != window->firstPixelPosition.x ||
        recorded.origin.y != window->firstPixelPosition.y)
        events->ProcessRecordedMessage(WM::Move, 0, 0);
    if (recorded.active != window->isActive)
        events->ProcessRecordedMessage(WM::Activate, recorded.active ? 1 : WM::WaInactive, 0);
}

void SessionManager::EndRun()
{
    if (m_Recorder == nullptr && m_Replayer == nullptr)
        return;
    char line[80];
    std::snprintf(line, sizeof line, "World digest: %016llx after %llu frames\n",
                  static_cast<unsigned long long>(ComputeWorldDigest()),
                  static_cast<unsigned long long>(m_Frames));
    Console::Out(line);
    Close();
}

void SessionManager::WritePending()
{
    Recorder& recorder = *m_Recorder;
    std::vector<uint8_t>& pending = recorder.writer.Pending();
    if (!recorder.failed)
    {
        if (Platform::WriteToFile(recorder.file, pending.data(), pending.size()))
        {
            recorder.framesOnFile = recorder.writer.SealedFrameCount();
        }
        else
        {
            // What reached the file before stays replayable as a recording cut short.
            recorder.failed = true;
            Console::Err("Recording: cannot write " + recorder.partialPath +
                         "; the recording stops after frame " + std::to_string(recorder.framesOnFile) +
                         ".\n");
        }
    }
    pending.clear();
}

void SessionManager::FinishFile()
{
    Recorder& recorder = *m_Recorder;
    if (recorder.finished)
        return;
    recorder.finished = true;
    if (!recorder.started)
    {
        // Start-up failed: nothing was played, and FILE keeps what it held.
        Platform::CloseFile(recorder.file);
        Platform::RemoveFile(recorder.partialPath);
        return;
    }
    recorder.writer.End();
    WritePending();
    if (!Platform::CloseFile(recorder.file) && !recorder.failed)
        Console::Err("Recording: cannot write " + recorder.partialPath +
                     "; the recording stops after frame " + std::to_string(recorder.framesOnFile) + ".\n");
    // Renamed even after a failed write: what reached the file replays as a recording cut short.
    std::string error;
    if (!Platform::RenameFile(recorder.partialPath, recorder.path, error))
        Console::Err("Recording: " + error + "; the recording is " + recorder.partialPath + ".\n");
}

void SessionManager::FinishAbruptly()
{
    // Bounded: the main thread may itself have crashed while holding the lock.
    if (!m_WriterLock.try_lock_for(std::chrono::seconds(2)))
        return;
    if (m_Recorder != nullptr)
        FinishFile();
    m_WriterLock.unlock();
}

void SessionManager::Close()
{
    if (m_Recorder != nullptr)
    {
        std::lock_guard<std::timed_mutex> lock(m_WriterLock);
        Recorder& recorder = *m_Recorder;
        // The frame under way when the run ended (by a fatal error, say) leads to that end.
        if (recorder.started && !recorder.finished && m_Frames > recorder.writer.FrameCount())
            recorder.writer.AddFrame(recorder.frame);
        FinishFile();
        Platform::SetInputSource(nullptr);
        m_Recorder.reset();
    }
    if (m_Replayer != nullptr)
    {
        DirectXWindowEventsManager::GetInstance()->SetLiveWindowStateIgnored(false);
        m_Replayer.reset();
    }
    Platform::SetInputSource(nullptr);
    m_Running = false;
}
