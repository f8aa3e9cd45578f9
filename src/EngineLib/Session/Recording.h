#pragma once

#include "Platform/Platform.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The recording file: what the world read from outside, frame by frame, as changes from the frame
// before, in checksummed blocks (docs/recording-format.md).
namespace Recording
{
constexpr uint16_t FormatVersion = 1;
constexpr size_t KeyCount = 256;
// A block is sealed (and can be written) once it holds this many bytes, or once its frames span a
// second of the frame clock: a process killed outright loses at most that second.
constexpr size_t BlockBytes = 64 * 1024;
// What a reader accepts: nothing the writer makes is near these.
constexpr uint32_t MaxBlockPayload = 1u << 20;
constexpr uint32_t MaxFramesPerBlock = 1u << 20;
constexpr size_t MaxNameBytes = 1024;

// The main window as the world saw it during a frame.
struct WindowState
{
    uint16_t width = 0;
    uint16_t height = 0;
    Point origin{}; // screen position of the client area's top-left pixel
    bool active = false;
    bool minimized = false;
    bool maximized = false;

    bool operator==(const WindowState& o) const
    {
        return width == o.width && height == o.height && origin.x == o.origin.x && origin.y == o.origin.y &&
               active == o.active && minimized == o.minimized && maximized == o.maximized;
    }
    bool operator!=(const WindowState& o) const { return !(*this == o); }
};

// Everything the world read from outside during one frame.
struct FrameInputs
{
    int64_t counter = 0;
    // Bit 15 of each key's state, the only one the engine reads.
    std::bitset<KeyCount> keysDown;
    Point cursor{};
    bool cursorAvailable = true; // what GetCursorPos returned
    WindowState window;
};

struct Header
{
    std::string engineVersion;
    // The game's name for its scene (its window title): a replay runs only in the same game.
    std::string scene;
    int64_t frequency = 0;
    // The counter when the main loop started, before the first frame.
    int64_t startCounter = 0;
};

// Encodes a recording into bytes; the caller writes them out whenever Pending() is not empty
// (once per sealed block, at least once a second of frame clock, and after End).
class Writer
{
public:
    void Start(const Header& header);
    void AddFrame(const FrameInputs& frame);
    // Seals the last block and adds the end marker.
    void End();

    std::vector<uint8_t>& Pending() { return m_Pending; }
    uint64_t FrameCount() const { return m_Frames; }
    // The frames in sealed blocks: those Pending() holds or has held.
    uint64_t SealedFrameCount() const { return m_Frames - m_BlockFrames; }

private:
    void SealBlock();

    std::vector<uint8_t> m_Pending;
    std::vector<uint8_t> m_Block;
    uint32_t m_BlockFrames = 0;
    uint64_t m_Frames = 0;
    int64_t m_Frequency = 0;
    // The counter of the last frame sealed (the start counter before the first block).
    int64_t m_SealedCounter = 0;
    FrameInputs m_Previous;
};

// Reads a recording held in memory. Open checks all of it (header, every block's checksum and
// frames, the end marker) so that playing it cannot fail half-way. A file cut short (a process
// that did not exit normally) opens with the frames of its whole blocks; damage before the last
// whole block is refused (docs/recording-format.md).
class Reader
{
public:
    // False with one line in `error` saying what is wrong (no path: the caller adds it).
    bool Open(const std::vector<uint8_t>& bytes, std::string& error);
    const Header& GetHeader() const { return m_Header; }
    uint64_t FrameCount() const { return m_Frames; }
    // Empty for a finished recording; for one cut short, why it ends after FrameCount() frames
    // ("without its end mark", "its last block, at byte N, is cut short"...).
    const std::string& CutShort() const { return m_CutShort; }
    // The next frame into `frame`; false after the last one.
    bool Next(FrameInputs& frame);

private:
    bool ReadHeader(std::string& error);
    // Decodes the frame at m_Position, entering the next block when needed; false at the end mark
    // (error empty) or on a fault (error set).
    bool ReadFrame(FrameInputs& frame, std::string& error);
    bool EnterBlock(std::string& error);
    // Back to the first frame.
    void Rewind();
    // True when a whole frames block or end mark starts anywhere in [from, end of file).
    bool HoldsWholeBlock(size_t from) const;

    const std::vector<uint8_t>* m_Bytes = nullptr;
    Header m_Header;
    size_t m_FirstBlock = 0;
    size_t m_Position = 0;
    size_t m_BlockEnd = 0;
    uint32_t m_BlockFramesLeft = 0;
    bool m_AtEnd = false;
    // Where the first bytes that are not a whole block start (no such bytes: npos).
    size_t m_TailStart = 0;
    bool m_TailCut = false; // those bytes end before the block they begin would
    std::string m_CutShort;
    uint64_t m_Frames = 0;
    uint64_t m_FramesRead = 0;
    FrameInputs m_Previous;
};

uint32_t Crc32(const uint8_t* data, size_t size);
} // namespace Recording
